#include "PortName.h"

#include <QRegularExpression>

namespace serial {

// Linux names its serial ports ttyS0, ttyS1 and so on: COM1 is the first.
QString systemLocationForPortName(const QString &portName)
{
    if (portName.isEmpty())
        return portName;
    static const QRegularExpression comPattern(QStringLiteral("^COM([1-9][0-9]{0,5})$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch com = comPattern.match(portName);
    if (com.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(com.captured(1).toInt() - 1);
    if (portName.startsWith(QLatin1Char('/')))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

} // namespace serial
