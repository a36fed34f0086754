// The line under the print: a far end that hangs up is seen at once, with its reason in the
// log; the log's head describes the program, the system and the port's device. What only one
// system has is in test_line_linux.cpp and test_line_win.cpp.
#include "CommPortDriver.h"
#include "Messages.h"
#include "PrintCommand.h"
#include "Recording.h"
#include "SimPeer.h"
#include "TransferLog.h"
#include "TransferLogText.h"
#include "TransferTexts.h"

#include <QSysInfo>
#include <QTest>

using printing::PrintOutcome;
using printing::PrintRecord;
using printing::TransferLog;

class TestLine : public QObject
{
    Q_OBJECT

private slots:
    void farEndHangsUp_data();
    void farEndHangsUp();
    void farEndHangsUpOnceItHasAll();
    void headDescribesTheLine();
};

void TestLine::farEndHangsUp_data()
{
    QTest::addColumn<qint64>("hangUpAfter");
    QTest::addColumn<bool>("awaitingAnswer");
    // Bytes 1..20 are the count and line 1 of 18 characters: the register goes as line 1 has
    // come, instead of answering it.
    QTest::newRow("while an answer is awaited") << qint64(20) << true;
    QTest::newRow("while bytes go out") << qint64(25) << false;
}

// The print ends with the transfer's failure and the true reason, without waiting out the
// answer's timeout in a loop of calls that return at once.
void TestLine::farEndHangsUp()
{
    QFETCH(qint64, hangUpAfter);
    QFETCH(bool, awaitingAnswer);
    SimPeer sim({.hangUpAfter = hangUpAfter});
    TCommPortDriver port;
    ListLines specimen = ListLines::repeated(254, QByteArray(18, 'W'));
    RecordingReporter reporter;
    TransferLog log;
    QCOMPARE(printing::printReceipt(port, sim.devicePath(), specimen, reporter, &log),
             PrintOutcome::TransferFailed);
    QVERIFY(sim.waitForHangUp());
    QCOMPARE(reporter.message, QStringLiteral("Ошибка передачи чека в СОМ порт."));
    QVERIFY(!port.isOpen());

    const PrintRecord &print = log.print(0);
    const QString details = printing::transferlog::details(print).join(QLatin1Char('\n'));
    const QString reason = print.notTaken ? print.notTakenReason : print.readFailure;
    QCOMPARE(reason, serial::text::hungUp());
    QVERIFY2(details.contains(reason), qUtf8Printable(details));
    QVERIFY2(!details.contains(QStringLiteral("за 500 мс")), qUtf8Printable(details));
    if (awaitingAnswer) {
        QCOMPARE(print.readFailedLine, 1);
        QVERIFY2(details.contains(QStringLiteral("Ответ на строку 1 не прочитан: ") + reason),
                 qUtf8Printable(details));
    }
    // An answer's wait looks for Escape every 40 ms: at most a dozen waits in 500 ms. A wait
    // that returns at once on the hung-up line and is tried again made hundreds.
    QVERIFY2(port.systemWaits() <= 16, qUtf8Printable(QString::number(port.systemWaits())));
}

// A far end that hangs up as soon as it has the end mark (the simulated register with --count
// does) got the whole receipt: the drain that finds the line gone then is no failure.
void TestLine::farEndHangsUpOnceItHasAll()
{
    {
        // The count, one empty line, the end mark: the register goes as the end mark comes.
        SimPeer sim({.hangUpAfter = 3});
        TCommPortDriver port;
        port.setPortName(sim.devicePath());
        QVERIFY(port.open());
        for (const std::uint8_t byte : {0x01, 0x00, 0xFF})
            QVERIFY(port.sendByte(byte));
        QVERIFY(sim.waitForHangUp());
        QVERIFY2(port.drain(), qUtf8Printable(port.lastTransferError()));
        const QString doubt = port.drainDoubt();
        QVERIFY2(doubt.isEmpty() || doubt == serial::text::hungUp(), qUtf8Printable(doubt));
        port.close();
        QVERIFY(!port.isOpen());
    }
    // Through the print, whichever comes first, the hang-up or the drain.
    SimPeer sim({.hangUpAfter = 1 + 19});
    TCommPortDriver port;
    ListLines specimen = ListLines::repeated(1, QByteArray(17, 'W'));
    RecordingReporter reporter;
    TransferLog log;
    QCOMPARE(printing::printReceipt(port, sim.devicePath(), specimen, reporter, &log),
             PrintOutcome::Printed);
    QVERIFY(sim.waitForHangUp());
    const QString details = printing::transferlog::details(log.print(0)).join(QLatin1Char('\n'));
    QVERIFY2(!details.contains(QStringLiteral("не ушёл")), qUtf8Printable(details));
}

// The program, its build and the system at the head of a print, in the log's text and in the
// file that is mailed.
void TestLine::headDescribesTheLine()
{
    SimPeer sim;
    TCommPortDriver port;
    ListLines specimen = ListLines::fromText({QStringLiteral("ИТОГ")});
    RecordingReporter reporter;
    TransferLog log;
    QCOMPARE(printing::printReceipt(port, sim.devicePath(), specimen, reporter, &log),
             PrintOutcome::Printed);
    const QStringList details = printing::transferlog::details(log.print(0));
    QVERIFY2(details.value(0).startsWith(QStringLiteral("Программа: zeltis-print ")),
             qUtf8Printable(details.join('\n')));
    QVERIFY2(details.value(0).contains(QStringLiteral("Qt %1").arg(qVersion())),
             qUtf8Printable(details.value(0)));
    QVERIFY2(details.value(0).contains(QStringLiteral("%1-разрядная").arg(QSysInfo::WordSize)),
             qUtf8Printable(details.value(0)));
    QVERIFY2(details.value(1).startsWith(QStringLiteral("Система: ")) &&
                 details.value(1).contains(QSysInfo::kernelVersion()),
             qUtf8Printable(details.value(1)));
    QVERIFY2(details.filter(QStringLiteral("DTR и RTS: ")).size() == 1,
             qUtf8Printable(details.join('\n')));
    // The file begins with the newest print, and so with its head.
    const QString file = QString::fromUtf8(log.fileBytes().mid(3));
    const QStringList fileLines = file.split(QStringLiteral("\r\n"));
    QVERIFY(fileLines.value(0).startsWith(QStringLiteral("=== ")));
    QCOMPARE(fileLines.value(1), details.value(0));
    QCOMPARE(fileLines.value(2), details.value(1));
}

QTEST_GUILESS_MAIN(TestLine)
#include "test_line.moc"
