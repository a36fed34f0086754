#include "FailureTexts.h"
#include "FileReasons.h"

#include "WindowTexts.h"

#include <cerrno>

// Every errno that reading or writing a file can end in here, local disks and network ones: the
// codes that every POSIX system has; the rest are the system's own.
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
    case EHOSTUNREACH:
        return hostUnreachable();
    case ESTALE:
        return staleFile();
    case EDQUOT:
        return quotaExceeded();
    default:
        return systemFileReasonInRussian(systemError);
    }
}
