#include "DesignFont.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace {

// Whether the characters the editor shows in columns are as wide as the digit 0: Latin,
// Cyrillic and the pictures of control bytes. The guide after column 18 relies on it. A few of
// each kind, the widest and the narrowest, tell a proportional font and one that lacks a kind;
// measuring every one would load some 200 glyphs at each start.
bool keepsColumns(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal column = metrics.horizontalAdvance(QLatin1Char('0'));
    const QStringView sample = u"Wil. ЖЩшыгЁё\u2400\u2409\u241F\u2421";
    return std::all_of(sample.begin(), sample.end(),
                       [&](QChar c) { return metrics.horizontalAdvance(c) == column; });
}

} // namespace

namespace designfont {

// The design's Windows fonts are as good as never installed here, and asking the font
// database for a missing family makes it search every font, which would cost more than the
// rest of the start-up: the system's own sans-serif and fixed-pitch fonts stand in.
QFont nearestFont(QFontDatabase::SystemFont kind, int)
{
    return QFontDatabase::systemFont(kind);
}

// The editor's font as it is, or in the first installed fixed-pitch family that keeps the
// columns where it does not: under a Chinese or Japanese locale fontconfig's monospace is a CJK
// font whose Latin letters are proportional, and the pictures of control bytes come from
// whichever font has them. Whole-pixel advances keep each column on the pixel grid, as the
// design's bitmap font did, and let a picture of nearly the same width line up: with the
// usual slight hinting DejaVu Sans Mono is 9.016 px wide at 15 px, the pictures 9 px.
QFont keepingColumns(QFont font)
{
    font.setHintingPreference(QFont::PreferFullHinting);
    if (keepsColumns(font))
        return font;
    for (const QString &family : QFontDatabase::families()) {
        QFont candidate = font;
        candidate.setFamilies({family});
        if (QFontDatabase::isFixedPitch(family) && keepsColumns(candidate))
            return candidate;
    }
    return font;
}

} // namespace designfont
