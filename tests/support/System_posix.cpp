/*
 * Gives the tests a POSIX system's error texts, and switches the effective user and group for
 * runAsNobody.
 */
#include "System.h"

#include <cstring>

#include <unistd.h>

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString missingPortName()
{
    return QStringLiteral("/dev/zeltis-nothing-here");
}

bool isRoot()
{
    return ::geteuid() == 0;
}

bool runAsNobody(const std::function<void()> &action)
{
    constexpr uid_t Nobody = 65534; // a numeric id needs no entry in the passwd file
    if (!isRoot())
        return false;
    // Group first: without root's user id, setegid would be refused. The way back takes the user
    // first for the same reason.
    const bool changed = ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0;
    if (changed)
        action();
    if (::seteuid(0) != 0 || ::setegid(0) != 0)
        qFatal("cannot become root again");
    return changed;
}
