// The serial layer on a real pseudo-terminal, with the simulated register at the far end.
#include "CommPortDriver.h"
#include "SimPeer.h"

#include "SystemPorts.h"

#include <QProcess>
#include <QTest>

class TestSerial : public QObject
{
    Q_OBJECT

private slots:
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
};

void TestSerial::openAppliesLineSettings()
{
    SimPeer sim;
    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY2(port.open(), qPrintable(port.lastOpenError()));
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
    QVERIFY(line.raw);

    port.close();
    QVERIFY(!port.isOpen());
    port.close(); // closed: nothing happens
}

void TestSerial::openFails_data()
{
    QTest::addColumn<QString>("name");
#ifdef Q_OS_WIN
    QTest::addColumn<int>("kind");
    QTest::newRow("COM port that this machine lacks") << "COM250" << int(OpenFailure::NoSuchDevice);
    QTest::newRow("COM port in lower case that this machine lacks")
        << "com249" << int(OpenFailure::NoSuchDevice);
    QTest::newRow("no such device")
        << "\\\\.\\zeltis-no-such-port" << int(OpenFailure::NoSuchDevice);
    QTest::newRow("empty name") << "" << int(OpenFailure::NoName);
    QTest::newRow("not a serial device") << "NUL" << int(OpenFailure::NotSerial);
    QTest::newRow("a folder") << "C:\\windows" << int(OpenFailure::AccessDenied);
#else
    QTest::newRow("no such device") << "/dev/zeltis-no-such-port";
    QTest::newRow("COM port that this machine lacks") << "COM250";
    QTest::newRow("empty name") << "";
    QTest::newRow("a directory") << "/dev";
    QTest::newRow("not a serial device") << "/dev/null";
#endif
}

void TestSerial::openFails()
{
    QFETCH(QString, name);
    TCommPortDriver port;
    port.setPortName(name);
    QVERIFY(!port.open());
    QVERIFY(!port.isOpen());
    QVERIFY(!port.lastOpenError().isEmpty());
#ifdef Q_OS_WIN
    QFETCH(int, kind);
    QCOMPARE(int(port.lastOpenFailure().kind), kind);
#endif
    QVERIFY(!port.sendByte(0x41));
    std::uint8_t byte = 0;
    QVERIFY(!port.readByte(byte));
}

void TestSerial::openIsExclusiveInProcess()
{
    if (runningUnderWine())
        QSKIP("Wine lets a second opener have a COM port; Windows' serial drivers refuse it");
    SimPeer sim;
    TCommPortDriver first, second;
    first.setPortName(sim.devicePath());
    second.setPortName(sim.devicePath());
    QVERIFY(first.open());
    QVERIFY(!second.open());
    QVERIFY(!second.lastOpenError().isEmpty());
    first.close();
    QVERIFY2(second.open(), qPrintable(second.lastOpenError()));
}

void TestSerial::openFailsWhileAnotherProgramHoldsIt()
{
    if (runningUnderWine())
        QSKIP("Wine lets a second opener have a COM port; Windows' serial drivers refuse it");
    SimPeer sim;
    QProcess holder;
    holder.start(QStringLiteral(PORT_HOLDER), {sim.devicePath()});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead(5000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("open"));

    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY(!port.open());
    QVERIFY(!port.lastOpenError().isEmpty());

    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(5000));
    QCOMPARE(holder.exitCode(), 0);
    QVERIFY2(port.open(), qPrintable(port.lastOpenError()));
}

void TestSerial::setPortNameWaitsForClose()
{
    SimPeer a, b;
    TCommPortDriver port;
    port.setPortName(a.devicePath());
    QVERIFY(port.open());
    port.setPortName(b.devicePath());
    QCOMPARE(port.portName(), a.devicePath());
    port.close();
    port.setPortName(b.devicePath());
    QVERIFY(port.open());
    QVERIFY(port.sendByte(0));
    QVERIFY(port.sendByte(0xFF));
    QVERIFY(b.waitForReceipts(1));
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
    QVERIFY(port.sendByte(0xFF));
    QVERIFY(sim.waitForReceipts(1));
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
    while (sent < 10'000'000 && port.sendByte('x'))
        ++sent;
    QVERIFY2(sent < 10'000'000, "the driver's queue never filled");
    QVERIFY(sent > 0);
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
    QVERIFY2(names.contains(mapped), qPrintable(names.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(TestSerial)
#include "test_serial.moc"
