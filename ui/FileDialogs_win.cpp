#include "FileDialogs.h"

#include <QString>

namespace filedialog {

// The file dialogs are the system's own there, which say so themselves.
QString nameTooLong(const QString &, const QString &)
{
    return QString();
}

} // namespace filedialog
