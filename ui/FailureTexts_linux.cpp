#include "FailureTexts.h"

#include "PortName.h"
#include "WindowTexts.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>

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
    if (failure.holders.isEmpty() && failure.holderPid <= 0) {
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

// Every errno that reading or writing a file can end in here, local disks and network ones.
QString fileReasonInRussian(int systemError)
{
    using namespace window::text;
    switch (systemError) {
    case EPERM:
        return notPermitted();
    case ENOENT:
        return noSuchFile();
    case EIO:
        return inputOutputError();
    case ENXIO:
        return noSuchDeviceOrAddress();
    case EAGAIN:
        return temporarilyUnavailable();
    case ENOMEM:
        return outOfMemory();
    case EACCES:
        return accessDenied();
    case EBUSY:
        return deviceBusy();
    case EEXIST:
        return fileExists();
    case EXDEV:
        return otherDevice();
    case ENODEV:
        return noSuchDevice();
    case ENOTDIR:
        return notAFolder();
    case EISDIR:
        return aFolder();
    case EINVAL:
        return invalidArgument();
    case ENFILE:
        return tooManyOpenFilesInSystem();
    case EMFILE:
        return tooManyOpenFiles();
    case ETXTBSY:
        return runningProgram();
    case EFBIG:
        return fileTooLarge();
    case ENOSPC:
        return noSpaceLeft();
    case EROFS:
        return readOnlyFileSystem();
    case EMLINK:
        return tooManyLinks();
    case ENAMETOOLONG:
        return nameTooLong();
    case ENOLCK:
        return noLocks();
    case ENOSYS:
        return notImplemented();
    case ELOOP:
        return symbolicLinkLoop();
    case EOVERFLOW:
        return valueTooLarge();
    case EBADMSG: // what ext4, XFS and others say of a bad checksum
        return checksumMismatch();
    case EOPNOTSUPP:
        return notSupported();
    case ENOTCONN: // a FUSE file system whose program has ended
        return fileSystemGone();
    case ENETDOWN:
        return networkDown();
    case ENETUNREACH:
        return networkUnreachable();
    case ECONNRESET:
        return connectionReset();
    case ETIMEDOUT:
        return connectionTimedOut();
    case ECONNREFUSED:
        return connectionRefused();
    case EHOSTDOWN:
        return hostDown();
    case EHOSTUNREACH:
        return hostUnreachable();
    case ESTALE:
        return staleFile();
    case EUCLEAN: // what ext4, XFS and others say of a damaged file system
        return fileSystemDamaged();
    case EREMOTEIO:
        return remoteInputOutputError();
    case EDQUOT:
        return quotaExceeded();
    case ENOMEDIUM:
        return noMedium();
    case ENOKEY: // an encrypted folder (fscrypt) whose key is not loaded
        return keyNotAvailable();
    default:
        return QString();
    }
}
