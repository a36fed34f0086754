#include "CommPortDriver.h"

#include "PortName.h"

// What every system's driver shares; the rest is in CommPortDriver_<system>.cpp.

void TCommPortDriver::setPortName(const QString &name)
{
    if (!isOpen())
        m_portName = name;
}

bool TCommPortDriver::open()
{
    if (isOpen())
        return true;
    m_openFailure = {};
    m_deviceFailed = false;
    const QString location = serial::systemLocationForPortName(m_portName);
    if (location.isEmpty())
        return fail(OpenFailure::NoName, QString()); // the system was not asked
    return openDevice(location);
}

bool TCommPortDriver::fail(OpenFailure::Kind kind, const QString &reason)
{
    m_openFailure.kind = kind;
    m_openFailure.reason = reason;
    return false;
}
