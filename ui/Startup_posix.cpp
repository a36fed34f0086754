#include "Startup.h"

#include <QLibraryInfo>

// Systems that share one Qt between their programs have its SVG module and its translations.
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
