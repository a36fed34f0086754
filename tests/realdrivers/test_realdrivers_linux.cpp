// The program on the kernel's own serial drivers: a QEMU guest of this machine's kernel drives
// a 16550 UART (ttyS1, the 8250 driver) and an FTDI adapter on xHCI (ttyUSB0, ftdi_sio), and the
// simulated register at the host's end of each takes the bytes. Each case prints through the
// real window (offscreen, in the guest) and through print-bench --device, and is judged by the
// bytes the register got, the outcome, the status bar and the transfer log. QEMU does not pace
// the line, so nothing here is about time.
#include "BenchReceipt.h"
#include "RigGuest.h"
#include "SimPeer.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

enum class Case {
    Printed,        // a register that answers: the receipt whole
    Silent,         // a register that never answers
    HangUp,         // the register's end of the line cut after the first line
    PulledSending,  // the adapter pulled out while the bytes go out
    PulledAwaiting, // the adapter pulled out while an answer is awaited
};

// The line after which the adapter is pulled out.
constexpr int PullLine = 100;
// The short receipt of the cases that wait for answers that do not come.
constexpr int ShortLines = 3;

// Count, each line's length and characters, end mark: the register's stream.
QByteArray stream(int lines)
{
    QByteArray out(1, char(lines));
    for (const QByteArray &line : bench::onWire(bench::specimenLines().mid(0, lines)))
        out += char(line.size()) + line;
    return out + char(0xFF);
}

// The stream's bytes up to the end of this line.
qsizetype throughLine(int line)
{
    return 1 + line * (1 + bench::Columns);
}

// What the guest's programs said: "key=value" lines; print-bench's "print:" line holds its
// keys in one line, the status last.
QString said(const QString &output, const QString &key)
{
    const QRegularExpression pattern(QStringLiteral("(?:^|\\s)%1=(%2)")
                                         .arg(key, key == QLatin1String("status") ? ".*$" : "\\S*"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(output);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The newest kernel in /boot with its modules, or empty.
QString findKernel(QString *version)
{
    QStringList images = QDir(QStringLiteral("/boot"))
                             .entryList({QStringLiteral("vmlinuz-*")}, QDir::Files, QDir::Name);
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(images.begin(), images.end(), collator);
    for (auto it = images.crbegin(); it != images.crend(); ++it) {
        const QString v = it->mid(int(qstrlen("vmlinuz-")));
        if (QFileInfo::exists(QStringLiteral("/lib/modules/%1/modules.dep").arg(v))) {
            *version = v;
            return QStringLiteral("/boot/") + *it;
        }
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Case)

class TestRealDrivers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void print_data();
    void print();
    void drainBeforeRestore_data();
    void drainBeforeRestore();
    void latencyTimerDuringPrint();
    void compareAdapters();

private:
    // A fresh register at the far end of the device; the old one is read until it is let go.
    SimPeer *wire(const QString &device, registersim::Options options, QString *why);
    QString command(const QString &driver, const QString &device, int lines, const QString &id);

    QTemporaryDir m_dir;
    std::unique_ptr<RigGuest> m_guest;
    std::unique_ptr<SimPeer> m_serialFar;
    std::unique_ptr<SimPeer> m_usbFar;
    QString m_serialDriver, m_usbDriver; // the kernel's names of the drivers
};

void TestRealDrivers::initTestCase()
{
    const bool required = qEnvironmentVariableIntValue("ZELTIS_REQUIRE_QEMU") == 1;
    const auto missing = [required](const QString &what) {
        const QByteArray message = what.toUtf8();
        if (required)
            QFAIL(message.constData());
        QSKIP(message.constData());
    };
    RigGuest::Paths paths;
    paths.qemu = QStandardPaths::findExecutable(QStringLiteral("qemu-system-x86_64"));
    if (paths.qemu.isEmpty())
        return missing(QStringLiteral("qemu-system-x86_64 is not installed (qemu-system-x86)"));
    QString version;
    const QString image = findKernel(&version);
    if (image.isEmpty())
        return missing(QStringLiteral("no kernel with its modules in /boot (linux-image-amd64)"));
    // Debian keeps the kernel's image readable by root alone.
    if (!QFileInfo(image).isReadable())
        return missing(QStringLiteral("%1 is not readable: the rig runs as root").arg(image));
    for (const char *tool : {"busybox", "timeout", "xz", "strace"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return missing(QStringLiteral("%1 is not installed").arg(QLatin1String(tool)));
    }
    QVERIFY(m_dir.isValid());
    // The guest's console, the logs, the traces, for a look afterwards.
    if (qEnvironmentVariableIntValue("ZELTIS_RIG_KEEP") == 1) {
        m_dir.setAutoRemove(false);
        qInfo().noquote() << "the rig's files are kept in" << m_dir.path();
    }

    const QString guestDir = m_dir.filePath(QStringLiteral("guest"));
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral(ZELTIS_RIG_SOURCE_DIR "/make-guest"),
               {image, QStringLiteral("/lib/modules/") + version, guestDir});
    QVERIFY(make.waitForFinished(120000));
    QVERIFY2(make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0,
             make.readAll().constData());

    m_serialFar = std::make_unique<SimPeer>();
    m_usbFar = std::make_unique<SimPeer>();
    paths.kernel = guestDir + QStringLiteral("/vmlinux");
    paths.initramfs = guestDir + QStringLiteral("/initramfs.cpio");
    paths.workDir = m_dir.path();
    paths.resultsDir = m_dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(paths.resultsDir));
    paths.serialPty = m_serialFar->devicePath();
    paths.usbPty = m_usbFar->devicePath();
    // The whole stage, with room: a guest that hangs is killed, not waited for.
    paths.timeoutSeconds = 280;
    m_guest = std::make_unique<RigGuest>();
    QString why;
    QVERIFY2(m_guest->boot(paths, &why), qUtf8Printable(why));

    QCOMPARE(m_guest->run(QStringLiteral("drivers"),
                          QStringLiteral("for d in ttyS1 ttyUSB0; do "
                                         "echo $d=$(basename $(readlink "
                                         "/sys/class/tty/$d/device/driver)); done")),
             0);
    const QString drivers = m_guest->output(QStringLiteral("drivers"));
    m_serialDriver = said(drivers, QStringLiteral("ttyS1"));
    m_usbDriver = said(drivers, QStringLiteral("ttyUSB0"));
    QVERIFY2(!m_serialDriver.isEmpty() && !m_usbDriver.isEmpty(), qUtf8Printable(drivers));
    QCOMPARE(m_usbDriver, QStringLiteral("ftdi_sio"));
}

void TestRealDrivers::cleanupTestCase()
{
    if (m_guest)
        m_guest->powerOff();
    m_guest.reset();
}

SimPeer *TestRealDrivers::wire(const QString &device, registersim::Options options, QString *why)
{
    auto far = std::make_unique<SimPeer>(options);
    const bool usb = device == QLatin1String("ttyUSB0");
    if (usb ? !m_guest->replugUsb(far->devicePath(), why)
            : !m_guest->rewireSerial(far->devicePath(), why))
        return nullptr;
    (usb ? m_usbFar : m_serialFar) = std::move(far);
    return (usb ? m_usbFar : m_serialFar).get();
}

QString TestRealDrivers::command(const QString &driver, const QString &device, int lines,
                                 const QString &id)
{
    if (driver == QLatin1String("window"))
        return QStringLiteral(ZELTIS_RIG_WINDOW " /dev/%1 %2 /run/out/%3.log")
            .arg(device)
            .arg(lines)
            .arg(id);
    return QStringLiteral(ZELTIS_PRINT_BENCH " --device /dev/%1 --runs 1 --lines %2 "
                                             "--log /run/out/%3.log")
        .arg(device)
        .arg(lines)
        .arg(id);
}

void TestRealDrivers::print_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<Case>("kind");
    for (const char *device : {"ttyS1", "ttyUSB0"}) {
        for (const char *driver : {"window", "bench"}) {
            const auto row = [&](const char *name, Case kind) {
                QTest::addRow("%s-%s-%s", device, driver, name)
                    << QString::fromLatin1(device) << QString::fromLatin1(driver) << kind;
            };
            row("printed", Case::Printed);
            row("silent", Case::Silent);
            row("hang-up", Case::HangUp);
            if (qstrcmp(device, "ttyUSB0") == 0) {
                row("pulled-sending", Case::PulledSending);
                row("pulled-awaiting", Case::PulledAwaiting);
            }
        }
    }
}

void TestRealDrivers::print()
{
    QFETCH(QString, device);
    QFETCH(QString, driver);
    QFETCH(Case, kind);
    const bool usb = device == QLatin1String("ttyUSB0");

    registersim::Options options;
    options.noReply = kind == Case::Silent;
    if (kind == Case::HangUp)
        options.hangUpAfter = throughLine(1);
    // Sending: the lines up to the pull are answered; awaiting: the last of them is not. The
    // register says nothing after that: QEMU 7.2 crashes when bytes come to a USB serial
    // device that it is taking out (usb_wakeup on a device without its bus).
    if (kind == Case::PulledSending)
        options.answeredLines = PullLine;
    else if (kind == Case::PulledAwaiting)
        options.answeredLines = PullLine - 1;
    QString why;
    SimPeer *far = wire(device, options, &why);
    QVERIFY2(far, qUtf8Printable(why));
    const int lines = kind == Case::Silent || kind == Case::HangUp ? ShortLines : bench::Lines;
    const QByteArray expected = stream(lines);
    const QString id = QString::fromLatin1(QTest::currentDataTag());

    QVERIFY(m_guest->start(id, command(driver, device, lines, id)));
    if (kind == Case::PulledSending || kind == Case::PulledAwaiting) {
        // Sending: a byte of the next line is in; awaiting: the line is in, its answer held.
        const qsizetype in = throughLine(PullLine) + (kind == Case::PulledSending ? 1 : 0);
        QVERIFY2(far->waitForBytes(in, 60000), qUtf8Printable(m_guest->output(id)));
        QVERIFY2(m_guest->pullUsb(&why), qUtf8Printable(why));
    }
    const int status = m_guest->wait();
    const QString output = m_guest->output(id);
    const QString log = readText(m_dir.filePath(QStringLiteral("out/%1.log").arg(id)));

    QString outcome, text;
    switch (kind) {
    case Case::Printed:
        outcome = QStringLiteral("printed");
        text = QStringLiteral("Чек направлен на печать.");
        break;
    case Case::Silent:
    case Case::HangUp:
        // The UART and the adapter cannot tell a cut line from a silent register.
        outcome = QStringLiteral("printed-without-reply");
        text = QStringLiteral("Чек направлен на печать, но ККМ не ответила.");
        break;
    case Case::PulledSending:
    case Case::PulledAwaiting:
        outcome = QStringLiteral("transfer-failed");
        text = QStringLiteral("Ошибка передачи чека в СОМ порт.");
        break;
    }
    const int exitStatus = driver == QLatin1String("bench") && kind != Case::Printed ? 1 : 0;
    QVERIFY2(status == exitStatus, qUtf8Printable(output));
    QCOMPARE(said(output, QStringLiteral("outcome")), outcome);
    QCOMPARE(said(output, QStringLiteral("status")), text);
    QVERIFY2(log.contains(QStringLiteral("Итог: «%1»").arg(text)), qUtf8Printable(log));
    // What the technician reads of it, into the test's output.
    QStringList told{QStringLiteral("status bar: ") + said(output, QStringLiteral("status"))};
    for (const QString &line : log.split(u'\n')) {
        if (line.contains(QStringLiteral("не принят")) ||
            line.contains(QStringLiteral("не прочитан")) || line.startsWith(QStringLiteral("Итог")))
            told << QStringLiteral("log: ") + line;
    }
    qInfo().noquote() << told.join(u'\n');

    // The log's head line: the answers in time, and the lines that got none (said only
    // where there are any).
    const auto count = [&log](const QString &what) {
        const QRegularExpressionMatch match =
            QRegularExpression(what + QStringLiteral(": (\\d+)")).match(log);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    QVERIFY2(log.contains(QStringLiteral("в срок: ")), qUtf8Printable(log));
    const int inTime = count(QStringLiteral("в срок"));
    const int unanswered = count(QStringLiteral("без ответа"));
    switch (kind) {
    case Case::Printed:
        QCOMPARE(inTime, bench::Lines);
        QCOMPARE(unanswered, 0);
        break;
    case Case::Silent:
        QCOMPARE(inTime, 0);
        QCOMPARE(unanswered, ShortLines);
        break;
    case Case::HangUp: // the lines after the cut; the first one's answer may have gone before it
        QVERIFY(unanswered >= ShortLines - 1);
        break;
    case Case::PulledSending:
    case Case::PulledAwaiting:
        break;
    }

    switch (kind) {
    case Case::Printed:
        QVERIFY2(far->waitForReceipts(1, 60000), qUtf8Printable(far->errors().join(u'\n')));
        QCOMPARE(far->bytes(), expected);
        QVERIFY(far->errors().isEmpty());
        break;
    case Case::Silent:
        // By the bytes: with no answers, a busy guest may leave a pause between two lines
        // that the register takes for a receipt broken off.
        QVERIFY(far->waitForBytes(expected.size(), 60000));
        QCOMPARE(far->bytes(), expected);
        break;
    case Case::HangUp:
        QVERIFY(far->waitForHangUp(60000));
        QCOMPARE(far->bytes(), expected.left(throughLine(1)));
        break;
    case Case::PulledSending: {
        // The bytes that went out before the plug came out, and no other.
        const QByteArray got = far->bytes();
        QVERIFY(got.size() > throughLine(PullLine));
        QVERIFY(expected.startsWith(got));
        QVERIFY2(log.contains(QStringLiteral("не принят портом")) ||
                     log.contains(QStringLiteral("не прочитан")),
                 qUtf8Printable(log));
        break;
    }
    case Case::PulledAwaiting:
        QVERIFY(far->waitForBytes(throughLine(PullLine), 60000));
        QCOMPARE(far->bytes(), expected.left(throughLine(PullLine)));
        // The wait for the answer ends with the device's own reason, at once, not at the next
        // byte after the read timeout.
        QVERIFY2(log.contains(QStringLiteral("Ответ на строку %1 не прочитан").arg(PullLine)),
                 qUtf8Printable(log));
        break;
    }
    if (kind == Case::PulledSending || kind == Case::PulledAwaiting) {
        // The true reason, and never a byte "not taken within 500 ms" that was not held so long.
        QVERIFY2(log.contains(QStringLiteral("устройство порта отключено")), qUtf8Printable(log));
        QVERIFY2(!log.contains(QStringLiteral("за 500 мс")), qUtf8Printable(log));
    }

    if (kind == Case::Printed) {
        // The log names the line: the kernel's driver of the port, and the adapter's maker's
        // and product's numbers (QEMU's FT232).
        QVERIFY2(log.contains(usb ? m_usbDriver : m_serialDriver), qUtf8Printable(log));
        if (usb)
            QVERIFY2(log.contains(QStringLiteral("VID:PID 0403:6001")), qUtf8Printable(log));
    }
}

void TestRealDrivers::drainBeforeRestore_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("ttyS1") << QStringLiteral("ttyS1");
    QTest::newRow("ttyUSB0") << QStringLiteral("ttyUSB0");
}

// The end mark leaves at the print's own settings: the output is drained before close puts
// the port's old settings back. The order of the calls, from strace in the guest.
void TestRealDrivers::drainBeforeRestore()
{
    QFETCH(QString, device);
    QString why;
    SimPeer *far = wire(device, {}, &why);
    QVERIFY2(far, qUtf8Printable(why));
    const QString id = QStringLiteral("strace-") + device;
    QCOMPARE(m_guest->run(id, QStringLiteral("strace -f -qq -o /run/out/%1.trace "
                                             "-e trace=openat,write,ioctl,close " ZELTIS_PRINT_BENCH
                                             " --device /dev/%2 --runs 1 --lines %3")
                                  .arg(id, device)
                                  .arg(ShortLines)),
             0);
    // By the bytes: strace on a busy guest may pause the print for longer than the register
    // waits before it takes a receipt for broken off.
    QVERIFY(far->waitForBytes(stream(ShortLines).size(), 60000));
    QCOMPARE(far->bytes(), stream(ShortLines));

    const QStringList trace =
        readText(m_dir.filePath(QStringLiteral("out/%1.trace").arg(id))).split(u'\n');
    // The port's descriptor, then its calls from the end mark to its close.
    const QRegularExpression opened(
        QStringLiteral("openat\\(AT_FDCWD, \"/dev/%1\".*= (\\d+)$").arg(device));
    QString fd;
    QStringList calls;
    for (const QString &line : trace) {
        const QRegularExpressionMatch match = opened.match(line);
        if (match.hasMatch()) { // the last open is the print's
            fd = match.captured(1);
            calls.clear();
        } else if (!fd.isEmpty() && (line.contains(QStringLiteral("(%1,").arg(fd)) ||
                                     line.contains(QStringLiteral("close(%1)").arg(fd)))) {
            calls << line.mid(line.indexOf(QLatin1Char(' '))).trimmed(); // without the thread
        }
    }
    qsizetype end = -1, restore = -1, closed = -1, drain = -1;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QString &call = calls[i];
        if (call.startsWith(QStringLiteral("write(%1, \"\\377\", 1)").arg(fd)))
            end = i;
        else if (end >= 0 && drain < 0 &&
                 (call.contains(QStringLiteral("TCSBRK, 1")) || call.contains(u"TCSETSW")))
            drain = i;
        else if (end >= 0 && restore < 0 && call.contains(u"TCSETS"))
            restore = i;
        else if (end >= 0 && call.startsWith(QStringLiteral("close(%1)").arg(fd))) {
            closed = i;
            break;
        }
    }
    qInfo().noquote() << QStringLiteral("the port's calls from the end mark on:\n") +
                             calls.mid(qMax<qsizetype>(end, 0)).join(u'\n');
    QVERIFY2(end >= 0 && closed > end, qUtf8Printable(calls.join(u'\n')));
    QVERIFY2(drain > end && (restore < 0 || drain < restore) && drain < closed,
             qUtf8Printable(calls.mid(end).join(u'\n')));
}

// The FTDI adapter in low-latency mode while the port is open, and as it was after: the
// latency timer as ftdi_sio shows it, read once the first byte is at the register, with the
// print held still (SIGSTOP) while it has the port.
void TestRealDrivers::latencyTimerDuringPrint()
{
    registersim::Options silent;
    silent.noReply = true; // each line keeps the port open for its wait, whatever the pace
    QString why;
    SimPeer *far = wire(QStringLiteral("ttyUSB0"), silent, &why);
    QVERIFY2(far, qUtf8Printable(why));
    const QString timer = QStringLiteral("/sys/bus/usb-serial/devices/ttyUSB0/latency_timer");
    QCOMPARE(m_guest->run(QStringLiteral("latency-start"),
                          QStringLiteral("echo before=$(cat %1); " ZELTIS_PRINT_BENCH
                                         " --device /dev/ttyUSB0 --runs 1 --lines %2 "
                                         ">/run/out/latency-print.out 2>&1 & "
                                         "echo $! >/run/rig/latency.pid")
                              .arg(timer)
                              .arg(ShortLines * 2)),
             0);
    QVERIFY(far->waitForBytes(1, 60000));
    QCOMPARE(m_guest->run(QStringLiteral("latency-during"),
                          QStringLiteral("p=$(cat /run/rig/latency.pid); kill -STOP $p; "
                                         "if ls -l /proc/$p/fd | grep -q ttyUSB0; "
                                         "then echo during=$(cat %1); else echo during=missed; "
                                         "fi; kill -CONT $p")
                              .arg(timer)),
             0);
    QCOMPARE(m_guest->run(QStringLiteral("latency-after"),
                          QStringLiteral("p=$(cat /run/rig/latency.pid); "
                                         "while kill -0 $p 2>/dev/null; do sleep 0.05; done; "
                                         "echo after=$(cat %1)")
                              .arg(timer)),
             0);
    const QString before =
        said(m_guest->output(QStringLiteral("latency-start")), QStringLiteral("before"));
    const QString during =
        said(m_guest->output(QStringLiteral("latency-during")), QStringLiteral("during"));
    const QString after =
        said(m_guest->output(QStringLiteral("latency-after")), QStringLiteral("after"));
    qInfo().noquote() << QStringLiteral("latency_timer: before %1, during %2, after %3")
                             .arg(before, during, after);
    QVERIFY2(during != QLatin1String("missed"), "the print had closed the port already");
    // By the bytes: the print held still is a pause that the register takes for a receipt
    // broken off.
    QVERIFY(far->waitForBytes(stream(ShortLines * 2).size(), 60000));
    QCOMPARE(far->bytes(), stream(ShortLines * 2));
    QCOMPARE(during, QStringLiteral("1"));
    QCOMPARE(after, before);
}

// The technician's comparison: print-bench --device given both ports, one command. Its figures
// go to the test's output; they are QEMU's, whose line has no pace of its own, unless the
// register paces it (ZELTIS_RIG_BENCH_BAUD=19200). ZELTIS_RIG_BENCH_RUNS sets the prints a port.
void TestRealDrivers::compareAdapters()
{
    const int runs = qEnvironmentVariableIsSet("ZELTIS_RIG_BENCH_RUNS")
                         ? qEnvironmentVariableIntValue("ZELTIS_RIG_BENCH_RUNS")
                         : 2;
    QVERIFY(runs >= 1);
    registersim::Options options;
    options.baud = qEnvironmentVariableIntValue("ZELTIS_RIG_BENCH_BAUD");
    QString why;
    SimPeer *serial = wire(QStringLiteral("ttyS1"), options, &why);
    QVERIFY2(serial, qUtf8Printable(why));
    SimPeer *usb = wire(QStringLiteral("ttyUSB0"), options, &why);
    QVERIFY2(usb, qUtf8Printable(why));
    const int status = m_guest->run(
        QStringLiteral("compare"),
        QStringLiteral(ZELTIS_PRINT_BENCH " --device /dev/ttyS1 --device /dev/ttyUSB0 --runs %1")
            .arg(runs));
    const QString output = m_guest->output(QStringLiteral("compare"));
    qInfo().noquote() << output.trimmed();
    QVERIFY2(status == 0, qUtf8Printable(output));
    QCOMPARE(output.count(QStringLiteral(" outcome=printed ")), 2 * runs);
    const std::vector<QByteArray> lines = bench::onWire(bench::specimenLines());
    for (SimPeer *far : {serial, usb}) {
        QVERIFY(far->waitForReceipts(runs, 60000));
        QCOMPARE(int(far->receipts().size()), runs);
        for (const registersim::Receipt &receipt : far->receipts()) {
            QCOMPARE(receipt.bytes, qsizetype(bench::BytesOut));
            QVERIFY(receipt.lines == lines);
        }
        QVERIFY(far->errors().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestRealDrivers)
#include "test_realdrivers_linux.moc"
