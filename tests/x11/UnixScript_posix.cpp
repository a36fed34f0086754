/*
 * Hands the script to a detached shell; both sides see the same paths, so none is converted.
 */
#include "UnixScript.h"

#include <QDir>
#include <QProcess>

namespace unixscript {

QString folderTemplate()
{
    return QDir::tempPath() + QStringLiteral("/zeltis-input-XXXXXX");
}

QString unixPath(const QString &path)
{
    return path;
}

bool start(const QString &scriptPath)
{
    // The list keeps a path with spaces one argument.
    return QProcess::startDetached(QStringLiteral("/bin/sh"), {scriptPath});
}

} // namespace unixscript
