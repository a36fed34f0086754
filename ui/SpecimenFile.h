#pragma once

#include <QByteArray>
#include <QString>

// Reading and writing specimen files, with the reason of a failure for the user.
namespace specimen {

inline constexpr qint64 MaxFileSize = 1024 * 1024; // larger is no receipt specimen

struct ReadResult
{
    bool ok = false;
    bool tooLarge = false;
    QByteArray bytes;
    QString error; // the system's reason
};

ReadResult readFile(const QString &path);

// Writes beside the old file and replaces it only once the new one is complete, so that a
// failed write (a full disk, a pulled stick) leaves the old file whole. Where the folder
// takes no new file but the file itself is writable, writes in place. Empty on success,
// otherwise the system's reason.
QString writeFile(const QString &path, const QByteArray &bytes);

} // namespace specimen
