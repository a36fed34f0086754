#include "Startup.h"

#include <QLibraryInfo>

// Linux has Qt SVG and the system's shared copy of Qt's translations.
namespace startup {

QString windowIconFile()
{
    return QStringLiteral(":/icons/zeltis-print.svg");
}

QString qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

} // namespace startup
