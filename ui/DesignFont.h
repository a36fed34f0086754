#pragma once

#include <QFont>
#include <QFontDatabase>

// The window's fonts: the design's "MS Sans Serif" 11 px and "Fixedsys" 15 px where the system
// draws them, otherwise the nearest it has. The editor's font keeps its columns whatever
// stands in.
QFont designFont(QFontDatabase::SystemFont kind, int pixelSize);

// The system's part, in DesignFont_<system>.cpp: the font that stands in for the design's, and
// for the editor the one that keeps the columns of the font taken.
namespace designfont {
QFont nearestFont(QFontDatabase::SystemFont kind, int pixelSize);
QFont keepingColumns(QFont font);
} // namespace designfont
