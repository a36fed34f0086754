// print-bench: how close the print command comes to the speed of the register's line, and
// what it costs on the printing side. A full receipt goes through printing::printReceipt and
// TCommPortDriver to the simulated register on a pseudo-terminal, once with the register paced
// like a 19200 bit/s line and once unpaced. The Windows build runs under Wine, with the
// register in sim-hub of the Linux build (tests/wine/run). With --device it prints to a real
// port instead, with whatever register and adapter are at its end, and times that.
#include "BareFloor.h"
#include "BenchReceipt.h"
#include "CommPortDriver.h"
#include "HolderCheck.h"
#include "PrintCommand.h"
#include "ThreadCpu.h"
#include "TransferLog.h"

#include <QByteArrayList>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace {

using bench::BytesBack;
using bench::BytesOut;
using bench::Clock;
using bench::Columns;
using bench::Lines;
using bench::LineSeconds;
using bench::Register;
using bench::seconds;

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
    void progress(int, int, printing::Waiting) override {}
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
    Register reg(options);

    TCommPortDriver port;
    Specimen specimen(lines);
    QuietReporter reporter;
    static printing::TransferLog log; // always on, as in the program
    const double cpuBefore = bench::threadCpuSeconds();
    const auto start = Clock::now();
    const printing::PrintOutcome outcome =
        printing::printReceipt(port, reg.devicePath(), specimen, reporter, &log);
    const auto returned = Clock::now();
    const double cpuAfter = bench::threadCpuSeconds();

    if (outcome != printing::PrintOutcome::Printed) {
        complain(QStringLiteral("the print did not succeed (outcome %1)").arg(int(outcome)));
        return std::nullopt;
    }
    if (!reg.waitForReceipt(std::chrono::seconds(5))) {
        complain(QStringLiteral("the register got no whole receipt; its errors: %1")
                     .arg(reg.errors().join(QStringLiteral("; "))));
        return std::nullopt;
    }
    const registersim::Receipt receipt = reg.receipt();
    if (receipt.lines != expected || receipt.bytes != BytesOut) {
        complain(QStringLiteral("the receipt arrived damaged: %1 lines, %2 bytes")
                     .arg(receipt.lines.size())
                     .arg(receipt.bytes));
        return std::nullopt;
    }
    return Run{seconds(std::max(returned, reg.receivedAt()) - start), cpuAfter - cpuBefore};
}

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

// What a print spends on opening and closing the port, with every check before the first byte,
// in milliseconds; and of that the check for other programs at the port, where there is one.
// With a pause before each, as between two prints: the check reads every process's descriptors
// in /proc, and right after another it finds them in the CPU's caches and costs a third.
struct OpenClose
{
    std::vector<double> openClose;
    std::vector<double> holderCheck;
};

std::optional<OpenClose> openAndClose(int times, std::chrono::milliseconds pause)
{
    Register reg(registersim::Options{});
    OpenClose run;
    for (int i = 0; i < times; ++i) {
        std::this_thread::sleep_for(pause);
        TCommPortDriver port;
        port.setPortName(reg.devicePath());
        const auto start = Clock::now();
        if (!port.open()) {
            complain(QStringLiteral("the port did not open: %1").arg(port.lastOpenError()));
            return std::nullopt;
        }
        port.close();
        run.openClose.push_back(1000 * seconds(Clock::now() - start));
        std::this_thread::sleep_for(pause);
        if (const std::optional<double> check = bench::holderCheckSeconds(reg.devicePath()))
            run.holderCheck.push_back(1000 * *check);
    }
    return run;
}

// What a print on a real port left in the status bar.
class StatusReporter : public QuietReporter
{
public:
    void setStatusPanel(int panel, const QString &text) override
    {
        if (panel == 1)
            status = text;
    }
    QString status;
};

// The line time of a receipt of this many full lines, with an answer to each.
double lineSeconds(int lines)
{
    return double(1 + lines * (1 + Columns) + 1 + lines) * bench::BitsPerByte /
           TCommPortDriver::BaudRate;
}

// --device: the receipt printed to each port in turn, as the program prints it, timed from the
// print's start until the command returned with the port closed. Nothing here checks what the
// register received: only the register can. A line a print, with its outcome and the status
// bar's text, then each port's median and best. Exit status 0 when every print was answered.
int printToDevices(const QStringList &devices, int runs, int lineCount, const QString &logFile)
{
    QByteArrayList lines = bench::specimenLines();
    lines = lines.mid(0, lineCount);
    const double wire = lineSeconds(lineCount);
    say(QStringLiteral("receipt: %1 lines of %2 characters; line time at %3 bit/s: %4 s")
            .arg(lineCount)
            .arg(Columns)
            .arg(TCommPortDriver::BaudRate)
            .arg(num(wire, 4)));
    printing::TransferLog log;
    bool allPrinted = true;
    for (const QString &device : devices) {
        std::vector<double> walls;
        for (int i = 1; i <= runs; ++i) {
            TCommPortDriver port;
            Specimen specimen(lines);
            StatusReporter reporter;
            const double cpuBefore = bench::threadCpuSeconds();
            const auto start = Clock::now();
            const printing::PrintOutcome outcome =
                printing::printReceipt(port, device, specimen, reporter, &log);
            const double wall = seconds(Clock::now() - start);
            const double cpu = bench::threadCpuSeconds() - cpuBefore;
            const bool printed = outcome == printing::PrintOutcome::Printed;
            allPrinted = allPrinted && printed;
            if (printed)
                walls.push_back(wall);
            say(QStringLiteral("print: device=%1 run=%2 outcome=%3 seconds=%4 ratio=%5 cpu=%6 "
                               "status=%7")
                    .arg(device)
                    .arg(i)
                    .arg(bench::outcomeName(outcome), num(wall, 4), num(wall / wire, 4),
                         num(cpu, 4), reporter.status));
        }
        if (!walls.empty()) {
            say(QStringLiteral("%1: median %2 s, best %3 s, %4 × line time (%5 of %6 prints "
                               "answered)")
                    .arg(device, num(median(walls), 4), num(best(walls), 4),
                         num(median(walls) / wire, 4))
                    .arg(walls.size())
                    .arg(runs));
        }
    }
    if (!logFile.isEmpty()) {
        QFile file(logFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(log.text().toUtf8()) < 0) {
            complain(QStringLiteral("print-bench: the log was not written to %1").arg(logFile));
            return 2;
        }
    }
    return allPrinted ? 0 : 1;
}

} // namespace

// The transfer log's own share: what the print command tells it of a full receipt, each call
// with the clock read that the command makes for it, without the port. The best of several,
// in seconds.
double logSeconds(const std::vector<QByteArray> &wire, int runs)
{
    using printing::ByteRole;
    double best = 1e9;
    printing::TransferLog log;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        log.started(QStringLiteral("COM1"), QDateTime::currentDateTime(), Clock::now());
        log.opened(QStringLiteral("\\\\.\\COM1"), PortSettings{});
        log.sent({std::uint8_t(wire.size()), std::uint8_t(wire.size()), ByteRole::LineCount, 0},
                 Clock::now());
        for (std::size_t i = 0; i < wire.size(); ++i) {
            const auto line = std::int16_t(i + 1);
            const auto length = std::uint8_t(wire[i].size());
            log.sent({length, length, ByteRole::LineLength, line}, Clock::now());
            for (const char c : wire[i])
                log.sent({std::uint8_t(c), std::uint8_t(c), ByteRole::Character, line},
                         Clock::now());
            log.replied(line, 0x06, Clock::now());
        }
        log.sent({printing::EndMark, printing::EndMark, ByteRole::EndMark, 0}, Clock::now());
        log.finished(printing::PrintOutcome::Printed, QString(), Clock::now());
        best = std::min(best, seconds(Clock::now() - start));
    }
    return best;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("print-bench"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints a full receipt to the simulated register, paced at 19200 bit/s and unpaced.\n"
        "The last line reads: wire_ratio=R overhead_pct=P cpu_pct=C (medians) log_pct=L (the\n"
        "transfer log's own time, best of 20).\n"
        "With --device PATH (more than one to compare them): the receipt printed to that port\n"
        "as the program prints it, timed, with the outcome and the status bar's text."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("paced-runs"), QStringLiteral("Paced prints (default 3)."),
         QStringLiteral("N"), QStringLiteral("3")},
        {QStringLiteral("unpaced-runs"), QStringLiteral("Unpaced prints (default 5)."),
         QStringLiteral("N"), QStringLiteral("5")},
        {QStringLiteral("device"),
         QStringLiteral("Print to this port instead of the simulated register; repeat it to "
                        "compare ports."),
         QStringLiteral("PATH")},
        {QStringLiteral("runs"), QStringLiteral("With --device: prints to each (default 3)."),
         QStringLiteral("N"), QStringLiteral("3")},
        {QStringLiteral("lines"),
         QStringLiteral("With --device: lines of the receipt, 1 to 254 (default 254)."),
         QStringLiteral("N"), QStringLiteral("254")},
        {QStringLiteral("log"),
         QStringLiteral("With --device: write the transfer log of every print to FILE."),
         QStringLiteral("FILE")},
    });
    parser.process(app);
    if (parser.isSet(QStringLiteral("device"))) {
        bool runsOk = false, linesOk = false;
        const int runs = parser.value(QStringLiteral("runs")).toInt(&runsOk);
        const int lineCount = parser.value(QStringLiteral("lines")).toInt(&linesOk);
        if (!runsOk || !linesOk || runs < 1 || lineCount < 1 || lineCount > Lines) {
            complain(QStringLiteral("print-bench: --runs must be 1 or more, --lines 1 to 254"));
            return 2;
        }
        return printToDevices(parser.values(QStringLiteral("device")), runs, lineCount,
                              parser.value(QStringLiteral("log")));
    }
    bool pacedOk = false, unpacedOk = false;
    const int pacedRuns = parser.value(QStringLiteral("paced-runs")).toInt(&pacedOk);
    const int unpacedRuns = parser.value(QStringLiteral("unpaced-runs")).toInt(&unpacedOk);
    if (!pacedOk || !unpacedOk || pacedRuns < 1 || unpacedRuns < 1) {
        complain(QStringLiteral("print-bench: the number of runs must be 1 or more"));
        return 2;
    }

    const QByteArrayList lines = bench::specimenLines();
    const std::vector<QByteArray> expected = bench::onWire(lines);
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

    const std::optional<OpenClose> opening = openAndClose(25, std::chrono::milliseconds(100));
    if (!opening)
        return 1;
    say(QStringLiteral("open + close: median %1 ms, best %2 ms (25 times, 100 ms apart)")
            .arg(num(median(opening->openClose), 3), num(best(opening->openClose), 3)));
    if (!opening->holderCheck.empty()) {
        say(QStringLiteral("  of which the check for other programs at the port: median %1 ms, "
                           "best %2 ms")
                .arg(num(median(opening->holderCheck), 3), num(best(opening->holderCheck), 3)));
    }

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
            const std::optional<double> wall = bench::bareExchange(expected, writeLines);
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

    const double logPct = 100 * logSeconds(expected, 20) / LineSeconds;
    say(QStringLiteral("transfer log: %1 % of line time for a full receipt").arg(num(logPct, 4)));

    const double ratio = median(ratios), overhead = median(overheadPcts), cpu = median(cpuPcts);
    say(QStringLiteral("wire ratio: median %1, best %2 (target ≤ 1.02)")
            .arg(num(ratio, 4), num(best(ratios), 4)));
    say(QStringLiteral("overhead:   median %1 %, best %2 % (target ≤ 1 %)")
            .arg(num(overhead, 2), num(best(overheadPcts), 2)));
    say(QStringLiteral("CPU:        median %1 %, best %2 % (target ≤ 5 %)")
            .arg(num(cpu, 2), num(best(cpuPcts), 2)));
    say(QStringLiteral("wire_ratio=%1 overhead_pct=%2 cpu_pct=%3 log_pct=%4")
            .arg(num(ratio, 4), num(overhead, 3), num(cpu, 3), num(logPct, 4)));
    return 0;
}
