/*
 * Sends a receipt with plain write and read calls, waiting for a one-byte answer after each line.
 * Both entry points share sendReceipt: bareExchange gives it the slave end of a new
 * pseudo-terminal while a thread answers at the master end, and bareSend gives it a named device.
 * Raw mode is set before the first byte, so that the terminal neither translates nor echoes the
 * data.
 */
#include "BareFloor.h"

#include "BenchReceipt.h"
#include "Kodirowka.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// Linux's pseudo-terminals, set up with cfmakeraw and cfsetspeed, which plain POSIX lacks.
namespace bench {
namespace {

// Loops because write may take only part of the data. An interrupted call is repeated; any other
// call that moves no byte is a failure.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Counts the bytes and throws them away, so an answer's value is not checked. A read of 0 bytes,
// as when bareSend's timeout expires, fails like an error.
bool readExactly(int fd, size_t size)
{
    char buffer[64];
    while (size > 0) {
        const ssize_t n = ::read(fd, buffer, std::min(size, sizeof buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        size -= size_t(n);
    }
    return true;
}

// The sender's side: the count, each line's record and its answer, the end mark.
bool sendReceipt(int fd, const std::vector<QByteArray> &lines, bool writeLines)
{
    const char count = char(lines.size()), endMark = char(printing::EndMark);
    bool ok = writeAll(fd, &count, 1);
    for (const QByteArray &line : lines) {
        // One length byte goes before the text: 18 characters make a record of 19 bytes.
        const QByteArray bytes = char(line.size()) + line;
        if (writeLines) {
            ok = ok && writeAll(fd, bytes.constData(), size_t(bytes.size()));
        } else {
            for (const char c : bytes)
                ok = ok && writeAll(fd, &c, 1);
        }
        ok = ok && readExactly(fd, 1);
        if (!ok)
            break;
    }
    return ok && writeAll(fd, &endMark, 1);
}

} // namespace

std::optional<double> bareExchange(const std::vector<QByteArray> &lines, bool writeLines)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return std::nullopt;
    const char *name =
        ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
    const int slave = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    termios tio{};
    if (slave < 0 || ::tcgetattr(slave, &tio) != 0) {
        ::close(master);
        if (slave >= 0)
            ::close(slave);
        return std::nullopt;
    }
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);

    bool peerOk = true;
    // The answers must come from a second thread, since sendReceipt blocks after each line until
    // its answer is there.
    std::thread peer([&] {
        const char answer = 0x06;
        peerOk = readExactly(master, 1);
        for (const QByteArray &line : lines) {
            peerOk = peerOk && readExactly(master, size_t(1 + line.size())) &&
                     writeAll(master, &answer, 1);
            if (!peerOk)
                break;
        }
        peerOk = peerOk && readExactly(master, 1);
    });

    const auto start = Clock::now();
    const bool ok = sendReceipt(slave, lines, writeLines);
    if (!ok)
        ::close(slave); // lets the peer's read fail instead of waiting
    // Joined before peerOk is read and before the clock stops, so the time includes the peer's
    // taking of the end mark.
    peer.join();
    const double wall = seconds(Clock::now() - start);
    if (ok)
        ::close(slave);
    ::close(master);
    if (!ok || !peerOk)
        return std::nullopt;
    return wall;
}

bool bareSend(const QString &device, const std::vector<QByteArray> &lines)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B19200);
        tio.c_cc[VMIN] = 0; // a read returns with the first byte, or empty after 500 ms
        // VTIME counts tenths of a second.
        tio.c_cc[VTIME] = 5;
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    const bool ok = sendReceipt(fd, lines, false);
    ::close(fd);
    return ok;
}

} // namespace bench
