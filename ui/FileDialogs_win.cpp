#include "FileDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace filedialog {

// The Start-menu shortcut starts the program in its own folder under Program Files, where a
// user may not save, and Qt would open the first dialog there: the user's documents instead, as
// Windows programs do, whatever started the program (the shortcut, Explorer, an unpacked zip).
QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

// The file dialogs are the system's own there, which say so themselves.
QString nameTooLong(const QString &, const QString &)
{
    return QString();
}

} // namespace filedialog
