#pragma once

// QtCompat.h's part for the window: what Qt 5.15's Gui and Widgets lack of Qt 6's, or have
// with other types.

#include <QFontDatabase>
#include <QGuiApplication>
#include <QtGlobal>

namespace qtcompat {

#if QT_VERSION_MAJOR >= 6

// The type of QWidget::nativeEvent()'s result.
using NativeEventResult = qintptr;
// The font database's static functions.
using FontDatabase = QFontDatabase;

// Before the application object: scale the window by the screen's scale as Qt 6 does by itself.
inline void scaleByScreen() {}

// Whether Qt draws a raster font of Windows (a .fon such as MS Sans Serif's): Qt 6 does not,
// and puts a stand-in in its place, a serif face where the system's fallback is one.
constexpr bool drawsRasterFonts = false;

#else

using NativeEventResult = long;

// Qt 5's GDI font engine draws them.
constexpr bool drawsRasterFonts = true;

struct FontDatabase : QFontDatabase
{
    static QStringList families() { return QFontDatabase().families(); }
    static bool isFixedPitch(const QString &family) { return QFontDatabase().isFixedPitch(family); }
    static QList<WritingSystem> writingSystems(const QString &family)
    {
        return QFontDatabase().writingSystems(family);
    }
};

// Qt 5 leaves high-DPI scaling off, and would round 150 % up to 200 %.
inline void scaleByScreen()
{
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

#endif

} // namespace qtcompat
