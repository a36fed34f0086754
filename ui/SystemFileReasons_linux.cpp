#include "FileReasons.h"

#include "WindowTexts.h"

#include <cerrno>

// The error codes of files that Linux has beyond POSIX's.
QString systemFileReasonInRussian(int systemError)
{
    using namespace window::text;
    switch (systemError) {
    case EHOSTDOWN:
        return hostDown();
    case EUCLEAN: // what ext4, XFS and others say of a damaged file system
        return fileSystemDamaged();
    case EREMOTEIO:
        return remoteInputOutputError();
    case ENOMEDIUM:
        return noMedium();
    case ENOKEY: // an encrypted folder (fscrypt) whose key is not loaded
        return keyNotAvailable();
    default:
        return QString();
    }
}
