/*
 * Plays the register's end of a serial line over a Linux pseudo-terminal. open() makes the master
 * and slave pair and must succeed before run(), which returns at once without a master. run()
 * polls the master and passes each byte through handleByte() to the protocol machine, whose step
 * decides between answering a line, handing over a receipt and reporting an error. With a baud
 * rate set, m_wireFree carries a reckoned schedule from handleByte() to waitForWire() and
 * answer().
 */
#include "RegisterSim.h"

#include "TerminalSettings.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace registersim {

using Clock = std::chrono::steady_clock;

namespace {

QString systemError(const char *what)
{
    // Reads errno, so it has to run before any cleanup that could change it.
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

// A paced line must keep time to a few microseconds, finer than the system wakes a sleeper:
// sleep most of the way, then spin.
void sleepUntil(Clock::time_point when)
{
    constexpr auto spin = std::chrono::microseconds(150);
    // For a moment 1 ms ahead this sleeps 850 us and spins the last 150; one 100 us ahead is only
    // spun for, and a past one returns at once.
    if (when - Clock::now() > spin)
        std::this_thread::sleep_until(when - spin);
    while (Clock::now() < when) {
    }
}

} // namespace

bool readLineSettings(const QString &device, LineSettings &settings, QString *error)
{
    const QByteArray path = device.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    TerminalSettings terminal;
    const bool ok = fd >= 0 && serial::readTerminalSettings(fd, terminal);
    if (!ok && error)
        *error = systemError(path.constData());
    // Closed only after the message is built, since close() may overwrite errno.
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        return false;
    const PortSettings &line = terminal.line;
    // Output at 9600 with input at 4800 gives -1.
    settings.baud = line.baudRate == terminal.inputBaudRate ? line.baudRate : -1;
    settings.dataBits = line.dataBits;
    settings.parity = line.parity != PortSettings::Parity::None || terminal.inputParityCheck;
    settings.stopBits = line.stopBits == PortSettings::StopBits::Two ? 2 : 1;
    settings.hardwareFlow = line.hardwareFlow;
    settings.softwareFlow = line.softwareFlow;
    settings.raw = terminal.raw;
    return true;
}

RegisterSim::RegisterSim(Options options) : m_options(options) {}

RegisterSim::~RegisterSim()
{
    hangUp();
}

bool RegisterSim::open(QString *error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave cannot be opened until grantpt() and unlockpt() have succeeded on the master.
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        if (error)
            *error = systemError("posix_openpt");
        hangUp();
        return false;
    }
    const char *name = ::ptsname(m_master);
    m_devicePath = QString::fromLocal8Bit(name ? name : "");
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        if (error)
            *error = systemError(name);
        hangUp();
        return false;
    }
    // Raw from the start: no echo back to us, no translation of CR, NL or 0xFF.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    return true;
}

void RegisterSim::hangUp()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    // The -1 makes a second call, such as the destructor's, harmless and also ends the loop in
    // run().
    m_master = m_slave = -1;
}

void RegisterSim::run()
{
    std::uint8_t buffer[4096];
    // The default 50 us of timer slack would be added to every paced answer.
    if (m_options.baud > 0)
        ::prctl(PR_SET_TIMERSLACK, 1UL);
    m_lastByte = Clock::now();
    while (!m_stop && !m_done && m_master >= 0) {
        pollfd pfd{m_master, POLLIN, 0};
        // The 20 ms limit lets a quiet line still notice stop() and the stream gap.
        const int ready = ::poll(&pfd, 1, 20);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && (pfd.revents & POLLIN)) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                const QByteArray chunk(reinterpret_cast<const char *>(buffer), n);
                if (onBytes)
                    onBytes(chunk);
                const auto arrival = Clock::now();
                for (ssize_t i = 0; i < n && !m_done && m_master >= 0; ++i)
                    handleByte(buffer[i], arrival);
                continue;
            }
        }
        // With pacing m_lastByte can lie in the future; the difference is then negative, so the
        // gap counts from the reckoned end of the last byte.
        if (!m_protocol.idle() && Clock::now() - m_lastByte > StreamGap) {
            if (m_protocol.streamStopped() == RegisterProtocol::Step::Malformed && onError)
                onError(m_protocol.error());
            // The call above turns a broken-off receipt into an error, after which the machine
            // discards; this second one ends the discarding.
            m_protocol.streamStopped(); // and wait for the next receipt
        }
    }
}

void RegisterSim::handleByte(std::uint8_t byte, Clock::time_point arrival)
{
    m_lastByte = arrival;
    // At 9600 baud three bytes read together on an idle line end about 1.04, 2.08 and 3.12 ms
    // after their arrival.
    if (m_options.baud > 0) {
        // Bytes that came together follow one another on the wire. The schedule is reckoned,
        // and slept to only where the sender can see it, so that the lateness of each sleep
        // does not add up byte after byte.
        m_wireFree = std::max(m_wireFree, arrival) + byteTime();
        m_lastByte = m_wireFree;
    }
    ++m_received;
    // The byte that reaches the limit is counted but not fed to the protocol: with 5, four are fed
    // and the fifth hangs up.
    if (m_options.hangUpAfter >= 0 && m_received >= m_options.hangUpAfter) {
        waitForWire();
        hangUp();
        m_done = true;
        if (onHangUp)
            onHangUp(QStringLiteral("Линия разорвана после %1 байт.").arg(m_received));
        return;
    }
    const RegisterProtocol::Step step = m_protocol.feed(byte);
    if (step != RegisterProtocol::Step::More)
        waitForWire();
    switch (step) {
    case RegisterProtocol::Step::More:
        break;
    case RegisterProtocol::Step::LineDone:
        answer();
        break;
    case RegisterProtocol::Step::ReceiptDone:
        if (onReceipt)
            onReceipt(m_protocol.receipt());
        // Receipts are counted only when a limit is set. Setting m_done also drops what is left of
        // the chunk in run().
        if (m_options.count > 0 && ++m_receipts >= m_options.count)
            m_done = true;
        break;
    case RegisterProtocol::Step::Malformed:
        if (onError)
            onError(m_protocol.error());
        break;
    }
}

std::chrono::nanoseconds RegisterSim::byteTime() const
{
    // Ten bit times in nanoseconds: 9600 baud gives 1,041,666. The callers check that baud is
    // above 0, as zero would divide by zero.
    return std::chrono::nanoseconds(10'000'000'000LL / m_options.baud);
}

void RegisterSim::waitForWire()
{
    if (m_options.baud > 0)
        sleepUntil(m_wireFree);
}

void RegisterSim::answer()
{
    const int line = int(m_protocol.receipt().lines.size());
    if (m_options.noReply || (m_options.answeredLines >= 0 && line > m_options.answeredLines))
        return;
    if (beforeAnswer)
        beforeAnswer(line);
    if (m_options.replyDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.replyDelayMs));
    // The target is counted from m_wireFree, not from now, so a reply delay longer than one
    // byte-time already covers it and adds no further wait.
    if (m_options.baud > 0) {
        // The answer takes its own byte-time on the way back.
        sleepUntil(m_wireFree + byteTime());
    }
    const char reply = static_cast<char>(m_options.reply);
    // Only an interrupted write is repeated; any other failure ends the loop without an answer.
    while (::write(m_master, &reply, 1) < 0 && errno == EINTR) {
    }
}

} // namespace registersim
