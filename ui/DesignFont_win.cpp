#include "DesignFont.h"

#include "QtGuiCompat.h"
#include "SpecimenText.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

#include <windows.h>

namespace {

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

int CALLBACK addSansSerif(const LOGFONTW *font, const TEXTMETRICW *, DWORD, LPARAM found)
{
    auto *families = reinterpret_cast<QStringList *>(found);
    const QString family = QString::fromWCharArray(font->lfFaceName);
    // '@': the same face turned for vertical writing.
    if ((font->lfPitchAndFamily & 0xF0) == FF_SWISS && !family.startsWith(QLatin1Char('@')) &&
        !families->contains(family))
        families->append(family);
    return 1;
}

int CALLBACK noteOutline(const LOGFONTW *, const TEXTMETRICW *, DWORD type, LPARAM found)
{
    if (!(type & RASTER_FONTTYPE))
        *reinterpret_cast<bool *>(found) = true;
    return 1;
}

// Whether GDI has the family with Cyrillic in an outline (TrueType, OpenType or vector) face,
// not only in a raster one.
bool hasOutlineFace(const QString &family)
{
    bool found = false;
    LOGFONTW wanted{};
    wanted.lfCharSet = RUSSIAN_CHARSET;
    family.left(LF_FACESIZE - 1).toWCharArray(wanted.lfFaceName);
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, noteOutline, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// The faces with Cyrillic that GDI has and that say of themselves that they are sans-serif,
// the successors of MS Sans Serif first.
QStringList sansSerifFamilies()
{
    QStringList found;
    LOGFONTW wanted{};
    wanted.lfCharSet = RUSSIAN_CHARSET;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, addSansSerif, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    found.sort(Qt::CaseInsensitive);
    QStringList families;
    for (const char *family : {"Tahoma", "Segoe UI", "Arial", "Verdana"}) {
        if (found.removeAll(QLatin1String(family)) > 0)
            families << QLatin1String(family);
    }
    return families + found;
}

} // namespace

namespace designfont {

// The design's fonts where this system draws them, otherwise the nearest: for the window
// Microsoft Sans Serif, the TrueType heir of the bitmap MS Sans Serif, then the system's own,
// then any sans-serif face with Cyrillic; for the editor the first fixed-pitch font that shows
// every character of a specimen at one advance. Fixedsys, a bitmap font, lacks some of them (the
// control pictures, and Cyrillic where it is not the Russian one); so do the other fixed-pitch
// fonts of some systems, and then the editor takes the first that is even at least for the text of
// a receipt.
QFont nearestFont(QFontDatabase::SystemFont kind, int pixelSize)
{
    const bool fixed = kind == QFontDatabase::FixedFont;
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
    // Cyrillic would leave every Russian text to a stand-in. A raster face (MS Sans Serif's
    // sserifer.fon on a Russian system) only where Qt draws it, or Qt 6 would draw a stand-in.
    const auto drawn = [](const QFont &f) {
        return QFontInfo(f).family().compare(f.family(), Qt::CaseInsensitive) == 0 &&
               qtcompat::FontDatabase::writingSystems(f.family())
                   .contains(QFontDatabase::Cyrillic) &&
               (qtcompat::drawsRasterFonts || hasOutlineFace(f.family()));
    };
    if (!fixed) {
        for (const QString &family : preferred) {
            if (drawn(font(family)))
                return font(family);
        }
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPixelSize(pixelSize);
        if (drawn(system))
            return system;
        // A Windows without its own fonts (a fresh Wine prefix has none): GDI would draw the
        // missing family in its default face, a serif one.
        for (const QString &family : sansSerifFamilies()) {
            if (drawn(font(family)))
                return font(family);
        }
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

// The font that nearestFont() took keeps them already: it was measured character by character.
QFont keepingColumns(QFont font)
{
    return font;
}

} // namespace designfont
