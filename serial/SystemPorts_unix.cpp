/*
 * Takes Qt Serial Port's list of ports and gives each one its system location as the name, with
 * maker and model joined as the description, leaving out whichever is empty.
 */
#include "SystemPorts.h"

#include <QSerialPortInfo>

namespace serial {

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
