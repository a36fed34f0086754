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
    m_transferError.clear();
    m_drained = true;
    m_description = {};
    m_systemWaits = 0;
    const QString location = serial::systemLocationForPortName(m_portName);
    m_device = location;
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

bool TCommPortDriver::lineGone(const QString &reason)
{
    m_deviceFailed = true;
    m_transferError = reason;
    return false;
}

bool TCommPortDriver::goneAfterHandover(const QString &reason)
{
    m_deviceFailed = true; // nothing more goes out, and the close does not wait
    m_drained = true;
    m_drainDoubt = reason;
    return true;
}
