#pragma once

#include "PrintCommand.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>

#include <vector>

class SpecimenLayout;

// The specimen editor. It holds only what Windows-1251 can carry, and what it shows is what
// is printed: every display line, wrapped ones included, is a line of the receipt.
class TMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TMemo(QWidget *parent = nullptr);

    // The editor's text, lines joined by '\n', exactly as held (no space for a no-break space).
    QString specimenText() const;
    void setSpecimenText(const QString &text);

    // The display lines that form the receipt, from the editor's own layout: all of them,
    // less the last one when it is empty.
    int specimenLineCount() const;
    QStringList specimenLines() const;

    // The receipt's lines read one at a time, for the print command.
    class Lines : public printing::SpecimenLines
    {
    public:
        explicit Lines(const TMemo &memo) : m_memo(memo) {}
        int count() override;
        QByteArray line(int index) override;

    private:
        const TMemo &m_memo;
        QTextBlock m_block;
        QString m_blockText; // made once a block: a block may hold the whole 1 MiB
        int m_lineInBlock = 0;
        int m_next = 0;
    };

    // Where printing stops: the guide is drawn after this many columns.
    static constexpr int PrintedColumns = 18;
    qreal guideX() const;

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Setting or pasting more characters than this takes long enough for a wait cursor.
    static constexpr int BusyText = 256 * 1024;
    // From this many characters on, a font that sends Qt looking through every fallback font
    // for some character costs more than checking whether it has to.
    static constexpr int CheckedText = 16 * 1024;

    void ensureLaidOut(const QTextBlock &block) const;
    // Replaces the whole text as QPlainTextEdit::setPlainText does, in one pass.
    void replaceText(const QString &text);
    // Before the editor comes to hold this many characters: picks the document's font.
    void prepareToHold(qsizetype characters);

    SpecimenLayout *m_layout = nullptr; // lays out the document, word wrap in linear time
    bool m_fallbackChecked = false;     // whether font merging was checked for the font

    // A fixed-pitch specimen line is mostly far narrower than the editor. Such a line is one
    // display line, and telling so from its characters' advances spares laying it out, which
    // costs far more. Lines that come near the width are laid out by the editor itself.
    class OneLineCheck
    {
    public:
        explicit OneLineCheck(const TMemo &memo);
        bool operator()(QStringView text) const;

    private:
        QFontMetricsF m_metrics;
        mutable std::vector<float> m_advances; // by UTF-16 unit; -1 until asked
        qreal m_available = 0;
    };
};
