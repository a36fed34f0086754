#pragma once

#include <QObject>

// While a print runs the window takes no input, but keeps repainting what changes and shows
// a wait cursor. Input that comes meanwhile is dropped, not handled after the print, on every
// system: Escape alone is noted, for the print to end its waiting for the register.
class PrintInProgress : public QObject
{
public:
    // current points at this object for as long as it lives.
    explicit PrintInProgress(PrintInProgress *&current);
    ~PrintInProgress() override;
    PrintInProgress(const PrintInProgress &) = delete;
    PrintInProgress &operator=(const PrintInProgress &) = delete;

    // Handles what has come meanwhile (dropping the input); true if Escape was pressed since
    // the last time it said so.
    bool escapePressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Everything waiting to be handled, handled now.
    static void handlePending();

    PrintInProgress *&m_current;
    int m_escapes = 0;
};
