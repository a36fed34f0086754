#pragma once

#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>

#include <optional>
#include <vector>

// QPlainTextDocumentLayout with the same lines, in time linear in the text.
//
// With word wrap, Qt's line breaking reads each word to its end before it judges whether the
// word fits; a word longer than the line it then lays out again breaking anywhere. A run
// with no break opportunity (one character held down, NUL bytes) is one such word, read
// again for every display line of it: the cost grows with the square of its length, and a
// 1 MiB run took minutes. Here a line that starts with a word more than twice as wide as the
// line is laid out breaking anywhere from the start, which is what Qt ends up doing for it
// anyway; every other line is Qt's word wrap as it is.
//
// QPlainTextDocumentLayout lays a block out in a private function, so this class takes over
// the two ways in which it is asked to: a change to one block, and a block without a layout.
class SpecimenLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit SpecimenLayout(QTextDocument *document);

    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // Lays the block out if it has no layout.
    void ensureLaidOut(const QTextBlock &block);

    // Reports the document size once for all the blocks laid out meanwhile.
    class Quiet
    {
    public:
        explicit Quiet(SpecimenLayout &layout);
        ~Quiet();
        Quiet(const Quiet &) = delete;
        Quiet &operator=(const Quiet &) = delete;

    private:
        SpecimenLayout &m_layout;
    };

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool layOut(const QTextBlock &block); // whether the block's line count changed
    void reportSize();
    qreal measure(QChar c); // the character's advance, or -1 for a space between words

    int m_blockCount = 1; // the base class's own count, which decides how it handles a change
    int m_quiet = 0;      // Quiet scopes open
    bool m_sizeChanged = false;
    bool m_reporting = false; // inside documentSizeChanged, whose slots lay blocks out
    QFont m_measuresFont;     // the font of m_metrics and m_measures
    std::optional<QFontMetricsF> m_metrics;
    std::vector<float> m_measures; // by UTF-16 unit, NaN until asked
};
