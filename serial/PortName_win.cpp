#include "PortName.h"

namespace serial {

// Windows knows its ports by the names the user types: COM3, \\.\COM3.
QString systemLocationForPortName(const QString &portName)
{
    return portName;
}

} // namespace serial
