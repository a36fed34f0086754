#include "DesignFont.h"

#include "QtGuiCompat.h"
#include "SpecimenText.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace {

#ifdef Q_OS_WIN
// Every character that a specimen line can show, as the editor shows it; but the soft hyphen
// and the C1 control that 0x98 stands for, which no font gives an advance.
QString shownCharacters()
{
    QString chars;
    for (int b = 0; b < 256; ++b) {
        const QChar c = specimen::charForByte(std::uint8_t(b));
        if (b != '\r' && b != '\n' && c.category() != QChar::Other_Control &&
            c.category() != QChar::Other_Format)
            chars += c;
    }
    return chars;
}

// Whether the font, with whatever stands in for its missing characters, gives each of them
// the same advance.
bool evenAdvances(const QFont &font, const QString &chars)
{
    const QFontMetricsF metrics(font);
    const qreal column = metrics.horizontalAdvance(QLatin1Char('0'));
    return std::all_of(chars.begin(), chars.end(), [&](QChar c) {
        return qFuzzyCompare(metrics.horizontalAdvance(c), column);
    });
}

// The design's fonts where this system draws them, otherwise the nearest: for the window
// Microsoft Sans Serif, the TrueType heir of the bitmap MS Sans Serif, then the system's own;
// for the editor the first fixed-pitch font that shows every character of a specimen at one
// advance. Fixedsys, a bitmap font, lacks some of them (the control pictures, and Cyrillic
// where it is not the Russian one); so do the other fixed-pitch fonts of some systems, and
// then the editor takes the first that is even at least for the text of a receipt.
QFont windowsDesignFont(bool fixed, int pixelSize)
{
    const QStringList preferred =
        fixed
            ? QStringList{QStringLiteral("Fixedsys"), QStringLiteral("Consolas"),
                          QStringLiteral("Lucida Console"), QStringLiteral("Courier New")}
            : QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")};
    const auto font = [pixelSize](const QString &family) {
        QFont f(family);
        f.setPixelSize(pixelSize);
        return f;
    };
    // Asking for a family that is not installed gives whatever GDI maps it to; one without
    // Cyrillic would leave every Russian text to a stand-in.
    const auto drawn = [](const QFont &f) {
        return QFontInfo(f).family().compare(f.family(), Qt::CaseInsensitive) == 0 &&
               qtcompat::FontDatabase::writingSystems(f.family()).contains(QFontDatabase::Cyrillic);
    };
    if (!fixed) {
        for (const QString &family : preferred) {
            if (drawn(font(family)))
                return font(family);
        }
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPixelSize(pixelSize);
        return system;
    }
    QStringList candidates = preferred;
    for (const QString &family : qtcompat::FontDatabase::families()) {
        if (qtcompat::FontDatabase::isFixedPitch(family) && !candidates.contains(family))
            candidates << family;
    }
    static const QString everything = shownCharacters();
    QString receiptText = QStringLiteral("ЁёАЯая");
    for (char16_t c = 0x20; c < 0x7F; ++c)
        receiptText += QChar(c);
    QString fallback;
    for (const QString &family : candidates) {
        const QFont f = font(family);
        if (!drawn(f))
            continue;
        if (evenAdvances(f, everything))
            return f;
        if (fallback.isEmpty() && evenAdvances(f, receiptText))
            fallback = family;
    }
    QFont f =
        fallback.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font(fallback);
    f.setPixelSize(pixelSize);
    return f;
}
#endif

#ifndef Q_OS_WIN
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
    for (const QString &family : qtcompat::FontDatabase::families()) {
        QFont candidate = font;
        candidate.setFamilies({family});
        if (qtcompat::FontDatabase::isFixedPitch(family) && keepsColumns(candidate))
            return candidate;
    }
    return font;
}
#endif

} // namespace

// The window's design names the Windows fonts "MS Sans Serif" and "Fixedsys". Elsewhere they
// are as good as never installed, and asking the font database for a missing family makes it
// search every font, which would cost more than the rest of the start-up: there the
// system's own sans-serif and fixed-pitch fonts stand in, at the same pixel sizes.
QFont designFont(QFontDatabase::SystemFont kind, int pixelSize)
{
    const bool fixed = kind == QFontDatabase::FixedFont;
#ifdef Q_OS_WIN
    QFont font = windowsDesignFont(fixed, pixelSize);
#else
    QFont font = QFontDatabase::systemFont(kind);
#endif
    font.setPixelSize(pixelSize);
    if (fixed) {
        font.setFixedPitch(true);
        // A fixed-pitch font needs no shaping or kerning; without them laying out a large
        // specimen, which counting its lines needs, is several times faster.
        font.setKerning(false);
        font.setStyleStrategy(QFont::PreferNoShaping);
    }
#ifndef Q_OS_WIN
    if (fixed)
        font = keepingColumns(font); // measured as the editor will use it
#endif
    return font;
}
