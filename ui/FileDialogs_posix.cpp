#include "FileDialogs.h"

#include "WindowTexts.h"

#include <QFile>
#include <QString>

#include <unistd.h>

namespace filedialog {

// Qt opens the first dialog in the working folder: the user's home when the desktop's menu
// started the program, the shell's folder when a terminal did. Both are the user's to choose.
QString startFolder()
{
    return QString();
}

// A name is counted in the bytes the system stores it in, as the folder's file system does.
QString nameTooLong(const QString &folder, const QString &name)
{
    const long longest = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    const qsizetype given = QFile::encodeName(name).size();
    if (longest < 0 || given <= longest)
        return QString();
    return window::text::nameTooLongInBytes(longest, given);
}

} // namespace filedialog
