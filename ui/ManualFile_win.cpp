#include "ManualFile.h"

#include <QDir>

namespace manual {

// doc\ beside the program: in the installed folder, in an unpacked archive and in the build
// tree, where the program and the tests are at its top.
QStringList places(const QString &programDir)
{
    return {QDir(programDir).filePath(QStringLiteral("doc/manual.html"))};
}

} // namespace manual
