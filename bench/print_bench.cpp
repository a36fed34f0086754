// print-bench: how close the print command comes to the speed of the register's line, and
// what it costs on the printing side. A full receipt goes through printing::printReceipt and
// TCommPortDriver to the simulated register on a pseudo-terminal, once with the register paced
// like a 19200 bit/s line and once unpaced. The Windows build runs under Wine, with the
// register in sim-hub of the Linux build (tests/wine/run-bench).
#include "CommPortDriver.h"
#include "Cp1251.h"
#include "Kodirowka.h"
#include "PrintCommand.h"
#include "RegisterSim.h"
#include "SimPeer.h"

#include <QByteArrayList>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Lines = printing::MaxLines;
constexpr int Columns = printing::MaxLineLength;
// Count byte, each line's length and characters, end mark; and one answer a line.
constexpr int BytesOut = 1 + Lines * (1 + Columns) + 1;
constexpr int BytesBack = Lines;
constexpr int BitsPerByte = 10; // start, 8 data, stop
constexpr double LineSeconds =
    double(BytesOut + BytesBack) * BitsPerByte / TCommPortDriver::BaudRate;

void say(const QString &line)
{
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

void complain(const QString &line)
{
    std::fputs(line.toUtf8().append('\n').constData(), stderr);
}

QString num(double value, int decimals)
{
    return QString::number(value, 'f', decimals); // C locale whatever the user's is
}

double threadCpuSeconds()
{
#ifdef Q_OS_WIN
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    const auto hundredNs = [](const FILETIME &t) {
        return double((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return (hundredNs(kernel) + hundredNs(user)) / 1e7;
#else
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
#endif
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Full lines of capitals (translated on the way), lower case, digits and signs.
QByteArrayList specimenLines()
{
    const QStringList patterns = {
        QStringLiteral("ТОВАР %1 ЦЕНА 9,99"),  QStringLiteral("Сумма № %1 итого:"),
        QStringLiteral("НДС 20% = %1 руб."),   QStringLiteral("Кассир ЁЖИК %1 ***"),
        QStringLiteral("ЗЕЛТИС %1 «Спасибо»"),
    };
    QByteArrayList lines;
    for (int i = 0; i < Lines; ++i) {
        const QString text = patterns[i % patterns.size()]
                                 .arg(i + 1, 3, 10, QLatin1Char('0'))
                                 .leftJustified(Columns, QLatin1Char('-'), true);
        lines << cp1251::encode(text);
    }
    return lines;
}

std::vector<QByteArray> onWire(const QByteArrayList &lines)
{
    std::vector<QByteArray> wire;
    for (QByteArray line : lines) {
        line.truncate(Columns);
        for (char &c : line)
            c = char(printing::kodirowka(std::uint8_t(c)));
        wire.push_back(line);
    }
    return wire;
}

class Specimen : public printing::SpecimenLines
{
public:
    explicit Specimen(const QByteArrayList &lines) : m_lines(lines) {}
    int count() override { return int(m_lines.size()); }
    QByteArray line(int index) override { return m_lines.at(index); }

private:
    const QByteArrayList &m_lines;
};

class QuietReporter : public printing::PrintReporter
{
public:
    void setStatusPanel(int, const QString &) override {}
    void showLineLimitError(const QString &) override {}
    void progress(int, int) override {}
};

struct Run
{
    double wall = 0; // from the print's start until the register had the whole receipt
    double cpu = 0;  // of the printing thread alone
};

// One print; empty, with the reason said, if the receipt did not arrive whole.
std::optional<Run> printOnce(int baud, const QByteArrayList &lines,
                             const std::vector<QByteArray> &expected)
{
    registersim::Options options;
    options.baud = baud;
    SimPeer reg(options);

    TCommPortDriver port;
    Specimen specimen(lines);
    QuietReporter reporter;
    const double cpuBefore = threadCpuSeconds();
    const auto start = Clock::now();
    const printing::PrintOutcome outcome =
        printing::printReceipt(port, reg.devicePath(), specimen, reporter);
    const auto returned = Clock::now();
    const double cpuAfter = threadCpuSeconds();

    if (outcome != printing::PrintOutcome::Printed) {
        complain(QStringLiteral("the print did not succeed (outcome %1)").arg(int(outcome)));
        return std::nullopt;
    }
    if (!reg.waitForReceipts(1, 5000)) {
        complain(QStringLiteral("the register got no whole receipt; its errors: %1")
                     .arg(reg.errors().join(QStringLiteral("; "))));
        return std::nullopt;
    }
    const registersim::Receipt receipt = reg.receipts().front();
    if (receipt.lines != expected || receipt.bytes != BytesOut) {
        complain(QStringLiteral("the receipt arrived damaged: %1 lines, %2 bytes")
                     .arg(receipt.lines.size())
                     .arg(receipt.bytes));
        return std::nullopt;
    }
    return Run{seconds(std::max(returned, reg.lastReceiptAt()) - start), cpuAfter - cpuBefore};
}

#ifdef Q_OS_WIN
// The same exchange in bare Win32 calls, without Qt, the serial layer or the print command,
// against the simulated register: a WriteFile a byte (as the print command sends) or a line,
// and a ReadFile for each answer. What the COM ports of Wine on this machine cost at the least.
std::optional<double> bareExchange(const std::vector<QByteArray> &lines, bool writeLines)
{
    SimPeer reg;
    const QString path = QStringLiteral("\\\\.\\") + reg.devicePath();
    HANDLE port = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()),
                              GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return std::nullopt;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(port, &dcb);
    dcb.BaudRate = TCommPortDriver::BaudRate;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    COMMTIMEOUTS timeouts{0, 0, 2000, 0, 2000};
    const bool ready = SetCommState(port, &dcb) && SetCommTimeouts(port, &timeouts);
    const auto write = [port](const char *data, DWORD size) {
        DWORD written = 0;
        return WriteFile(port, data, size, &written, nullptr) && written == size;
    };
    const auto readAnswer = [port] {
        char answer = 0;
        DWORD read = 0;
        return ReadFile(port, &answer, 1, &read, nullptr) && read == 1;
    };

    const auto start = Clock::now();
    const char count = char(lines.size()), endMark = char(printing::EndMark);
    bool ok = ready && write(&count, 1);
    for (const QByteArray &line : lines) {
        const QByteArray bytes = char(line.size()) + line;
        if (writeLines) {
            ok = ok && write(bytes.constData(), DWORD(bytes.size()));
        } else {
            for (const char c : bytes)
                ok = ok && write(&c, 1);
        }
        ok = ok && readAnswer();
        if (!ok)
            break;
    }
    ok = ok && write(&endMark, 1) && reg.waitForReceipts(1, 5000);
    const double wall = seconds(Clock::now() - start);
    CloseHandle(port);
    if (!ok)
        return std::nullopt;
    return wall;
}
#else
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

// The same exchange in bare system calls, without Qt, the serial layer or the print command:
// blocking reads on both sides, and a write a byte (as the print command sends) or a write a
// line. What the pseudo-terminals of this machine cost at the least.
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
    const char count = char(lines.size()), endMark = char(printing::EndMark);
    bool ok = writeAll(slave, &count, 1);
    for (const QByteArray &line : lines) {
        const QByteArray bytes = char(line.size()) + line;
        if (writeLines) {
            ok = ok && writeAll(slave, bytes.constData(), size_t(bytes.size()));
        } else {
            for (const char c : bytes)
                ok = ok && writeAll(slave, &c, 1);
        }
        ok = ok && readExactly(slave, 1);
        if (!ok)
            break;
    }
    ok = ok && writeAll(slave, &endMark, 1);
    if (!ok)
        ::close(slave); // lets the peer's read fail instead of waiting
    peer.join();
    const double wall = seconds(Clock::now() - start);
    if (ok)
        ::close(slave);
    ::close(master);
    if (!ok || !peerOk)
        return std::nullopt;
    return wall;
}

#endif

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double best(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("print-bench"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints a full receipt to the simulated register, paced at 19200 bit/s and unpaced.\n"
        "The last line reads: wire_ratio=R overhead_pct=P cpu_pct=C (medians)."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("paced-runs"), QStringLiteral("Paced prints (default 3)."),
         QStringLiteral("N"), QStringLiteral("3")},
        {QStringLiteral("unpaced-runs"), QStringLiteral("Unpaced prints (default 5)."),
         QStringLiteral("N"), QStringLiteral("5")},
    });
    parser.process(app);
    bool pacedOk = false, unpacedOk = false;
    const int pacedRuns = parser.value(QStringLiteral("paced-runs")).toInt(&pacedOk);
    const int unpacedRuns = parser.value(QStringLiteral("unpaced-runs")).toInt(&unpacedOk);
    if (!pacedOk || !unpacedOk || pacedRuns < 1 || unpacedRuns < 1) {
        complain(QStringLiteral("print-bench: the number of runs must be 1 or more"));
        return 2;
    }

    const QByteArrayList lines = specimenLines();
    const std::vector<QByteArray> expected = onWire(lines);
    say(QStringLiteral("receipt: %1 lines of %2 characters, %3 bytes out, %4 answers back")
            .arg(Lines)
            .arg(Columns)
            .arg(BytesOut)
            .arg(BytesBack));
    say(QStringLiteral("line time at %1 bit/s: %2 s")
            .arg(TCommPortDriver::BaudRate)
            .arg(num(LineSeconds, 4)));

    // One print first, not counted: the first open of a port and the first use of the tables
    // cost more than any later one.
    if (!printOnce(0, lines, expected))
        return 1;

    std::vector<double> ratios, cpuPcts, overheadPcts;
    for (int i = 1; i <= pacedRuns; ++i) {
        const std::optional<Run> run = printOnce(TCommPortDriver::BaudRate, lines, expected);
        if (!run)
            return 1;
        ratios.push_back(run->wall / LineSeconds);
        cpuPcts.push_back(100 * run->cpu / run->wall);
        say(QStringLiteral("paced   %1: %2 s, %3 × line time; printing thread CPU %4 s, %5 %")
                .arg(i)
                .arg(num(run->wall, 4), num(ratios.back(), 4), num(run->cpu, 4),
                     num(cpuPcts.back(), 2)));
    }
    for (int i = 1; i <= unpacedRuns; ++i) {
        const std::optional<Run> run = printOnce(0, lines, expected);
        if (!run)
            return 1;
        overheadPcts.push_back(100 * run->wall / LineSeconds);
        say(QStringLiteral("unpaced %1: %2 s, %3 % of line time; printing thread CPU %4 s")
                .arg(i)
                .arg(num(run->wall, 4), num(overheadPcts.back(), 2), num(run->cpu, 4)));
    }

    for (const bool writeLines : {false, true}) {
        std::vector<double> floor;
        for (int i = 0; i < unpacedRuns; ++i) {
            const std::optional<double> wall = bareExchange(expected, writeLines);
            if (!wall) {
                complain(QStringLiteral("the bare exchange failed"));
                return 1;
            }
            floor.push_back(100 * *wall / LineSeconds);
        }
        say(QStringLiteral("floor, bare system calls, a write a %1: median %2 % of line time")
                .arg(writeLines ? QStringLiteral("line") : QStringLiteral("byte"),
                     num(median(floor), 2)));
    }

    const double ratio = median(ratios), overhead = median(overheadPcts), cpu = median(cpuPcts);
    say(QStringLiteral("wire ratio: median %1, best %2 (target ≤ 1.02)")
            .arg(num(ratio, 4), num(best(ratios), 4)));
    say(QStringLiteral("overhead:   median %1 %, best %2 % (target ≤ 1 %)")
            .arg(num(overhead, 2), num(best(overheadPcts), 2)));
    say(QStringLiteral("CPU:        median %1 %, best %2 % (target ≤ 5 %)")
            .arg(num(cpu, 2), num(best(cpuPcts), 2)));
    say(QStringLiteral("wire_ratio=%1 overhead_pct=%2 cpu_pct=%3")
            .arg(num(ratio, 4), num(overhead, 3), num(cpu, 3)));
    return 0;
}
