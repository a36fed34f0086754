// The line on Linux: what a pseudo-terminal tells of itself and refuses, and the order of the
// system calls at the end of a print (strace).
#include "CommPortDriver.h"
#include "PrintCommand.h"
#include "Recording.h"
#include "SimPeer.h"
#include "TransferLog.h"
#include "TransferLogText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using printing::PrintOutcome;

class TestLineLinux : public QObject
{
    Q_OBJECT

private slots:
    void pseudoTerminal();
    void drainedBeforeTheOldSettings();
};

// A pseudo-terminal has no driver to tell, no modem lines and no low-latency setting: the
// print goes on without them and the log says so.
void TestLineLinux::pseudoTerminal()
{
    SimPeer sim;
    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY2(port.open(), qUtf8Printable(port.lastOpenError()));
    const PortDescription &line = port.description();
    QVERIFY(line.pseudoTerminal);
    QVERIFY(!line.usb);
    QCOMPARE(line.lowLatency, PortDescription::LowLatency::Refused);
    QCOMPARE(line.modemLines, PortDescription::ModemLines::None);
    port.close();

    ListLines specimen = ListLines::fromText({QStringLiteral("ИТОГ")});
    RecordingReporter reporter;
    printing::TransferLog log;
    QCOMPARE(printing::printReceipt(port, sim.devicePath(), specimen, reporter, &log),
             PrintOutcome::Printed);
    const QString details = printing::transferlog::details(log.print(0)).join('\n');
    for (const QString &part :
         {QStringLiteral("Система: "), QStringLiteral("Устройство: псевдотерминал"),
          QStringLiteral("Режим малой задержки (low_latency): драйвер порта его не поддерживает"),
          QStringLiteral("DTR и RTS: у устройства нет этих линий")})
        QVERIFY2(details.contains(part), qUtf8Printable(details + "\n/ " + part));
}

// After the end mark the port drains its output (tcdrain: TCSBRK) before the close puts the old
// termios back (TCSETS); the bytes still queued would otherwise leave at the old settings.
void TestLineLinux::drainedBeforeTheOldSettings()
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("strace is not installed");
    SimPeer sim;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString trace = dir.filePath(QStringLiteral("trace"));
    QProcess run;
    // LeakSanitizer cannot run under a tracer; the sanitizer build is watched for leaks elsewhere.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=0"));
    run.setProcessEnvironment(environment);
    run.start(strace, {QStringLiteral("-qq"), QStringLiteral("-e"),
                       QStringLiteral("trace=write,ioctl,close"), QStringLiteral("-o"), trace,
                       QStringLiteral(SEND_RECEIPT), sim.devicePath()});
    QVERIFY(run.waitForFinished(60'000));
    QFile file(trace);
    if (run.exitCode() != 0 && (!file.exists() || file.size() == 0))
        QSKIP(qUtf8Printable(QStringLiteral("strace cannot trace here: ") +
                             QString::fromLocal8Bit(run.readAllStandardError())));
    QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
    QVERIFY(sim.waitForReceipts(1));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList calls = QString::fromLocal8Bit(file.readAll()).split('\n');
    // The end mark, by the descriptor it went through.
    static const QRegularExpression endMark(QStringLiteral("^write\\((\\d+), \"\\\\377\", 1\\)"));
    int at = -1;
    QString fd;
    for (int i = 0; i < calls.size(); ++i) {
        const QRegularExpressionMatch m = endMark.match(calls[i]);
        if (m.hasMatch()) {
            at = i;
            fd = m.captured(1);
        }
    }
    QVERIFY2(at >= 0, qUtf8Printable(calls.join('\n')));
    const auto first = [&](const QString &what) {
        for (int i = at + 1; i < calls.size(); ++i) {
            if (calls[i].startsWith(QStringLiteral("ioctl(%1, ").arg(fd)) &&
                calls[i].contains(what))
                return i;
            if (what == QLatin1String("close") &&
                calls[i].startsWith(QStringLiteral("close(%1)").arg(fd)))
                return i;
        }
        return -1;
    };
    const int drained = first(QStringLiteral("TCSBRK"));
    const int restored = first(QStringLiteral("TCSETS"));
    const int closed = first(QStringLiteral("close"));
    const QString after = calls.mid(at).join('\n');
    QVERIFY2(drained > at, qUtf8Printable(after));
    QVERIFY2(restored > drained, qUtf8Printable(after));
    QVERIFY2(closed > restored, qUtf8Printable(after));
}

QTEST_GUILESS_MAIN(TestLineLinux)
#include "test_line_linux.moc"
