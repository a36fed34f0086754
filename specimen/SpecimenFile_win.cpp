#include "SpecimenFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <io.h>
#include <windows.h>

namespace specimen {
namespace {

// Named pipes and devices (NUL, CON, COM1) open as files do; the handle tells them apart.
FileKind kindOf(const QFile &file)
{
    switch (GetFileType(HANDLE(_get_osfhandle(file.handle())))) {
    case FILE_TYPE_DISK:
        return FileKind::Regular;
    case FILE_TYPE_PIPE:
        return FileKind::Fifo;
    case FILE_TYPE_CHAR:
        return FileKind::Device;
    default:
        return FileKind::Other;
    }
}

// What is there already; a name that does not exist is left for the open to report.
FileKind kindOf(const QFileInfo &info)
{
    if (info.isDir())
        return FileKind::Directory;
    return !info.exists() || info.isFile() ? FileKind::Regular : FileKind::Other;
}

} // namespace

ReadResult readFile(const QString &path)
{
    ReadResult result;
    result.kind = kindOf(QFileInfo(path));
    if (result.kind != FileKind::Regular)
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    result.kind = kindOf(file);
    if (result.kind != FileKind::Regular)
        return result;
    // Read one byte past the limit, so a file that grows while we read is caught as well.
    result.bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFile::NoError) {
        result.error = file.errorString();
        result.bytes.clear();
        return result;
    }
    if (result.bytes.size() > MaxFileSize) {
        result.tooLarge = true;
        result.bytes.clear();
        return result;
    }
    result.ok = true;
    return result;
}

// QSaveFile writes beside the old file and replaces it only once the new one is complete; where
// the folder takes no new file it fails and the old file stays as it was.
WriteResult writeBytes(const QString &path, const QByteArray &bytes)
{
    WriteResult result;
    result.kind = kindOf(QFileInfo(path));
    if (result.kind != FileKind::Regular)
        return result;
    QSaveFile file(path);
    // Unbuffered: a buffered write would fail only in commit()'s flush, which commit() does
    // not check, and a cut-short file would replace the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.error = file.errorString();
        return result;
    }
    // A short write leaves no reason; the next write fails with the system's.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            result.error = file.errorString();
            file.cancelWriting();
            return result;
        }
        done += n;
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace specimen
