/*
 * Wraps the POSIX file calls the tests need, turning each path into the file system's bytes with
 * QFile::encodeName. The helpers that change files report plain success or failure, except
 * makeSpecial, which gives the reason as text through systemReason. FifoUnblocker works
 * differently: its thread sleeps until the destructor wakes it, and touches the FIFO only if three
 * seconds pass first.
 */
#include "PosixFiles.h"

#include "System.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

struct stat statOf(const QString &path, bool followLinks)
{
    struct stat st = {};
    const QByteArray name = QFile::encodeName(path);
    // Mode 0 marks a failed call. typeOf then gives 0 as well, which equals none of the S_IF
    // types.
    if ((followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        st.st_mode = 0;
    return st;
}

mode_t typeOf(const QString &path)
{
    return statOf(path, false).st_mode & S_IFMT;
}

bool setOwner(const QString &path, uid_t owner, gid_t group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    // Owner first, mode second: chown may clear the set-user-ID and set-group-ID bits, which chmod
    // then puts back as asked.
    return ::chown(name.constData(), owner, group) == 0 && ::chmod(name.constData(), mode) == 0;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool hardLink(const QString &file, const QString &secondName)
{
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(secondName).constData()) ==
           0;
}

bool symbolicLink(const QByteArray &target, const QString &link)
{
    return ::symlink(target.constData(), QFile::encodeName(link).constData()) == 0;
}

QString makeSpecial(Special kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Special::Fifo:
        return ::mkfifo(name.constData(), 0666) == 0 ? QString() : systemReason(errno);
    case Special::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Equal length is refused too, to keep room for the closing NUL: where sun_path has 108
        // bytes, the longest name is 107.
        if (size_t(name.size()) >= sizeof address.sun_path)
            return QStringLiteral("the path is too long for a socket");
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        // errno is read before close, which could overwrite it.
        const QString why = bound ? QString() : systemReason(errno);
        if (fd >= 0)
            ::close(fd); // the socket's name stays
        return why;
    }
    case Special::Device: {
        const struct stat null = statOf(QStringLiteral("/dev/null"));
        if (!S_ISCHR(null.st_mode))
            return QStringLiteral("/dev/null is no device here");
        return ::mknod(name.constData(), S_IFCHR | 0666, null.st_rdev) == 0 ? QString()
                                                                            : systemReason(errno);
    }
    }
    return QStringLiteral("unknown kind");
}

bool fillUp(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder + QStringLiteral("/filler"));
    // O_EXCL makes this fail if the folder already has a filler, so a second call returns false.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    // A short write still counts as progress: if 1000 bytes fit, the next write takes none and
    // ends the loop with ENOSPC.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    struct statvfs disk = {};
    // f_bfree also counts blocks reserved for root, so where an ordinary user runs out before
    // those are used, the result is false.
    return full && ::statvfs(name.constData(), &disk) == 0 && disk.f_bfree == 0;
}

FifoUnblocker::FifoUnblocker(const QString &fifo) : m_fifo(QFile::encodeName(fifo)) {}

FifoUnblocker::~FifoUnblocker()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so that the change cannot fall between run()'s check of m_done and
        // its sleep, where the wake-up would be lost.
        m_done = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void FifoUnblocker::run()
{
    std::unique_lock lock(m_mutex);
    if (m_wake.wait_for(lock, std::chrono::seconds(3), [this] { return m_done; }))
        return;
    // Without waiting: this opens only while a reader waits on the other end.
    const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, "written late", 12);
        ::close(fd);
    }
}
