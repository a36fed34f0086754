#include "SpecimenEditor.h"

#include "SpecimenLayout.h"
#include "SpecimenText.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QRawFont>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// A wait cursor while a large text is laid out; a small one is done before anyone sees it.
class BusyCursor
{
public:
    explicit BusyCursor(bool large) : m_on(large)
    {
        if (m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_on;
};

// The glyphs shown for a text, each where it stands and with the font it comes from; in
// order of place, as the runs Qt groups them in may come in any order.
using Glyph = std::tuple<qreal, qreal, QString, QString, qreal, quint32>;

std::vector<Glyph> shownGlyphs(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::vector<Glyph> glyphs;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont from = run.rawFont();
        const auto indexes = run.glyphIndexes();
        const auto positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i)
            glyphs.emplace_back(positions[i].x(), positions[i].y(), from.familyName(),
                                from.styleName(), from.pixelSize(), indexes[i]);
    }
    std::sort(glyphs.begin(), glyphs.end());
    return glyphs;
}

// Each time Qt lays out a character that the font lacks, it looks for it through the
// fallback fonts in turn, and the pictures of control bytes are in few fonts or none: for
// 1 MiB of NUL bytes that search alone took seconds. Where no fallback font gives any
// character the editor can hold a glyph, merging fonts changes nothing on screen, and it is
// turned off; where some do, they are named first, so that the search ends at once. Either
// only if every character still shows as it did.
QFont fontForLargeText(const QFont &font)
{
    // Fonts are chosen by script, and a character takes the script of the text before it.
    QString probe;
    for (const QChar context : {u'a', u'Ж', u'1'}) {
        for (int b = 0; b < 256; ++b)
            probe += QString(context) + specimen::charForByte(std::uint8_t(b));
    }
    const std::vector<Glyph> shown = shownGlyphs(probe, font);

    QFont single(font);
    single.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    if (single != font && shownGlyphs(probe, single) == shown)
        return single;

    // The family the font stands for by name: an alias such as "monospace" followed by others
    // is not looked up as one.
    QStringList families{QFontInfo(font).family()};
    for (const Glyph &glyph : shown) {
        if (!families.contains(std::get<2>(glyph)))
            families << std::get<2>(glyph);
    }
    QFont named(font);
    named.setFamilies(families);
    if (named != font && shownGlyphs(probe, named) == shown)
        return named;
    return font;
}

} // namespace

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    auto *doc = new QTextDocument(this);
    m_layout = new SpecimenLayout(doc);
    doc->setDocumentLayout(m_layout);
    m_layout->setPaintDevice(viewport());
    doc->setDefaultFont(font());
    setDocument(doc);
}

void TMemo::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event); // gives the document the widget's font
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        m_fallbackChecked = false;
        prepareToHold(document()->characterCount());
    }
}

void TMemo::prepareToHold(qsizetype characters)
{
    // The check costs a few milliseconds: not for every small receipt.
    if (m_fallbackChecked || characters <= CheckedText)
        return;
    m_fallbackChecked = true;
    const QFont chosen = fontForLargeText(font());
    if (chosen != document()->defaultFont())
        document()->setDefaultFont(chosen);
}

QString TMemo::specimenText() const
{
    // QTextDocument::toPlainText() would turn a no-break space into a space; the raw text is
    // exact. Asked block by block instead, each block looks itself up in the whole document,
    // which for a million short lines took half a second.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void TMemo::setSpecimenText(const QString &text)
{
    const BusyCursor busy(text.size() > BusyText);
    prepareToHold(text.size());
    replaceText(specimen::sanitize(text));
}

void TMemo::replaceText(const QString &text)
{
    // What QPlainTextEdit::setPlainText does, without its second pass over the new text that
    // gives every character the cursor's character format: the editor's text has only the
    // default format, which the text gets anyway, and the pass looks up each line's place in
    // the document (0.15 s for a million short lines).
    //
    // The cursor goes to the start first and the text after it, so that it stays there.
    // Moved there afterwards, it would be measured where the text left it as well, and
    // measuring a place in a long line without letters reads the whole line for its direction.
    QTextDocument *doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false); // drops the history: a new text is no step to undo
    {
        const QSignalBlocker quiet(this); // those who listen hear of one change, the last
        doc->setPlainText(QStringLiteral("\n"));
        setTextCursor(QTextCursor(doc));
    }
    QTextCursor edit(doc);
    edit.beginEditBlock(); // laid out and told once
    edit.setPosition(1);
    edit.insertText(text);
    edit.setPosition(0);
    edit.setPosition(1, QTextCursor::KeepAnchor);
    edit.removeSelectedText(); // the line break before the text
    edit.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
}

void TMemo::ensureLaidOut(const QTextBlock &block) const
{
    // QPlainTextEdit lays out only what it shows.
    m_layout->ensureLaidOut(block);
}

int TMemo::specimenLineCount() const
{
    // Laying out reports each change of the line count to the scroll bars; once at the end
    // will do.
    const SpecimenLayout::Quiet quiet(*m_layout);
    const OneLineCheck fits(*this);
    // The text of all blocks at once: a block asked for its own text looks itself up in the
    // whole document, which for a million short lines cost more than the rest of the count.
    const QString text = document()->toRawText();
    qsizetype start = 0;
    int lines = 0;
    QTextBlock last;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const int length = block.length(); // with its line break
        // A block laid out into more lines says so in its line count. Its layout is asked
        // for only where it is needed: asking makes one, a few hundred bytes for each block.
        if (block.lineCount() <= 1 && fits(QStringView(text).mid(start, length - 1)))
            ++lines;
        else {
            ensureLaidOut(block);
            lines += block.layout()->lineCount();
        }
        start += length;
        last = block;
    }
    if (last.isValid() && last.length() == 1) // an empty last line
        --lines;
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

bool TMemo::OneLineCheck::operator()(QStringView text) const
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
            if (m_lineInBlock == 0)
                m_blockText = m_block.text();
            const QTextLine line = layout->lineAt(m_lineInBlock++);
            ++m_next;
            return specimen::encodeLine(
                QStringView(m_blockText).mid(line.textStart(), line.textLength()));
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
    if (!source->hasText())
        return;
    const QString text = source->text();
    const BusyCursor busy(text.size() > BusyText);
    prepareToHold(document()->characterCount() + text.size());
    insertPlainText(specimen::sanitize(text));
}
