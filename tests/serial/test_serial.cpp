// The serial layer on a real serial line, with the simulated register at the far end, and the
// port names it opens. What only one system has is in test_serial_linux.cpp and
// test_serial_win.cpp.
#include "CommPortDriver.h"
#include "OtherPrograms.h"
#include "PortName.h"
#include "SerialSystem.h"
#include "SimPeer.h"
#include "SystemPorts.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives TCommPortDriver against a SimPeer and checks both ends: what the driver returns, and what
// the peer received or how its line is set. The line tests build a peer and a driver of their own,
// pass devicePath() to setPortName() and then open, so no line state carries over from one test to
// the next. What they share is m_dir, which initTestCase() fills before openFails_data() names
// things in it. Rows and answers that differ by system come from thisSystem. Two further tests
// open nothing: they check the system's port list and the mapping from a name to a device.
constexpr const char *WineSharesPorts =
    "Wine lets a second opener have a COM port; Windows' serial drivers refuse it";

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is no test: it
// fills the rows for the slot of the same name without the suffix.
class TestSerial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openAppliesLineSettings();
    void openFails_data();
    void openFails();
    void openIsExclusiveInProcess();
    void openFailsWhileAnotherProgramHoldsIt();
    void setPortNameWaitsForClose();
    void sendAndRead();
    void readGivesUpWithoutData();
    void sendFailsWhenFarEndHangsUp();
    void sendGivesUpWhenNothingIsTaken();
    void systemListsMappedPort();
    void portName_data();
    void portName();

private:
    QTemporaryDir m_dir; // odd files and links to name as ports
};

void TestSerial::initTestCase()
{
    // When this check fails, Qt Test runs none of the test functions, so the rows cannot point
    // into a folder that was not made.
    QVERIFY(m_dir.isValid());
    thisSystem::makeOddPorts(m_dir.path());
}

void TestSerial::openAppliesLineSettings()
{
    // The peer is declared before the driver, so it is destroyed after it: the driver lets go of
    // the line while the far end still exists.
    SimPeer sim;
    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY2(port.open(), qUtf8Printable(port.lastOpenError()));
    QVERIFY(port.isOpen());
    QVERIFY(port.lastOpenError().isEmpty());
    QVERIFY(port.open()); // already open: nothing happens

    // As the far end's driver holds them.
    const registersim::LineSettings line = sim.lineSettings();
    QCOMPARE(line.baud, 19200);
    QCOMPARE(line.dataBits, 8);
    QVERIFY(!line.parity);
    QCOMPARE(line.stopBits, 1);
    QVERIFY(!line.hardwareFlow);
    QVERIFY(!line.softwareFlow);
    // On a line that is not raw, a terminal device may translate or act on control bytes, a CR for
    // instance, instead of passing them on.
    QVERIFY(line.raw);

    port.close();
    QVERIFY(!port.isOpen());
    port.close(); // closed: nothing happens
}

void TestSerial::openFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<OpenFailure::Kind>("kind");
    thisSystem::addOpenFailureRows(m_dir.path());
}

void TestSerial::openFails()
{
    QFETCH(QString, name);
    QFETCH(OpenFailure::Kind, kind);
    if (!thisSystem::canTryToOpen(name, kind))
        QSKIP("this machine has no such device, and only root can make one");
    TCommPortDriver port;
    port.setPortName(name);
    QVERIFY(!port.open());
    QVERIFY(!port.isOpen());
    QCOMPARE(port.lastOpenFailure().kind, kind);
    // A failed open must leave the port refusing both directions, not half usable.
    QVERIFY(!port.sendByte(0x41));
    std::uint8_t byte = 0;
    QVERIFY(!port.readByte(byte));
}

void TestSerial::openIsExclusiveInProcess()
{
    if (runningUnderWine())
        QSKIP(WineSharesPorts);
    SimPeer sim;
    TCommPortDriver first, second;
    first.setPortName(sim.devicePath());
    second.setPortName(sim.devicePath());
    QVERIFY(first.open());
    QVERIFY(!second.open());
    QCOMPARE(second.lastOpenFailure().kind, OpenFailure::Busy);
    // Closing must give up the claim at once. The second driver then opens with the name it
    // already has, which also shows that a refused open does not spoil the object for another try.
    first.close();
    QVERIFY2(second.open(), qUtf8Printable(second.lastOpenError()));
}

void TestSerial::openFailsWhileAnotherProgramHoldsIt()
{
    if (runningUnderWine())
        QSKIP(WineSharesPorts);
    SimPeer sim;
    OtherProgram holder(sim.devicePath());
    // The holder has to report the port open before our own attempt, or the test would be a race
    // that our driver could win.
    QCOMPARE(holder.said(), QStringLiteral("open"));

    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY(!port.open());
    QCOMPARE(port.lastOpenFailure().kind, OpenFailure::Busy);
    // Where the system cannot tell who has the port, the kind Busy and a non-empty error text are
    // as much as is asked.
    if (thisSystem::failureNamesTheHolder()) {
        QVERIFY(!port.lastOpenFailure().holders.isEmpty());
        QCOMPARE(port.lastOpenFailure().holders.constFirst().pid, holder.pid());
    }
    QVERIFY(!port.lastOpenError().isEmpty());

    QVERIFY(holder.quit());
    QVERIFY2(port.open(), qUtf8Printable(port.lastOpenError()));
}

void TestSerial::setPortNameWaitsForClose()
{
    SimPeer a, b;
    TCommPortDriver port;
    port.setPortName(a.devicePath());
    QVERIFY(port.open());
    // The port is open, so this call must change nothing: portName() still gives a's path. The
    // same call after close() takes effect.
    port.setPortName(b.devicePath());
    QCOMPARE(port.portName(), a.devicePath());
    port.close();
    port.setPortName(b.devicePath());
    QVERIFY(port.open());
    QVERIFY(port.sendByte(0));
    QVERIFY(port.sendByte(0xFF));
    QVERIFY(b.waitForReceipts(1));
    // Together with the receipt at b, this shows that both bytes went to the second port and none
    // to the first.
    QCOMPARE(a.bytes(), QByteArray());
}

void TestSerial::sendAndRead()
{
    SimPeer sim;
    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY(port.open());
    // One line "AB": the register answers after it.
    for (std::uint8_t b : {1, 2, 0x41, 0x42})
        QVERIFY(port.sendByte(b));
    std::uint8_t reply = 0;
    QVERIFY(port.readByte(reply));
    // The 0xFF completes the receipt, and waiting for that receipt makes sure that all five bytes
    // have arrived before they are compared.
    QVERIFY(port.sendByte(0xFF));
    QVERIFY(sim.waitForReceipts(1));
    // The literal is in two pieces because a hex escape takes every hex digit that follows:
    // "\x02AB" in one piece would be a single escape, not 0x02, 'A', 'B'.
    QCOMPARE(sim.bytes(), QByteArray("\x01\x02"
                                     "AB\xFF"));
    QVERIFY(!port.readByte(reply)); // one answer a line, no more
}

void TestSerial::readGivesUpWithoutData()
{
    SimPeer sim({.noReply = true});
    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY(port.open());
    QVERIFY(port.sendByte(1));
    QVERIFY(port.sendByte(0));
    std::uint8_t reply = 0;
    QVERIFY(!port.readByte(reply));
    QVERIFY(!port.deviceFailed()); // a silent register is not a broken line
    // After the read gave up, the line must still carry data: this byte gets through and completes
    // the receipt.
    QVERIFY(port.sendByte(0xFF));
    QVERIFY(sim.waitForReceipts(1));
}

void TestSerial::sendFailsWhenFarEndHangsUp()
{
    SimPeer sim({.hangUpAfter = 3});
    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY(port.open());
    for (std::uint8_t b : {1, 5, 0x41})
        QVERIFY(port.sendByte(b));
    // Waiting here keeps the sends below from racing with the hang-up, which comes after the three
    // bytes just sent.
    QVERIFY(sim.waitForHangUp());
    bool failed = false;
    // The first sends after the hang-up may still land in the driver's queue.
    for (int i = 0; i < 100 && !failed; ++i)
        failed = !port.sendByte('B');
    QVERIFY(failed);
    QVERIFY(port.deviceFailed());
    QVERIFY(!port.sendByte('C')); // and stays failed, without waiting
    std::uint8_t byte = 0;
    QVERIFY(!port.readByte(byte));
    // close() must also work on a failed device and leave the port not open.
    port.close();
    QVERIFY(!port.isOpen());
}

void TestSerial::sendGivesUpWhenNothingIsTaken()
{
    SimPeer sim;
    sim.stop(); // the far end stays open but reads nothing more
    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY(port.open());
    qint64 sent = 0;
    // Counts the bytes taken until the first refusal. The bound of ten million ends the loop if
    // the queue never fills, and the next check then reports that.
    while (sent < 10'000'000 && port.sendByte('x'))
        ++sent;
    QVERIFY2(sent < 10'000'000, "the driver's queue never filled");
    // At least one byte was taken, so the refusal came from a queue that filled up and not from a
    // port that took nothing from the start.
    QVERIFY(sent > 0);
    // A full queue is not a broken line, unlike the hang-up above, which does set deviceFailed().
    QVERIFY(!port.deviceFailed());
    port.close();
}

// Where the test's setting maps a port into the system's own list (under Wine, a COM port in
// the prefix's registry), the list offers it.
void TestSerial::systemListsMappedPort()
{
    const QString mapped = qEnvironmentVariable("ZELTIS_LISTED_PORT");
    if (mapped.isEmpty())
        QSKIP("no port is mapped into the system's list here (ZELTIS_LISTED_PORT)");
    QStringList names;
    for (const serial::SystemPort &port : serial::systemPorts())
        names << port.name;
    // The failure message is the whole list, so it shows what the system offered instead.
    QVERIFY2(names.contains(mapped), qUtf8Printable(names.join(QLatin1Char(' '))));
}

void TestSerial::portName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device");
    thisSystem::addPortNameRows();
}

void TestSerial::portName()
{
    QFETCH(QString, name);
    QFETCH(QString, device);
    QCOMPARE(serial::systemLocationForPortName(name), device);
}

QTEST_GUILESS_MAIN(TestSerial)
#include "test_serial.moc"
