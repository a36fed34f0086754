#include "FailureTexts.h"

#include "WindowTexts.h"

// The ports are COM names, the USB adapters' among them in the Device Manager; no right to
// grant.
QString systemPortAdvice(OpenFailure::Kind kind)
{
    switch (kind) {
    case OpenFailure::NoSuchDevice:
    case OpenFailure::NotSerial:
    case OpenFailure::Refused:
        return window::text::portNameAdviceWindows();
    default:
        return QString();
    }
}

// Windows does not say who holds a port.
QString systemHolderAdvice(const OpenFailure &, const QString &)
{
    return QString();
}

// The file layer has Windows' own words, in the language of the system, and no errno.
QString fileReasonInRussian(int)
{
    return QString();
}
