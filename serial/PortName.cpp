/*
 * Turns a port name into the location to open: unchanged on Windows, a path elsewhere.
 */
#include "PortName.h"

#include <QRegularExpression>

namespace serial {

QString systemLocationForPortName(const QString &portName)
{
#ifdef Q_OS_WIN
    return portName;
#else
    // Stays empty so that open() reports NoName instead of trying "/dev/".
    if (portName.isEmpty())
        return portName;
    // COM0 would give ttyS-1, so it falls through to "/dev/COM0"; six digits cannot overflow
    // toInt().
    static const QRegularExpression comPattern(QStringLiteral("^COM([1-9][0-9]{0,5})$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch com = comPattern.match(portName);
    if (com.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(com.captured(1).toInt() - 1);
    if (portName.startsWith(QLatin1Char('/')))
        return portName;
    return QStringLiteral("/dev/") + portName;
#endif
}

} // namespace serial
