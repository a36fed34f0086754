#include "SpecimenFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace specimen {

ReadResult readFile(const QString &path)
{
    ReadResult result;
    QFile file(path);
    if (QFileInfo(path).isDir()) {
        result.error = QStringLiteral("Это папка, а не файл");
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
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

QString writeFile(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo(path).isDir())
        return QStringLiteral("Это папка, а не файл");
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    // Unbuffered: a buffered write would fail only in commit()'s flush, which commit() does
    // not check, and a cut-short file would replace the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    // A short write leaves no reason; the next write fails with the system's.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return reason;
        }
        done += n;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace specimen
