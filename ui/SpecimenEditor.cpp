#include "SpecimenEditor.h"

#include "SpecimenText.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent) {}

QString TMemo::specimenText() const
{
    // QTextDocument::toPlainText() would turn a no-break space into a space; the blocks'
    // own text is exact.
    QString text;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin())
            text.append(QLatin1Char('\n'));
        text.append(block.text());
    }
    return text;
}

void TMemo::setSpecimenText(const QString &text)
{
    setPlainText(specimen::sanitize(text));
}

void TMemo::ensureLaidOut(const QTextBlock &block) const
{
    // QPlainTextEdit lays out only what it shows; asking for a block's rectangle makes its
    // layout lay the block out.
    if (block.layout()->lineCount() == 0)
        document()->documentLayout()->blockBoundingRect(block);
}

int TMemo::specimenLineCount() const
{
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document()->documentLayout());
    // Laying out reports every new widest block to the scroll bars; once at the end will do.
    const QSignalBlocker quiet(layout);
    const OneLineCheck fits(*this);
    int lines = 0;
    QTextBlock last;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.layout()->lineCount() == 0 && fits(block.text()))
            ++lines;
        else {
            ensureLaidOut(block);
            lines += block.layout()->lineCount();
        }
        last = block;
    }
    if (last.isValid() && last.text().isEmpty())
        --lines;
    if (layout)
        emit layout->documentSizeChanged(layout->documentSize());
    return lines;
}

TMemo::OneLineCheck::OneLineCheck(const TMemo &memo)
    : m_metrics(memo.font()), m_advances(0x10000, -1.0f)
{
    // The width the layout wraps at, as it gave it to the first block's first line; two
    // widest characters to spare cover whatever the layout keeps for itself.
    const QTextBlock first = memo.document()->begin();
    memo.ensureLaidOut(first);
    const QTextLayout *layout = first.layout();
    m_available =
        layout->lineCount() > 0 ? layout->lineAt(0).width() - 2 * m_metrics.maxWidth() : 0;
}

bool TMemo::OneLineCheck::operator()(const QString &text) const
{
    qreal used = 0;
    for (const QChar c : text) {
        float &advance = m_advances[c.unicode()];
        if (advance < 0)
            advance = float(m_metrics.horizontalAdvance(c));
        used += advance;
        if (used > m_available)
            return false;
    }
    return true;
}

QStringList TMemo::specimenLines() const
{
    Lines reader(*this);
    QStringList lines;
    const int count = reader.count();
    for (int i = 0; i < count; ++i)
        lines << specimen::decodeLine(reader.line(i));
    return lines;
}

int TMemo::Lines::count()
{
    m_block = m_memo.document()->begin();
    m_lineInBlock = 0;
    m_next = 0;
    return m_memo.specimenLineCount();
}

QByteArray TMemo::Lines::line(int index)
{
    // Lines are read in order; the walk goes on from where the last one ended.
    Q_ASSERT(index == m_next);
    Q_UNUSED(index);
    while (m_block.isValid()) {
        m_memo.ensureLaidOut(m_block);
        QTextLayout *layout = m_block.layout();
        if (m_lineInBlock < layout->lineCount()) {
            const QTextLine line = layout->lineAt(m_lineInBlock++);
            ++m_next;
            return specimen::encodeLine(
                QStringView(m_block.text()).mid(line.textStart(), line.textLength()));
        }
        m_block = m_block.next();
        m_lineInBlock = 0;
    }
    return {};
}

qreal TMemo::guideX() const
{
    const QFontMetricsF metrics(font());
    return contentOffset().x() + document()->documentMargin() +
           metrics.horizontalAdvance(QString(PrintedColumns, QLatin1Char('0')));
}

void TMemo::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    QColor guide = palette().color(QPalette::Text);
    guide.setAlpha(40);
    painter.setPen(QPen(guide, 1));
    const qreal x = guideX() + 0.5;
    painter.drawLine(QPointF(x, 0), QPointF(x, viewport()->height()));
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    // Keys such as Enter, Backspace and Delete carry control characters as their text; they
    // are commands, not characters to filter.
    const QString text = event->text();
    const bool command = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F;
    });
    const QString accepted = specimen::sanitize(text);
    if (text.isEmpty() || command || accepted == text) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent replaced(event->type(), event->key(), event->modifiers(), accepted,
                       event->isAutoRepeat(), ushort(event->count()));
    QPlainTextEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

void TMemo::inputMethodEvent(QInputMethodEvent *event)
{
    const QString accepted = specimen::sanitize(event->commitString());
    if (accepted != event->commitString())
        event->setCommitString(accepted, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(event);
}

void TMemo::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        insertPlainText(specimen::sanitize(source->text()));
}
