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

#else

using NativeEventResult = long;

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
