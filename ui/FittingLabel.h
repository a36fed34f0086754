#pragma once

#include <QLabel>

// A label of one line whose place is given by the window's design: the status panels, the
// advice above the editor, the log window's note. It asks for the size its text takes as the
// screen draws it, and while its place cuts the text, its tooltip shows the whole text (above
// the tooltip of its own, if it has one). A screen reader hears its accessible name, where it
// has one, before its text: the panels say what they show even while empty.
class FittingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FittingLabel(QWidget *parent = nullptr);
    FittingLabel(const QString &text, QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool isCut() const;

protected:
    bool event(QEvent *event) override;

private:
    QSize neededSize() const;
};
