#pragma once

#include <QList>
#include <QString>

namespace serial {

// A serial port that the system reports now, as the port field offers it.
struct SystemPort
{
    QString name;        // what to type into the port field
    QString description; // maker and model, where the system knows them
};

QList<SystemPort> systemPorts();

} // namespace serial
