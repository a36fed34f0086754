#include "SpecimenFile.h"

#include "FileAttributes.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace specimen {
namespace {

// The system's own words, in the user's language.
QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

template <typename Result> void fail(Result &result, int error)
{
    result.systemError = error;
    result.error = reason(error);
}

// Qt keeps only the words of the errno that stopped a QSaveFile, made by qt_error_string: the
// errno is the one with those words.
void failAsQtSays(WriteResult &result, const QFileDevice &file)
{
    result.error = file.errorString();
    for (int error = 1; error < 256; ++error) {
        if (qt_error_string(error) == result.error) {
            result.systemError = error;
            return;
        }
    }
}

FileKind kindOf(const struct stat &st)
{
    switch (st.st_mode & S_IFMT) {
    case S_IFREG:
        return FileKind::Regular;
    case S_IFDIR:
        return FileKind::Directory;
    case S_IFIFO:
        return FileKind::Fifo;
    case S_IFSOCK:
        return FileKind::Socket;
    case S_IFCHR:
    case S_IFBLK:
        return FileKind::Device;
    default:
        return FileKind::Other;
    }
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(Descriptor)
    operator int() const { return m_fd; }

private:
    int m_fd;
};

// A write past the file size limit (ulimit -f) sends SIGXFSZ, which ends the program part way
// through a write unless it is ignored; ignored, the write fails with EFBIG and can be undone.
class FileSizeSignalIgnored
{
public:
    FileSizeSignalIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        m_saved = ::sigaction(SIGXFSZ, &ignore, &m_old) == 0;
    }
    ~FileSizeSignalIgnored()
    {
        if (m_saved)
            ::sigaction(SIGXFSZ, &m_old, nullptr);
    }
    Q_DISABLE_COPY_MOVE(FileSizeSignalIgnored)

private:
    struct sigaction m_old = {};
    bool m_saved = false;
};

// 0, or the error that stopped it; *done says how far it got.
int writeAt(int fd, QByteArrayView bytes, qsizetype *done = nullptr)
{
    qsizetype at = 0;
    int error = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + at, size_t(bytes.size() - at), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        at += n;
    }
    if (done)
        *done = at;
    return error;
}

int readAt(int fd, char *into, qsizetype size, qsizetype *done)
{
    qsizetype at = 0;
    int error = 0;
    while (at < size) {
        const ssize_t n = ::pread(fd, into + at, size_t(size - at), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        at += n;
    }
    *done = at;
    return error;
}

WriteResult writeFailed(int error)
{
    WriteResult result;
    fail(result, error);
    return result;
}

WriteResult refused(FileKind kind)
{
    WriteResult result;
    result.kind = kind;
    return result;
}

// Puts back the old bytes that the new ones covered (no more, so that a size limit that stopped
// the write does not stop this as well) and the old length.
bool restore(int fd, QByteArrayView old, qsizetype written, off_t oldSize)
{
    struct stat st = {};
    return writeAt(fd, old.first(std::min(written, old.size()))) == 0 && ::fstat(fd, &st) == 0 &&
           (st.st_size == oldSize || ::ftruncate(fd, oldSize) == 0) && ::fsync(fd) == 0;
}

// Into the file itself: for a file with other names, one whose owner, group or mode this user
// cannot give a new file, or one in a folder that takes no new file.
WriteResult writeInPlace(const QByteArray &name, QByteArrayView bytes)
{
    const Descriptor fd(::open(name.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return writeFailed(errno);
    if (kindOf(st) != FileKind::Regular)
        return refused(kindOf(st));
    const off_t oldSize = st.st_size;

    // Only what the new bytes will cover: the rest stays, or is cut off once they are safe.
    QByteArray old(std::min(qsizetype(oldSize), bytes.size()), Qt::Uninitialized);
    qsizetype kept = 0;
    if (const int error = readAt(fd, old.data(), old.size(), &kept))
        return writeFailed(error);
    old.truncate(kept);

    // Room first: on a full disk, or past the file size limit, this fails before a byte of the
    // old file has changed. Where the filesystem cannot reserve, the write goes ahead.
    if (!bytes.isEmpty()) {
        const int error = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (error != 0 && error != EOPNOTSUPP && error != ENOSYS && error != EINVAL) {
            // glibc reserves by writing where the filesystem cannot: that may have lengthened it.
            WriteResult result = writeFailed(error);
            result.oldContentLost = !restore(fd, old, 0, oldSize);
            return result;
        }
    }

    // Cut off only once the new bytes are on the disk, so that a failure before can be undone.
    qsizetype written = 0;
    int error = writeAt(fd, bytes, &written);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (!error && oldSize > bytes.size() && ::ftruncate(fd, off_t(bytes.size())) != 0)
        error = errno;
    if (error) {
        WriteResult result = writeFailed(error);
        result.oldContentLost = !restore(fd, old, written, oldSize);
        return result;
    }
    if (oldSize > bytes.size() && ::fsync(fd) != 0) {
        WriteResult result = writeFailed(errno);
        result.oldContentLost = true; // its end is cut off
        return result;
    }
    WriteResult result;
    result.ok = true;
    return result;
}

enum class Replaced { Done, Failed, CannotKeep };

// What a new file must be given to stand in for the old one.
struct OldFile
{
    struct stat st;
    attributes::Attributes attributes;
};

// Gives the new file the old one's owner, group, mode and attributes (its ACL among them), and
// checks that it has them: not one right more or less than before.
bool keep(int fd, const OldFile &old)
{
    struct stat now = {};
    const mode_t mode = old.st.st_mode & 07777;
    // fchown clears the set-user-id and set-group-id bits, and setting an ACL may clear the
    // latter, so the mode comes last. It leaves an ACL as it is, since the old mode matches it.
    return ::fstat(fd, &now) == 0 &&
           ((now.st_uid == old.st.st_uid && now.st_gid == old.st.st_gid) ||
            ::fchown(fd, old.st.st_uid, old.st.st_gid) == 0) &&
           attributes::give(fd, old.attributes) && ::fchmod(fd, mode) == 0 &&
           ::fstat(fd, &now) == 0 && now.st_uid == old.st.st_uid && now.st_gid == old.st.st_gid &&
           (now.st_mode & 07777) == mode && attributes::of(fd) == old.attributes;
}

// A new file beside the old one (QSaveFile follows a symbolic link to its target), renamed over
// it once complete. Where the new file cannot have everything that the old one has, or the
// folder takes no new file, gives up before anything has changed.
Replaced replaceWhole(const QString &path, QByteArrayView bytes, const OldFile *old,
                      WriteResult &result)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (old)
            return Replaced::CannotKeep;
        failAsQtSays(result, file);
        return Replaced::Failed;
    }
    // Written through the descriptor: so the system's reason of a failure is at hand, and
    // fsync's is not ignored. The bytes go first: a write may clear the set-user-id bits and
    // file capabilities that are to be kept.
    const int fd = file.handle();
    int error = writeAt(fd, bytes);
    if (!error && old && !keep(fd, *old)) {
        file.cancelWriting();
        return Replaced::CannotKeep;
    }
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (error) {
        file.cancelWriting();
        fail(result, error);
        return Replaced::Failed;
    }
    if (!file.commit()) {
        failAsQtSays(result, file);
        return Replaced::Failed;
    }
    result.ok = true;
    return Replaced::Done;
}

} // namespace

ReadResult readFile(const QString &path)
{
    ReadResult result;
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a FIFO waits for a writer, and opening a device
    // does things of its own (a serial port raises its modem lines).
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0) {
        fail(result, errno);
        return result;
    }
    result.kind = kindOf(st);
    if (result.kind != FileKind::Regular)
        return result;
    // Checked once more on what was opened, in case the name was given to something else.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        fail(result, errno);
        return result;
    }
    result.kind = kindOf(st);
    if (result.kind != FileKind::Regular)
        return result;

    // One byte past the limit, so that a file that grows while we read is caught as well.
    QByteArray bytes(MaxFileSize + 1, Qt::Uninitialized);
    qsizetype size = 0;
    if (const int error = readAt(fd, bytes.data(), bytes.size(), &size)) {
        fail(result, error);
        return result;
    }
    if (size > MaxFileSize) {
        result.tooLarge = true;
        return result;
    }
    bytes.truncate(size);
    bytes.squeeze();
    result.bytes = bytes;
    result.ok = true;
    return result;
}

WriteResult writeBytes(const QString &path, const QByteArray &bytes)
{
    WriteResult result;
    const FileSizeSignalIgnored fileSizeSignal;
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0) {
        if (errno != ENOENT)
            return writeFailed(errno);
        replaceWhole(path, bytes, nullptr, result); // a new file
        return result;
    }
    if (kindOf(st) != FileKind::Regular)
        return refused(kindOf(st));
    // A file with other names is written in place: a new file would leave them the old text.
    if (st.st_nlink == 1) {
        if (const std::optional<attributes::Attributes> kept = attributes::of(name)) {
            const OldFile old{st, *kept};
            if (replaceWhole(path, bytes, &old, result) != Replaced::CannotKeep)
                return result;
        }
    }
    return writeInPlace(name, bytes);
}

} // namespace specimen
