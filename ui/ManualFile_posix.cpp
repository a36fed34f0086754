#include "ManualFile.h"

#include <QDir>

namespace manual {

// Installed: bin/ beside share/doc/zeltis-print/ (/usr for the package). The build tree has it
// in doc/ at its top, one level above the program (app/) and the tests (tests/).
QStringList places(const QString &programDir)
{
    const QDir dir(programDir);
    return {QDir::cleanPath(dir.filePath(QStringLiteral("../share/doc/zeltis-print/manual.html"))),
            QDir::cleanPath(dir.filePath(QStringLiteral("../doc/manual.html")))};
}

} // namespace manual
