#include "PortHolders.h"

#include <QByteArray>
#include <QByteArrayList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace serial {

namespace {

// A small file of the kernel's (/proc, /sys); empty when it cannot be read.
QByteArray readSmallFile(const char *path, int dirFd = AT_FDCWD)
{
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    QByteArray text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    ::close(fd);
    return text;
}

bool denied(int error)
{
    return error == EACCES || error == EPERM;
}

bool inGroup(gid_t group)
{
    gid_t groups[256];
    const int count = ::getgroups(256, groups);
    return std::find(groups, groups + std::max(count, 0), group) != groups + std::max(count, 0);
}

// The device number of a console name: sysfs has every registered terminal, /dev the rest.
std::optional<dev_t> consoleDevice(const QByteArray &name)
{
    if (name.isEmpty() || name.contains(".."))
        return std::nullopt;
    const QByteArray numbers = readSmallFile(("/sys/class/tty/" + name + "/dev").constData());
    const QByteArrayList parts = numbers.trimmed().split(':');
    bool majorOk = false, minorOk = false;
    if (parts.size() == 2) {
        const unsigned maj = parts[0].toUInt(&majorOk);
        const unsigned min = parts[1].toUInt(&minorOk);
        if (majorOk && minorOk)
            return ::makedev(maj, min);
    }
    struct stat st;
    if (::stat(("/dev/" + name).constData(), &st) == 0 && S_ISCHR(st.st_mode))
        return st.st_rdev;
    return std::nullopt;
}

// The pseudo-terminal a slave device belongs to: the number its master's fdinfo shows as
// tty-index. Unix 98 slaves have majors 136 to 143.
std::optional<long> ptySlaveIndex(dev_t device)
{
    const unsigned maj = major(device);
    if (maj < 136 || maj > 143)
        return std::nullopt;
    return long(maj - 136) * 256 + long(minor(device));
}

bool isPtyMaster(dev_t device)
{
    return major(device) == 5 && minor(device) == 2; // /dev/ptmx and /dev/pts/ptmx
}

// The pseudo-terminal that a master descriptor of another process stands for.
std::optional<long> masterIndex(int procFd, const char *pid, const char *fd)
{
    char path[2 * sizeof(dirent::d_name) + 16];
    std::snprintf(path, sizeof path, "%s/fdinfo/%s", pid, fd);
    const QByteArray info = readSmallFile(path, procFd);
    for (const QByteArray &line : info.split('\n')) {
        if (!line.startsWith("tty-index:"))
            continue;
        bool ok = false;
        const long index = line.mid(10).trimmed().toLong(&ok);
        if (ok)
            return index;
    }
    return std::nullopt;
}

QString commandName(qint64 pid)
{
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%lld/comm", static_cast<long long>(pid));
    return QString::fromLocal8Bit(readSmallFile(path).trimmed());
}

// The controlling terminal of a process, from /proc/PID/stat, which every user may read even
// where the process's descriptors are hidden: a login or a shell on the line.
std::optional<dev_t> controllingTerminal(int procFd, const char *pid)
{
    char path[sizeof(dirent::d_name) + 8];
    std::snprintf(path, sizeof path, "%s/stat", pid);
    const QByteArray stat = readSmallFile(path, procFd);
    // "pid (command) state ppid pgrp session tty_nr ...": the command may hold anything.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return std::nullopt;
    const QByteArrayList fields = stat.mid(end + 1).simplified().split(' ');
    bool ok = false;
    const quint64 tty = fields.value(4).toULongLong(&ok);
    if (!ok || tty == 0)
        return std::nullopt;
    return ::makedev(unsigned((tty >> 8) & 0xfff),
                     unsigned((tty & 0xff) | ((tty >> 12) & 0xfff00)));
}

// Calls visit with the name of each entry of a folder but "." and "..", until it says false.
// getdents64 itself: opendir would add a stat, a fcntl and an allocation for each process of
// the machine, a fifth of the time of the whole search.
template <typename Visit> void forEachEntry(int dirFd, Visit visit)
{
    alignas(dirent64) char buffer[8192];
    for (;;) {
        const ssize_t got = ::getdents64(dirFd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry->d_reclen;
            if (entry->d_name[0] != '.' && !visit(entry->d_name))
                return;
        }
    }
}

// Whether the /proc at procFd leaves other users' processes out of its listing for us: mounted
// with hidepid=2 ("invisible") or 4 ("ptraceable"), unless we are root or in its gid= group.
// Their descriptors, locks' owners and controlling terminals are then not to be had at all.
bool othersHidden(int procFd)
{
    if (::geteuid() == 0)
        return false;
    struct stat proc;
    if (::fstat(procFd, &proc) != 0)
        return false;
    const QByteArray device =
        QByteArray::number(major(proc.st_dev)) + ':' + QByteArray::number(minor(proc.st_dev));
    // "36 35 0:21 / /proc rw,nosuid - proc proc rw,hidepid=invisible,gid=27"
    for (const QByteArray &line : readSmallFile("self/mountinfo", procFd).split('\n')) {
        const QByteArrayList fields = line.split(' ');
        if (fields.size() < 3 || fields[2] != device)
            continue;
        const qsizetype dash = fields.indexOf("-");
        if (dash < 0 || dash + 3 >= fields.size() || fields[dash + 1] != "proc")
            return false;
        bool hides = false;
        for (const QByteArray &option : fields[dash + 3].split(',')) {
            if (option.startsWith("hidepid=")) {
                const QByteArray mode = option.mid(8);
                hides = mode == "2" || mode == "invisible" || mode == "4" || mode == "ptraceable";
            } else if (option.startsWith("gid=")) {
                bool ok = false;
                const gid_t exempt = gid_t(option.mid(4).toUInt(&ok));
                if (ok && (exempt == ::getegid() || inGroup(exempt)))
                    return false;
            }
        }
        return hides;
    }
    return false;
}

void addHolder(OpenFailure &failure, qint64 pid)
{
    for (const PortHolder &known : std::as_const(failure.holders)) {
        if (known.pid == pid)
            return;
    }
    failure.holders.append({pid, commandName(pid)});
}

// Other processes' descriptors of the device. Only link targets under /dev are looked at
// (stat of a descriptor reaches its file system, which for a network share can hang); that is
// where every serial device and pseudo-terminal lives. Of a process that is not ours to look
// into, only its controlling terminal can be known; it is counted as unseen.
void scanDescriptors(const struct stat &device, OpenFailure &failure)
{
    const int procFd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return;
    DIR *proc = ::fdopendir(procFd);
    if (!proc) {
        ::close(procFd);
        return;
    }
    failure.othersHidden = othersHidden(procFd);
    const pid_t self = ::getpid();
    const std::optional<long> pty = ptySlaveIndex(device.st_rdev);
    while (const dirent *process = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(process->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "%ld/fd", pid);
        const int fdDir = ::openat(procFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDir < 0) {
            if (!denied(errno))
                continue;
            if (controllingTerminal(procFd, process->d_name) == device.st_rdev)
                addHolder(failure, pid);
            else
                ++failure.unseenProcesses;
            continue;
        }
        bool holds = false, farEnd = false, hidden = false;
        forEachEntry(fdDir, [&](const char *fd) {
            char target[16];
            const ssize_t n = ::readlinkat(fdDir, fd, target, sizeof target);
            if (n < 0) {
                hidden = denied(errno); // and so is every other descriptor of the process
                return !hidden;
            }
            if (n < 5 || std::memcmp(target, "/dev/", 5) != 0)
                return true;
            struct stat st;
            if (::fstatat(fdDir, fd, &st, 0) != 0 || !S_ISCHR(st.st_mode))
                return true;
            if (st.st_rdev == device.st_rdev)
                holds = true;
            else if (pty && isPtyMaster(st.st_rdev))
                farEnd = farEnd || masterIndex(procFd, process->d_name, fd) == *pty;
            return true;
        });
        ::close(fdDir);
        // The program at the master side of a pseudo-terminal is the line's far end (the
        // simulated register keeps the slave open too, so that the line stays up between
        // receipts); it sends nothing of its own into our side.
        if (holds && !farEnd)
            addHolder(failure, pid);
        else if (hidden && !holds && controllingTerminal(procFd, process->d_name) == device.st_rdev)
            addHolder(failure, pid);
        else if (hidden && !holds)
            ++failure.unseenProcesses;
    }
    ::closedir(proc);
}

// Locks on the device's node, of every kind, from /proc/locks: whoever holds one has the device
// open and claims it. A lock of a process we cannot name (another pid namespace, an open file
// description lock) still counts. True when there is any. Read only once the port is known to
// be taken, never for a free one: by claimDevice when its flock is refused or a record lock is
// found, and by findHolders on every open refused as busy. Reading /proc/locks stops every lock
// of the machine for an RCU grace period, which took 10 to 35 ms here while the machine was busy.
bool scanLocks(const struct stat &device, bool skipOwn, OpenFailure &failure)
{
    const QByteArray where = QByteArray::number(major(device.st_dev), 16).rightJustified(2, '0') +
                             ':' +
                             QByteArray::number(minor(device.st_dev), 16).rightJustified(2, '0') +
                             ':' + QByteArray::number(quint64(device.st_ino));
    const qint64 self = ::getpid();
    bool any = false;
    for (const QByteArray &line : readSmallFile("/proc/locks").split('\n')) {
        // "1: FLOCK  ADVISORY  WRITE 1234 00:05:85 0 EOF"; "1: -> FLOCK ..." waits for it
        const QByteArrayList fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] == "->" || fields[5] != where)
            continue;
        bool ok = false;
        const qint64 pid = fields[4].toLongLong(&ok);
        if (skipOwn && pid == self)
            continue;
        any = true;
        if (ok && pid > 0)
            addHolder(failure, pid);
    }
    return any;
}

} // namespace

bool isKernelConsole(dev_t device)
{
    const QByteArray active = readSmallFile("/sys/class/tty/console/active");
    for (const QByteArray &name : active.simplified().split(' ')) {
        if (consoleDevice(name) == device)
            return true;
    }
    return false;
}

void findHolders(const struct stat &device, OpenFailure &failure)
{
    scanLocks(device, false, failure);
    scanDescriptors(device, failure);
}

bool claimDevice(int fd, const struct stat &device, OpenFailure &failure)
{
    OpenFailure found;
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    // Any other failure (a file system without flock) leaves the port unclaimed, not refused.
    bool busy = result != 0 && errno == EWOULDBLOCK;
    // A record lock (fcntl, which some serial tools take) tells its holder at once; an open
    // file description lock says -1.
    struct flock record = {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &record) == 0 && record.l_type != F_UNLCK) {
        busy = true;
        if (record.l_pid > 0)
            addHolder(found, record.l_pid);
    }
    if (busy)
        scanLocks(device, result == 0, found); // who holds the flock
    scanDescriptors(device, found);
    if (!busy && found.holders.isEmpty()) {
        // Nobody seen: how far the look went, for the transfer log.
        failure.unseenProcesses = found.unseenProcesses;
        failure.othersHidden = found.othersHidden;
        return true;
    }
    found.kind = OpenFailure::Busy;
    failure = found;
    return false;
}

} // namespace serial
