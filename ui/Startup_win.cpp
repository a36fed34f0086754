#include "Startup.h"

// Windows has neither Qt SVG nor a shared copy of Qt's translations here: the program carries
// a PNG icon and Qt's Russian texts as resources of its own.
namespace startup {

QString windowIconFile()
{
    return QStringLiteral(":/icons/zeltis-print.png");
}

QString qtTranslationsFolder()
{
    return QStringLiteral(":/i18n");
}

} // namespace startup
