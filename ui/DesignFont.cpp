#include "DesignFont.h"

// The window's design names the Windows fonts "MS Sans Serif" and "Fixedsys"; each system takes
// the nearest that it draws, at the same pixel sizes.
QFont designFont(QFontDatabase::SystemFont kind, int pixelSize)
{
    const bool fixed = kind == QFontDatabase::FixedFont;
    QFont font = designfont::nearestFont(kind, pixelSize);
    font.setPixelSize(pixelSize);
    if (fixed) {
        font.setFixedPitch(true);
        // A fixed-pitch font needs no shaping or kerning; without them laying out a large
        // specimen, which counting its lines needs, is several times faster.
        font.setKerning(false);
        font.setStyleStrategy(QFont::PreferNoShaping);
        font = designfont::keepingColumns(font); // measured as the editor will use it
    }
    return font;
}
