#pragma once

#include <QString>

namespace serial {

// Turns what the user typed into the port field into the device that is opened.
// On Linux "COMn" (any case) is /dev/ttyS(n-1); any other text is a path, or a name under /dev.
// On Windows the name passes unchanged.
QString systemLocationForPortName(const QString &portName);

} // namespace serial
