#include "CommPortDriver.h"

// What every system's driver shares; the rest is in CommPortDriver_unix.cpp and _win.cpp.

void TCommPortDriver::setPortName(const QString &name)
{
    if (!isOpen())
        m_portName = name;
}

bool TCommPortDriver::fail(OpenFailure::Kind kind, const QString &reason)
{
    m_openFailure.kind = kind;
    m_openFailure.reason = reason;
    return false;
}
