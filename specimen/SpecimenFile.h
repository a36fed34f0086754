#pragma once

#include <QByteArray>
#include <QString>

// Reading and writing specimen files, with the reason of a failure for the user.
namespace specimen {

inline constexpr qint64 MaxFileSize = 1024 * 1024; // larger is no receipt specimen

// What a name refers to, after following symbolic links. Only a regular file is read or
// written; anything else is refused without being opened.
enum class FileKind { Regular, Directory, Fifo, Socket, Device, Other };

struct ReadResult
{
    bool ok = false;
    bool tooLarge = false;
    FileKind kind = FileKind::Regular; // anything else: refused, nothing read
    QByteArray bytes;
    int systemError = 0; // the errno of the failure, where the system gave one
    QString error;       // the system's reason in its own words
};

// Opens nothing but a regular file, and never waits for a writer.
ReadResult readFile(const QString &path);

struct WriteResult
{
    bool ok = false;
    FileKind kind = FileKind::Regular; // anything else: refused, left as it is
    bool tooLarge = false;             // over the size asked for (MaxFileSize): not written
    int systemError = 0;               // the errno of the failure, where the system gave one
    QString error;                     // the system's reason in its own words
    bool oldContentLost = false;       // the write failed and the old bytes could not be put back
};

// Bytes over maxSize are not written: by default what a load would refuse, over MaxFileSize;
// NoSizeLimit for a file that is no specimen (the transfer log's). A failed save leaves the
// old file with exactly its old bytes. Where it can, writes a new file beside the old one and
// puts it in its place once complete; where that would not keep the file's other names, its
// owner, group, mode, ACL and extended attributes, or the folder takes no new file, writes into
// the file itself, with room reserved first and the old bytes put back if the write fails.
inline constexpr qint64 NoSizeLimit = -1;
WriteResult writeBytes(const QString &path, const QByteArray &bytes); // the system's part
inline WriteResult writeFile(const QString &path, const QByteArray &bytes,
                             qint64 maxSize = MaxFileSize)
{
    if (maxSize != NoSizeLimit && bytes.size() > maxSize) { // it would not load again
        WriteResult result;
        result.tooLarge = true;
        return result;
    }
    return writeBytes(path, bytes);
}

} // namespace specimen
