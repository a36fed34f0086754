#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/stat.h>

// Files of a POSIX system for the file tests to find their way around: owners, modes, second
// names, FIFOs, sockets and devices, a disk with no room left.

// The file's status, following a symbolic link or not; st_mode 0 if there is none.
struct stat statOf(const QString &path, bool followLinks = true);
// S_IFREG, S_IFLNK, ...: the type of path itself.
mode_t typeOf(const QString &path);
bool setOwner(const QString &path, uid_t owner, gid_t group, mode_t mode);
bool setMode(const QString &path, mode_t mode);
bool hardLink(const QString &file, const QString &secondName);
// A symbolic link at link whose target is target, as written.
bool symbolicLink(const QByteArray &target, const QString &link);

enum class Special { Fifo, Socket, Device };
// Makes a FIFO, a socket or a device node (a null device, as /dev/null is) at path. Empty on
// success, otherwise why not.
QString makeSpecial(Special kind, const QString &path);

// Writes a filler file into folder until its filesystem has no block left.
bool fillUp(const QString &folder);

// Opens a FIFO for writing after a while, writes to it and closes it, so that a load that waits
// on the FIFO ends (with the wrong outcome) instead of hanging the test.
class FifoUnblocker
{
public:
    explicit FifoUnblocker(const QString &fifo);
    ~FifoUnblocker();
    FifoUnblocker(const FifoUnblocker &) = delete;
    FifoUnblocker &operator=(const FifoUnblocker &) = delete;

private:
    void run();

    QByteArray m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread{&FifoUnblocker::run, this}; // last: starts once the rest is made
};
