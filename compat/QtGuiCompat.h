#pragma once

// QtCompat.h's part for the window: what Qt 5.15's Gui and Widgets lack of Qt 6's, or have
// with other types.

#include <QFontDatabase>
#include <QtGlobal>

namespace qtcompat {

#if QT_VERSION_MAJOR >= 6

// The type of QWidget::nativeEvent()'s result.
using NativeEventResult = qintptr;
// The font database's static functions.
using FontDatabase = QFontDatabase;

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

#endif

} // namespace qtcompat
