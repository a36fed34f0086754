#include "SystemPorts.h"

#include <QSerialPortInfo>

namespace serial {

// What Qt Serial Port finds: it knows each POSIX system's own way of listing its ports.
QList<SystemPort> systemPorts()
{
    QList<SystemPort> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        QStringList about;
        if (!info.manufacturer().isEmpty())
            about << info.manufacturer();
        if (!info.description().isEmpty())
            about << info.description();
        ports.append({info.systemLocation(), about.join(QStringLiteral(" — "))});
    }
    return ports;
}

} // namespace serial
