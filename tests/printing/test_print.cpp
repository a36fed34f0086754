// The print command end to end: the real serial layer, a pseudo-terminal, and the simulated
// register reading the stream at the far end.
#include "CommPortDriver.h"
#include "Fixtures.h"
#include "Messages.h"
#include "PrintCommand.h"
#include "Recording.h"
#include "SimPeer.h"

#include <QTest>

using printing::PrintOutcome;

namespace {

// Shares its name with a test slot, so inside the class it has to be written ::initialSpecimen;
// the bare name would find the slot.
const QStringList initialSpecimen = fixtures::initialSpecimenLines();

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the expected
// streams only group bytes: "02 FF1F" is three bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for its
// namesake. Each test makes its own simulated register and port, so no bytes or open ports carry
// over.
class TestPrint : public QObject
{
    Q_OBJECT

private slots:
    void oneLine_data();
    void oneLine();
    void initialSpecimen();
    void emptySpecimen();
    void lineLimit();
    void tooManyLines();
    void portDoesNotOpen_data();
    void portDoesNotOpen();
    void portHeldByAnotherOpener();
    void registerDoesNotAnswer();
    void lateAnswerWithinTimeout();
    void lineWorkWhileOnTheWire();
    void farEndHangsUp();
    void portChangesBetweenCommands();
};

void TestPrint::oneLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("record"); // the length byte and the characters
    // Cyrillic capitals travel as their Windows-1251 code less C0: И is C8 and goes as 08. The
    // length is 4 letters + 9 spaces + 5 characters = 18, or 12 in hex.
    QTest::newRow("ИТОГ line, 18 characters")
        << "ИТОГ         =1.11" << hex("12 08120E03 202020202020202020 3D312E3131");
    // The cut takes the two trailing spaces, so the record ends with the digit 6 (36).
    QTest::newRow("ККМ line, 20 characters cut to 18")
        << "ККМ С [\\  00123456  " << hex("12 0A0A0C 20 11 20 5B5C 2020 303031323334 3536");
    QTest::newRow("empty line") << "" << hex("00");
    // Here the cut loses a visible character: S (53) is not sent, and the length byte says 18, not
    // 19.
    QTest::newRow("19 characters")
        << "ABCDEFGHIJKLMNOPQRS" << hex("12 4142434445464748494A4B4C4D4E4F505152");
    QTest::newRow("trailing spaces within 18 are sent") << "A  " << hex("03 412020");
    // FF is also the end mark. The length byte tells them apart: in 01 02 FF 1F FF the first FF is
    // one of the line's two characters, the last one ends the receipt.
    QTest::newRow("я travels as FF inside a line") << "яЯ" << hex("02 FF1F");
    QTest::newRow("Ё and ё unchanged") << "Ёё" << hex("02 A8B8");
    QTest::newRow("Latin, digits, brackets unchanged") << "Zz09[\\]" << hex("07 5A7A30395B5C5D");
}

void TestPrint::oneLine()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, record);
    SimPeer sim;
    TCommPortDriver port;
    ListLines lines = ListLines::fromText({line});
    RecordingReporter reporter;
    QCOMPARE(printing::printReceipt(port, sim.devicePath(), lines, reporter),
             PrintOutcome::Printed);
    // The far end reads at its own pace, so the bytes are compared only after it has a whole
    // receipt.
    QVERIFY(sim.waitForReceipts(1));
    // A receipt is the line count, the records and the end mark FF. "Ёё" goes as 01 02 A8 B8 FF.
    // Hex text makes a mismatch readable in the test's output.
    QCOMPARE(sim.bytes().toHex(' '), (hex("01") + record + hex("FF")).toHex(' '));
}

void TestPrint::initialSpecimen()
{
    SimPeer sim;
    TCommPortDriver port;
    ListLines lines = ListLines::fromText(::initialSpecimen);
    RecordingReporter reporter;
    const QString device = sim.devicePath();
    QCOMPARE(printing::printReceipt(port, device, lines, reporter), PrintOutcome::Printed);
    QVERIFY(sim.waitForReceipts(1));

    const QByteArray expected = fixtures::initialSpecimenStream();
    QCOMPARE(sim.bytes().toHex(' '), expected.toHex(' '));
    QCOMPARE(sim.receipts().front().lines.size(), size_t(11));
    QCOMPARE(lines.linesRead, 11);
    // Each entry is a panel's number and its new text, in the order shown: panel 0 has the port's
    // name, panel 1 the status.
    QCOMPARE(reporter.history,
             QStringList({"0:" + device, "1:СОМ подключен.", "1:Чек направлен на печать."}));
    QCOMPARE(reporter.lastProgress, std::make_pair(11, 11));
    QVERIFY(!port.isOpen());
    // Checked on the device itself, not just on the port object's own word that it is closed.
    QVERIFY(portIsFree(device));
}

void TestPrint::emptySpecimen()
{
    SimPeer sim;
    TCommPortDriver port;
    ListLines lines({});
    RecordingReporter reporter;
    QCOMPARE(printing::printReceipt(port, sim.devicePath(), lines, reporter),
             PrintOutcome::Printed);
    QVERIFY(sim.waitForReceipts(1));
    // With no lines the stream is still a complete receipt: count 0 and the end mark.
    QCOMPARE(sim.bytes(), hex("00FF"));
    QCOMPARE(reporter.panels[1], printing::text::sent());
    QVERIFY(!port.isOpen());
}

void TestPrint::lineLimit()
{
    SimPeer sim;
    TCommPortDriver port;
    QByteArrayList text;
    // Every line has its own text, "0" to "253", so the last one received shows that the lines
    // neither shifted nor went missing.
    for (int i = 0; i < 254; ++i)
        text << QByteArray::number(i);
    ListLines lines(text);
    RecordingReporter reporter;
    QCOMPARE(printing::printReceipt(port, sim.devicePath(), lines, reporter),
             PrintOutcome::Printed);
    QVERIFY(sim.waitForReceipts(1));
    // 254 is FE, one below the end mark's FF. The cast matters because QByteArray::at returns
    // char, which may be signed.
    QCOMPARE(sim.bytes().at(0), char(0xFE));
    const auto receipt = sim.receipts().front();
    QCOMPARE(receipt.lines.size(), size_t(254));
    QCOMPARE(receipt.lines.back(), QByteArray("253"));
    QVERIFY(reporter.dialogs.isEmpty());
}

void TestPrint::tooManyLines()
{
    SimPeer sim;
    TCommPortDriver port;
    // One line over the limit that lineLimit still prints.
    ListLines lines = ListLines::repeated(255, "x");
    RecordingReporter reporter;
    const QString device = sim.devicePath();
    bool openDuringDialog = false;
    QString statusDuringDialog;
    // The port is closed and the status replaced by the time printReceipt returns, so what held
    // during the dialog has to be captured from inside it.
    reporter.onDialog = [&] {
        openDuringDialog = port.isOpen();
        statusDuringDialog = reporter.panels[1];
    };

    QCOMPARE(printing::printReceipt(port, device, lines, reporter), PrintOutcome::TooManyLines);
    QCOMPARE(reporter.dialogs, QStringList{"В чеке должно быть не более 254 строки !"});
    QVERIFY(openDuringDialog);
    QVERIFY(!port.isOpen());
    QVERIFY(portIsFree(device));
    // The refusal comes from the count alone, before any line is read.
    QCOMPARE(lines.linesRead, 0);
    QCOMPARE(reporter.panels[0], device);
    QCOMPARE(statusDuringDialog, printing::text::connected());
    QCOMPARE(reporter.panels[1], QStringLiteral("Чек не отправлен: в нём больше 254 строк."));
    // Nothing reached the line: an empty receipt sent now is all the register sees.
    QVERIFY(portIsFree(device));
    TCommPortDriver probe;
    probe.setPortName(device);
    QVERIFY(probe.open());
    QVERIFY(probe.sendByte(0) && probe.sendByte(0xFF));
    QVERIFY(sim.waitForReceipts(1));
    // The register keeps all it receives, so a byte sent by the refused print would stand before
    // this 00 FF.
    QCOMPARE(sim.bytes(), hex("00FF"));
}

void TestPrint::portDoesNotOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("typed name of no port") << "/dev/zeltis-nothing-here";
    QTest::newRow("COM port that this machine lacks") << "COM200";
    QTest::newRow("empty field") << "";
}

void TestPrint::portDoesNotOpen()
{
    QFETCH(QString, name);
    TCommPortDriver port;
    ListLines lines = ListLines::fromText(::initialSpecimen);
    RecordingReporter reporter;
    QCOMPARE(printing::printReceipt(port, name, lines, reporter), PrintOutcome::PortNotOpen);
    // The name is shown even though the port did not open, the empty one included.
    QCOMPARE(reporter.panels[0], name);
    QCOMPARE(reporter.panels[1], printing::text::connectFailed());
    QCOMPARE(lines.linesRead, 0);
    QVERIFY(!port.isOpen());
    QVERIFY(port.lastOpenFailure().kind != OpenFailure::None);
}

void TestPrint::portHeldByAnotherOpener()
{
    if (runningUnderWine())
        QSKIP("Wine lets a second opener have a COM port; Windows' serial drivers refuse it");
    SimPeer sim;
    TCommPortDriver holder;
    holder.setPortName(sim.devicePath());
    QVERIFY(holder.open());
    TCommPortDriver port;
    ListLines lines = ListLines::fromText(::initialSpecimen);
    RecordingReporter reporter;
    QCOMPARE(printing::printReceipt(port, sim.devicePath(), lines, reporter),
             PrintOutcome::PortNotOpen);
    QCOMPARE(reporter.panels[1], printing::text::connectFailed());
    // The refused attempt must leave the first opener's port open.
    QVERIFY(holder.isOpen());
}

void TestPrint::registerDoesNotAnswer()
{
    SimPeer sim({.noReply = true});
    TCommPortDriver port;
    ListLines lines = ListLines::fromText({QStringLiteral("ИТОГ"), QString()});
    RecordingReporter reporter;
    QCOMPARE(printing::printReceipt(port, sim.devicePath(), lines, reporter),
             PrintOutcome::PrintedWithoutReply);
    QVERIFY(sim.waitForReceipts(1));
    // Neither line is answered, yet the second line and the end mark still go out. A missing
    // answer changes the outcome and the status text, not the stream.
    QCOMPARE(sim.bytes(), hex("02 04 08120E03 00 FF"));
    QCOMPARE(reporter.panels[1], QStringLiteral("Чек направлен на печать, но ККМ не ответила."));
    QVERIFY(!port.isOpen());
}

void TestPrint::lateAnswerWithinTimeout()
{
    // 150 ms is well inside the 500 ms that an answer may take, so the outcome must be Printed and
    // not PrintedWithoutReply.
    SimPeer sim({.replyDelayMs = 150});
    TCommPortDriver port;
    ListLines lines = ListLines::fromText({QStringLiteral("1"), QStringLiteral("2")});
    RecordingReporter reporter;
    QCOMPARE(printing::printReceipt(port, sim.devicePath(), lines, reporter),
             PrintOutcome::Printed);
    QCOMPARE(reporter.panels[1], printing::text::sent());
}

// The command's own work for a line (its progress, reading the next line) is done while the
// line's bytes are on the wire: here the register holds each answer back until that work is
// done. A command that waited for the answer first would wait out its 500 ms on every line.
void TestPrint::lineWorkWhileOnTheWire()
{
    SimPeer sim;
    // Must come before the print starts, or the first answer could slip out unheld.
    sim.holdReplies();
    TCommPortDriver port;
    ListLines lines = ListLines::fromText(
        {QStringLiteral("ИТОГ"), QString(), QStringLiteral("1234567890123456789")});
    RecordingReporter reporter;
    // Running totals after each line: the count and ИТОГ with its length byte make 6, the empty
    // line's length byte makes 7, and the third line, cut to 18 characters plus its length byte,
    // makes 26.
    const QList<qsizetype> bytesThrough = {1 + 5, 1 + 5 + 1, 1 + 5 + 1 + 19};
    QStringList seen;
    reporter.onProgress = [&](int line, int count) {
        // The answer to this line is still held back here, so the bytes can only arrive if the
        // command sent them before waiting. Lines count from 1, the list from 0.
        const bool sent = sim.waitForBytes(bytesThrough.at(line - 1), 2000);
        seen << QStringLiteral("progress %1, line %2").arg(line).arg(sent ? "sent" : "not sent");
        // No further read follows the last line, so its answer has to be released here.
        if (line == count)
            sim.releaseReply(line);
    };
    lines.onRead = [&](int index) {
        seen << QStringLiteral("read %1").arg(index + 1);
        if (index > 0)
            sim.releaseReply(index); // the line before it may be answered now
    };
    const PrintOutcome outcome = printing::printReceipt(port, sim.devicePath(), lines, reporter);
    // Compared before the outcome, so a wrong order is reported step by step instead of just as a
    // late answer.
    QCOMPARE(seen, QStringList({"read 1", "progress 1, line sent", "read 2",
                                "progress 2, line sent", "read 3", "progress 3, line sent"}));
    QCOMPARE(outcome, PrintOutcome::Printed); // every answer came in time
    QVERIFY(sim.waitForReceipts(1));
    QCOMPARE(sim.bytes().toHex(' '),
             hex("03 04 08120E03 00 12 313233343536373839303132333435363738 FF").toHex(' '));
}

void TestPrint::farEndHangsUp()
{
    // The register goes away in the middle of line 2 (bytes 1..19 are the count and line 1).
    SimPeer sim({.hangUpAfter = 25});
    TCommPortDriver port;
    // A receipt of the greatest length leaves some 250 lines unsent at the break, so going on
    // through them would show clearly in linesRead.
    ListLines lines = ListLines::repeated(254, QByteArray(18, 'W'));
    RecordingReporter reporter;
    const QString device = sim.devicePath();
    QCOMPARE(printing::printReceipt(port, device, lines, reporter), PrintOutcome::TransferFailed);
    QCOMPARE(reporter.panels[1], QStringLiteral("Ошибка передачи чека в СОМ порт."));
    QCOMPARE(reporter.panels[0], device);
    // It stopped at the line where the line broke, not after trying all the rest.
    QVERIFY2(lines.linesRead <= 3, qUtf8Printable(QString::number(lines.linesRead)));
    QVERIFY(!port.isOpen());
}

void TestPrint::portChangesBetweenCommands()
{
    // One port object serves both prints, so the second must take up the new name rather than stay
    // with the first device.
    SimPeer first, second;
    TCommPortDriver port;
    RecordingReporter reporter;
    ListLines a = ListLines::fromText({QStringLiteral("A")});
    QCOMPARE(printing::printReceipt(port, first.devicePath(), a, reporter), PrintOutcome::Printed);
    ListLines b = ListLines::fromText({QStringLiteral("B")});
    QCOMPARE(printing::printReceipt(port, second.devicePath(), b, reporter), PrintOutcome::Printed);
    QVERIFY(first.waitForReceipts(1));
    QVERIFY(second.waitForReceipts(1));
    // Each register has exactly its own receipt, A (41) or B (42), with nothing from the other
    // print.
    QCOMPARE(first.bytes(), hex("01 01 41 FF"));
    QCOMPARE(second.bytes(), hex("01 01 42 FF"));
    QCOMPARE(reporter.panels[0], second.devicePath());
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPrint)
#include "test_print.moc"
