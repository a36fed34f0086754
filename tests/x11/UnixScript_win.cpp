#include "UnixScript.h"

#include <windows.h>

namespace unixscript {

// Drive Z: of a Wine prefix is the Linux root.
QString folderTemplate()
{
    return QStringLiteral("Z:/tmp/zeltis-input-XXXXXX");
}

QString unixPath(const QString &path)
{
    QString unix = path;
    unix.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (unix.startsWith(QLatin1String("Z:"), Qt::CaseInsensitive))
        unix.remove(0, 2);
    return unix;
}

bool start(const QString &scriptPath)
{
    // Wine converts the program's path, not its arguments: the script goes by its Unix name.
    std::wstring command = L"Z:\\bin\\sh " + unixPath(scriptPath).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace unixscript
