#include "SpecimenLayout.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Keeping a layout's shaped text costs memory; recomputing it for every cursor move and
// paint costs time in proportion to the block. Blocks longer than this keep it.
constexpr int CachedLength = 4096;

// Tells which lines start with a word wider than a limit. Asked about line starts in
// increasing order, it reads each character a bounded number of times: the search for the
// next break opportunity is done once for each stretch without one.
template <typename Measure> class LongWords
{
public:
    LongWords(const QString &text, qreal limit, Measure measure)
        : m_text(text), m_limit(limit), m_measure(measure)
    {}

    bool startsAt(int from)
    {
        const int length = int(m_text.size());
        int start = from;
        while (start < length && m_measure(m_text[start]) < 0)
            ++start; // spaces at the start belong to the first word's line
        qreal width = 0;
        for (int i = start; i < length; ++i) {
            const qreal advance = m_measure(m_text[i]);
            if (advance < 0)
                return false; // a space ends the word
            width += advance;
            if (width > m_limit)
                return nextBreak(start) > i;
        }
        return false;
    }

private:
    int nextBreak(int after)
    {
        if (after >= m_breakFrom && after < m_break)
            return m_break; // no break opportunity between the two
        if (!m_breaks)      // not needed by text with spaces
            m_breaks.emplace(QTextBoundaryFinder::Line, m_text);
        m_breaks->setPosition(after);
        m_breakFrom = after;
        m_break = int(m_breaks->toNextBoundary());
        return m_break;
    }

    const QString &m_text;
    qreal m_limit;
    Measure m_measure;
    std::optional<QTextBoundaryFinder> m_breaks;
    int m_breakFrom = -1; // m_break is the first break opportunity after this position
    int m_break = -1;
};

} // namespace

SpecimenLayout::SpecimenLayout(QTextDocument *document) : QPlainTextDocumentLayout(document) {}

QRectF SpecimenLayout::blockBoundingRect(const QTextBlock &block) const
{
    // The base class would lay the block out itself.
    const_cast<SpecimenLayout *>(this)->ensureLaidOut(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void SpecimenLayout::ensureLaidOut(const QTextBlock &block)
{
    if (block.isValid() && block.layout()->lineCount() == 0 && layOut(block))
        reportSize();
}

void SpecimenLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const int blocks = doc->blockCount();
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(qMax(0, from + charsRemoved + charsAdded - 1));
    // The base class lays a block out at once only where one block changed and none came or
    // went; then it updates as below. Otherwise it drops the layouts of the changed blocks,
    // and they are laid out when asked for.
    if (first == last && blocks == m_blockCount) {
        if (first.isValid() && first.length()) {
            // A block without a layout has no old height: the base class would lay it out
            // twice, and find the same height.
            const bool hadLayout = first.layout()->lineCount() > 0;
            const qreal oldHeight =
                hadLayout ? QPlainTextDocumentLayout::blockBoundingRect(first).height() : 0;
            if (layOut(first))
                reportSize();
            if (!hadLayout ||
                QPlainTextDocumentLayout::blockBoundingRect(first).height() == oldHeight) {
                emit updateBlock(first);
                return;
            }
        }
        emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
        return;
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    m_blockCount = blocks;
}

bool SpecimenLayout::layOut(const QTextBlock &block)
{
    QTextDocument *doc = document();
    QTextLayout *layout = block.layout();
    const QTextOption option = doc->defaultTextOption();
    layout->setTextOption(option);
    layout->setCacheEnabled(block.length() > CachedLength);

    // As the base class measures.
    const qreal margin = doc->documentMargin();
    qreal extraMargin = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin = QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    // The width the view gave, which the base class keeps to itself; none before it is shown.
    const qreal width = frameBoundingRect(nullptr).width();
    const bool wrapping = width > 0;
    const qreal available = (wrapping ? width : qreal(INT_MAX)) - 2 * margin - extraMargin;

    const QFont font = doc->defaultFont();
    if (font != m_measuresFont || m_measures.empty()) {
        m_measuresFont = font;
        m_metrics.emplace(font, paintDevice());
        m_measures.assign(0x10000, std::numeric_limits<float>::quiet_NaN());
    }
    QString text = block.text();
    if (!layout->preeditAreaText().isEmpty())
        text.insert(layout->preeditAreaPosition(), layout->preeditAreaText());
    // Twice the width, so that the advances measured here, which may differ from the
    // layout's own by a fraction, cannot take a word that fits for one that does not.
    LongWords longWords(text, 2 * available, [this](QChar c) { return measure(c); });
    QTextOption anywhere = option;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    const bool wordWrap =
        wrapping && option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    bool breakingAnywhere = false;

    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        if (wordWrap && longWords.startsAt(line.textStart()) != breakingAnywhere) {
            breakingAnywhere = !breakingAnywhere;
            layout->setTextOption(breakingAnywhere ? anywhere : option);
        }
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
    }
    layout->endLayout();
    if (breakingAnywhere)
        layout->setTextOption(option);

    // Whether the document's line count changed is whether the block's did: the block's is
    // read at once, the document's is summed up over its tree of blocks each time.
    const int lines = block.isVisible() ? layout->lineCount() : 0;
    if (lines == block.lineCount())
        return false;
    QTextBlock(block).setLineCount(lines);
    return true;
}

qreal SpecimenLayout::measure(QChar c)
{
    float &known = m_measures[c.unicode()];
    if (std::isnan(known)) {
        if (c.isSpace() && c.decompositionTag() != QChar::NoBreak)
            known = -1; // what Qt's line breaking takes for a space between words
        else if (!c.isPrint() || c == QChar::SoftHyphen)
            known = 0; // the layout gives no width to what it does not print
        else
            known = float(m_metrics->horizontalAdvance(c));
    }
    return known;
}

void SpecimenLayout::reportSize()
{
    if (m_quiet > 0 || m_reporting) {
        m_sizeChanged = true;
        return;
    }
    // The scroll bars, told of the new size, ask for blocks that may not be laid out yet:
    // once more after them, not from inside.
    m_reporting = true;
    do {
        m_sizeChanged = false;
        emit documentSizeChanged(documentSize());
    } while (m_sizeChanged);
    m_reporting = false;
}

SpecimenLayout::Quiet::Quiet(SpecimenLayout &layout) : m_layout(layout)
{
    ++m_layout.m_quiet;
}

SpecimenLayout::Quiet::~Quiet()
{
    if (--m_layout.m_quiet == 0 && m_layout.m_sizeChanged)
        m_layout.reportSize();
}
