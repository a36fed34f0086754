#include "System.h"

QString systemReason(int error)
{
    return qt_error_string(error);
}

QString missingPortName()
{
    return QStringLiteral("COM250");
}

// The tests take no other user's rights on Windows: a COM port has no rights of its own there.
bool isRoot()
{
    return false;
}

bool runAsNobody(const std::function<void()> &)
{
    return false;
}
