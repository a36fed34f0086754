#pragma once

#include <QWidget>

class FittingLabel;
class QFileDialog;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTableView;

namespace printing {
class TransferLog;
}
class PrintRowsModel;

// The transfer log as a technician reads it: the last prints newest first, one summary line
// each; for the chosen one its lines (text as sent, bytes, answer, delay) and every byte sent
// with its offset. Not modal; it only shows the log, which the print command fills.
class TransferLogWindow : public QWidget
{
    Q_OBJECT

public:
    TransferLogWindow(const printing::TransferLog &log, QWidget *parent);

    void showAndRaise();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitToScreen();
    void refresh();
    void showPrint(int newest);
    void save();
    void copy();

    const printing::TransferLog &m_log;
    QLabel *m_heading = nullptr;
    QListWidget *m_prints = nullptr;
    PrintRowsModel *m_rows = nullptr;
    QTableView *m_lines = nullptr;
    QPlainTextEdit *m_details = nullptr;
    FittingLabel *m_note = nullptr;
    QFileDialog *m_saveDialog = nullptr;
    QString m_lastSaveName;
    bool m_stale = true;   // the log changed while the window was hidden
    bool m_placed = false; // fitted to the screen at the first show
};
