#include "FileDialogs.h"

#include <QString>

namespace filedialog {

// Qt opens the first dialog in the working folder: the user's home when the desktop's menu
// started the program, the shell's folder when a terminal did. Both are the user's to choose.
QString startFolder()
{
    return QString();
}

} // namespace filedialog
