#include "FailureTexts.h"

#include "WindowTexts.h"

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
