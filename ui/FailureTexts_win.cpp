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
