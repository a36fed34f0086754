// QSerialPort for the line; Linux's device numbers tell the machine's own terminals apart, and
// PortHolders_linux.cpp the other programs that have the device open.
#include "CommPortDriver.h"

#include "DeviceInfo.h"
#include "PortHolders.h"
#include "TerminalSettings.h"
#include "TransferTexts.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSerialPort>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

struct TCommPortDriver::Private
{
    ~Private()
    {
        restoreLowLatency();
        port.close(); // puts the old termios back, at once (TCSANOW)
        if (claim >= 0)
            ::close(claim); // after the port: the last close, as before
    }
    void restoreLowLatency()
    {
        if (!lowLatencySet)
            return;
        lowLatencySet = false;
        // Only our flag, as it was; whatever else changed meanwhile stays.
        serial_struct now{};
        if (::ioctl(port.handle(), TIOCGSERIAL, &now) == 0) {
            now.flags &= ~ASYNC_LOW_LATENCY;
            ::ioctl(port.handle(), TIOCSSERIAL, &now);
        }
    }

    QSerialPort port;
    int claim = -1; // our descriptor with the flock that tells other programs the port is taken
    bool lowLatencySet = false; // we turned ASYNC_LOW_LATENCY on; off again at the close
};

TCommPortDriver::TCommPortDriver() = default;

TCommPortDriver::~TCommPortDriver()
{
    close();
}

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

OpenFailure failureFromErrno(int error)
{
    OpenFailure failure;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case ENODEV:
    case ENXIO:
    case EIO: // a /dev/ttyS node without a UART behind it
        failure.kind = OpenFailure::NoSuchDevice;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        failure.kind = OpenFailure::AccessDenied;
        break;
    case EBUSY:
        failure.kind = OpenFailure::Busy;
        break;
    default:
        failure.kind = OpenFailure::Other;
        break;
    }
    failure.reason = systemReason(error);
    return failure;
}

// Terminals of the machine itself, whatever name they are reached by: /dev/tty, the console,
// the pseudo-terminal multiplexer (every open of it makes a new terminal that nobody reads)
// and the virtual consoles tty0..tty63. From minor 64 on, major 4 is the serial ports ttyS0,
// ttyS1 and so on.
bool isSystemTerminal(dev_t device)
{
    const unsigned maj = major(device);
    const unsigned min = minor(device);
    return (maj == 5 && min <= 2) || (maj == 4 && min < 64);
}

// A port that another program holds: QSerialPort, like the other programs that keep to the
// FHS, leaves LCK..<name> in a lock folder with the holder's process id on its first line.
// Empty when there is no lock file; a holder of 0 when it does not say who holds it.
std::optional<qint64> lockHolder(const QString &device)
{
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    static const char *const folders[] = {"/var/lock",         "/etc/locks", "/var/spool/locks",
                                          "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                          "/var/lock/lockdev", "/run/lock"};
    for (const char *folder : folders) {
        const QByteArray path =
            QFile::encodeName(QLatin1String(folder) + QLatin1String("/LCK..") + name);
        // Not QFile: whatever sits there, a FIFO must not stop us.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        char text[32] = {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        const ssize_t n = regular ? ::read(fd, text, sizeof text - 1) : -1;
        ::close(fd);
        if (!regular)
            continue;
        bool ok = false;
        const qint64 pid =
            QByteArray(text, n > 0 ? n : 0).split('\n').constFirst().trimmed().toLongLong(&ok);
        const bool alive = ok && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
        return alive ? pid : 0;
    }
    return std::nullopt;
}

PortHolder lockFileHolder(qint64 pid)
{
    return {pid, QString(), true};
}

// Where nothing else named who holds the port, its lock file may.
void addLockFileHolder(const QString &device, OpenFailure &failure)
{
    const qint64 pid = lockHolder(device).value_or(0);
    if (failure.holders.isEmpty() && pid > 0)
        failure.holders.append(lockFileHolder(pid));
}

// The device behind a port name, looked at before QSerialPort opens it: the name resolved,
// so that every name of one device takes the same lock; a descriptor held open while
// QSerialPort opens its own, so that ours is never the last close (which would drop DTR on a
// real port, and hang up a pseudo-terminal). It carries our flock on the device, and stays
// open with the port.
struct Probe
{
    Probe() = default;
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;
    ~Probe()
    {
        if (fd >= 0)
            ::close(fd);
    }

    int release()
    {
        const int taken = fd;
        fd = -1;
        return taken;
    }

    QString device;
    int fd = -1;
    OpenFailure failure;
    bool hangUpOnClose = false; // HUPCL in the settings that the close puts back
};

void probe(const QString &location, Probe &p)
{
    const QByteArray name = QFile::encodeName(location);
    if (name.contains('\0')) {
        p.failure = failureFromErrno(ENOENT);
        return;
    }
    char resolved[PATH_MAX];
    if (!::realpath(name.constData(), resolved)) {
        p.failure = failureFromErrno(errno);
        return;
    }
    p.device = QFile::decodeName(resolved);
    struct stat st;
    if (::stat(resolved, &st) != 0) {
        p.failure = failureFromErrno(errno);
        return;
    }
    if (!S_ISCHR(st.st_mode)) {
        // Not opened at all: a FIFO would wait for a writer.
        p.failure = {OpenFailure::NotSerial, systemReason(S_ISDIR(st.st_mode) ? EISDIR : ENOTTY)};
        return;
    }
    if (isSystemTerminal(st.st_rdev) || serial::isKernelConsole(st.st_rdev)) {
        p.failure.kind = OpenFailure::Refused;
        return;
    }
    // Without O_NONBLOCK a serial port with no carrier would wait for one.
    do
        p.fd = ::open(resolved, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    while (p.fd < 0 && errno == EINTR);
    if (p.fd < 0) {
        p.failure = failureFromErrno(errno);
        if (p.failure.kind == OpenFailure::Busy) {
            // Held exclusively (TIOCEXCL): who holds it, as far as we may look.
            serial::findHolders(st, p.failure);
            addLockFileHolder(p.device, p.failure);
        }
        return;
    }
    termios tio{};
    if (::tcgetattr(p.fd, &tio) != 0) {
        p.failure = failureFromErrno(errno);
        p.failure.kind = OpenFailure::NotSerial;
        return;
    }
    p.hangUpOnClose = tio.c_cflag & HUPCL;
    // The terminal this program was started from, by whatever name: the kernel knows it by
    // its session, not by its name.
    const pid_t session = ::tcgetsid(p.fd);
    if (session != -1 && session == ::getsid(0)) {
        p.failure.kind = OpenFailure::Refused;
        return;
    }
    // Nothing may go to a port that another program has open, locked or not: the register
    // would get its bytes between ours.
    if (!serial::claimDevice(p.fd, st, p.failure)) {
        p.failure.reason = systemReason(EBUSY);
        addLockFileHolder(p.device, p.failure);
    }
}

} // namespace

bool TCommPortDriver::openDevice(const QString &location)
{
    Probe device;
    probe(location, device);
    if (!device.device.isEmpty())
        m_device = device.device;
    if (device.failure.kind != OpenFailure::None) {
        m_openFailure = device.failure;
        return false;
    }
    m_openFailure.unseenProcesses = device.failure.unseenProcesses;
    m_openFailure.othersHidden = device.failure.othersHidden;

    auto p = std::make_unique<Private>();
    QSerialPort *port = &p->port;
    port->setPortName(device.device);
    // QSerialPort takes the device exclusively: a lock file named after the device and
    // TIOCEXCL. Root passes TIOCEXCL by, so for root the lock file alone keeps a second opener
    // out; that is why it gets the resolved name.
    if (!port->open(QIODevice::ReadWrite)) {
        if (port->error() == QSerialPort::PermissionError) {
            if (const auto holder = lockHolder(device.device)) {
                // What the exclusive flag says to anyone but root.
                m_openFailure = {OpenFailure::Busy, systemReason(EBUSY)};
                if (*holder > 0)
                    m_openFailure.holders.append(lockFileHolder(*holder));
                return false;
            }
            return fail(OpenFailure::Other, port->errorString());
        }
        return fail(port->error() == QSerialPort::DeviceNotFoundError ? OpenFailure::NoSuchDevice
                                                                      : OpenFailure::Other,
                    port->errorString());
    }
    const bool configured = port->setBaudRate(BaudRate) && port->setDataBits(QSerialPort::Data8) &&
                            port->setParity(QSerialPort::NoParity) &&
                            port->setStopBits(QSerialPort::OneStop) &&
                            port->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        const QString reason = port->errorString();
        port->close();
        return fail(OpenFailure::NotSerial, reason);
    }
    // Pseudo-terminals and some USB adapters have no modem control lines; that is no reason
    // to refuse the port.
    port->setDataTerminalReady(true);
    port->setRequestToSend(true);
    port->clearError();
    port->setReadBufferSize(QueueSize);
    port->clear(QSerialPort::AllDirections);
    port->clearError();
    p->claim = device.release();
    const int fd = port->handle();

    m_description.closeKnown = true;
    m_description.linesDropAtClose = device.hangUpOnClose;
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) != 0)
        m_description.modemLines = PortDescription::ModemLines::None;
    else if ((lines & TIOCM_DTR) && (lines & TIOCM_RTS))
        m_description.modemLines = PortDescription::ModemLines::On;
    // A USB adapter holds each answer byte until its latency timer runs out (16 ms on
    // ftdi_sio); the low-latency flag makes it 1 ms. A user may set it; a pseudo-terminal has
    // no such setting at all.
    serial_struct serialInfo{};
    if (::ioctl(fd, TIOCGSERIAL, &serialInfo) != 0) {
        m_description.lowLatency = PortDescription::LowLatency::Refused;
    } else if (serialInfo.flags & ASYNC_LOW_LATENCY) {
        m_description.lowLatency = PortDescription::LowLatency::AlreadySet;
    } else {
        serialInfo.flags |= ASYNC_LOW_LATENCY;
        p->lowLatencySet = ::ioctl(fd, TIOCSSERIAL, &serialInfo) == 0;
        m_description.lowLatency = p->lowLatencySet ? PortDescription::LowLatency::Set
                                                    : PortDescription::LowLatency::Refused;
    }
    // After the flag: the adapter's latency timer as the print has it.
    serial::describeDevice(device.device, m_description);
    if (m_description.latencyTimerMs > 2)
        m_description.latencyAdvice = PortDescription::LatencyAdvice::Sysfs;
    d = std::move(p);
    return true;
}

bool TCommPortDriver::isOpen() const
{
    return d && d->port.isOpen();
}

void TCommPortDriver::close()
{
    if (!d)
        return;
    // What is still queued leaves at our settings, before the close puts the old ones back.
    drain();
    d.reset();
    m_deviceFailed = false;
    m_drainDoubt.clear();
}

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr microseconds ByteOnWire{10 * 1000 * 1000 / TCommPortDriver::BaudRate};
// Past the queue's own time on the wire: a USB adapter's round trip and the system's delays.
constexpr milliseconds DrainMargin{200};

// Why a call on the line failed, as far as it tells: a hung-up terminal (a pulled USB adapter,
// a closed far end) reads as the end of a file, fails a write with EIO, and polls as
// POLLHUP.
QString goneReason(int fd, int error)
{
    pollfd pfd{fd, 0, 0};
    if (error == 0 || (::poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLHUP)))
        return serial::text::hungUp();
    switch (error) {
    case ENODEV:
    case ENXIO:
        return serial::text::deviceRemoved();
    case EIO:
        return serial::text::deviceInputOutputError();
    default:
        return systemReason(error);
    }
}

int waitMs(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

PortSettings TCommPortDriver::settings() const
{
    TerminalSettings settings;
    if (!isOpen() || !serial::readTerminalSettings(d->port.handle(), settings))
        return {};
    return settings.line;
}

// The descriptor itself rather than QSerialPort's write and wait: QSerialPort reports a full
// queue (EAGAIN) and a hung-up line alike, and its wait returns at once, again and again, on a
// line that has hung up.
bool TCommPortDriver::sendByte(std::uint8_t byte)
{
    if (!isOpen() || m_deviceFailed)
        return false;
    const int fd = d->port.handle();
    const QDeadlineTimer deadline(OutputTimeoutMs);
    for (;;) {
        const ssize_t n = ::write(fd, &byte, 1);
        if (n == 1) {
            m_drained = false;
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return lineGone(goneReason(fd, errno));
        // The driver's queue is full: wait for room, for the whole timeout at most.
        if (deadline.hasExpired())
            return false;
        pollfd pfd{fd, POLLOUT, 0};
        ++m_systemWaits;
        const int ready = ::poll(&pfd, 1, waitMs(deadline));
        if (ready < 0 && errno != EINTR)
            return lineGone(goneReason(fd, errno));
        if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return lineGone(goneReason(fd, 0));
    }
}

bool TCommPortDriver::readByte(std::uint8_t &byte, int timeoutMs)
{
    if (!isOpen() || m_deviceFailed)
        return false;
    char c = 0;
    // What QSerialPort's notifier read meanwhile (the window's events run during a wait) comes
    // first.
    if (d->port.bytesAvailable() > 0 && d->port.read(&c, 1) == 1) {
        byte = static_cast<std::uint8_t>(c);
        return true;
    }
    // QSerialPort's VMIN 0 makes a read of nothing return 0, as a hung-up line's does: the
    // poll tells them apart.
    const int fd = d->port.handle();
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        if (timeoutMs > 0)
            ++m_systemWaits;
        const int ready = ::poll(&pfd, 1, timeoutMs > 0 ? waitMs(deadline) : 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return lineGone(goneReason(fd, errno));
        if (ready == 0)
            return false;
        const bool hungUp = pfd.revents & (POLLHUP | POLLERR | POLLNVAL);
        const ssize_t n = ::read(fd, &c, 1);
        if (n == 1) {
            byte = static_cast<std::uint8_t>(c);
            return true;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return lineGone(goneReason(fd, errno));
        if (hungUp)
            return lineGone(serial::text::hungUp());
        if (deadline.hasExpired())
            return false;
    }
}

// TIOCOUTQ is what the driver still holds; sleeping for its time on the wire, not spinning,
// and never longer than that and a margin: the kernel itself would wait 30 s at the close.
bool TCommPortDriver::drain()
{
    if (!isOpen())
        return true;
    if (m_deviceFailed)
        return false; // nothing more goes out; the close must not wait for it
    if (m_drained)
        return true;
    const int fd = d->port.handle();
    int queued = 0;
    // A far end that hangs up as soon as it has the end mark (the simulated register does)
    // leaves nothing known to be queued: the bytes were handed on.
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
        return goneAfterHandover(goneReason(fd, errno));
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::duration_cast<milliseconds>(queued * ByteOnWire) + DrainMargin;
    while (queued > 0) {
        const auto spent = std::chrono::steady_clock::now() - start;
        if (spent >= limit) {
            m_transferError = serial::text::notDrained(queued, int(limit.count()));
            // Given up: dropped, so that neither the close nor the kernel's close waits for it.
            ::tcflush(fd, TCOFLUSH);
            m_drained = true;
            return false;
        }
        const auto left = std::chrono::duration_cast<microseconds>(limit - spent);
        ++m_systemWaits;
        std::this_thread::sleep_for(
            std::min(std::max(queued * ByteOnWire, microseconds(500)), left));
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
            return lineGone(goneReason(fd, errno));
    }
    // The driver's queue is empty; the UART's own FIFO is left, which tcdrain waits for, a
    // few character times (the serial core and USB-serial bound that wait themselves).
    if (::tcdrain(fd) != 0 && errno != EINTR)
        return goneAfterHandover(goneReason(fd, errno));
    m_drained = true;
    return true;
}
