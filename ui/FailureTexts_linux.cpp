#include "FailureTexts.h"

#include "PortName.h"
#include "WindowTexts.h"

#include <QStringList>

#include <algorithm>

#include <unistd.h>

// COM names stand for /dev/ttyS*, and the serial ports belong to the group dialout.
QString systemPortAdvice(OpenFailure::Kind kind)
{
    switch (kind) {
    case OpenFailure::NoSuchDevice:
    case OpenFailure::NotSerial:
    case OpenFailure::Refused:
        return window::text::portNameAdviceLinux();
    case OpenFailure::AccessDenied:
        return window::text::dialoutAdviceLinux();
    default:
        return QString();
    }
}

// The services known to take a USB adapter get the way to keep them off it. Where nobody could
// be named, it is said why, never that nobody holds the port.
QString systemHolderAdvice(const OpenFailure &failure, const QString &portName)
{
    if (failure.kind != OpenFailure::Busy)
        return QString();
    const auto holds = [&failure](const QString &name) {
        return std::any_of(failure.holders.cbegin(), failure.holders.cend(),
                           [&name](const PortHolder &holder) { return holder.name == name; });
    };
    QStringList advice;
    if (holds(QStringLiteral("ModemManager")))
        advice << window::text::modemManagerAdviceLinux();
    if (holds(QStringLiteral("brltty")))
        advice << window::text::brlttyAdviceLinux();
    if (failure.holders.isEmpty()) {
        if (failure.othersHidden)
            advice << window::text::holderInvisibleLinux(
                serial::systemLocationForPortName(portName));
        else if (failure.unseenProcesses == 0)
            advice << window::text::holderUnknownLinux();
        else if (::geteuid() != 0)
            advice << window::text::holderHiddenLinux(serial::systemLocationForPortName(portName));
        else
            advice << window::text::holderHiddenFromRootLinux();
    }
    return advice.join(QLatin1Char('\n'));
}
