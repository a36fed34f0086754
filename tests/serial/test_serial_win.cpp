// The serial layer where only Windows has the setting: COM names.
#include "CommPortDriver.h"
#include "SimPeer.h"

#include <QTest>

class TestSerialWin : public QObject
{
    Q_OBJECT

private slots:
    void comNameInAnyCase();
};

// Windows' COM names are the user's to type in either case; from COM10 on they open only
// through the device namespace, and the simulated register's ports are COM20 and above.
void TestSerialWin::comNameInAnyCase()
{
    SimPeer sim;
    QVERIFY2(sim.devicePath().mid(3).toInt() >= 10, qPrintable(sim.devicePath()));
    TCommPortDriver port;
    port.setPortName(sim.devicePath().toLower());
    QVERIFY2(port.open(), qPrintable(port.lastOpenError()));
    QVERIFY(port.sendByte(0) && port.sendByte(0xFF));
    QVERIFY(sim.waitForReceipts(1));
    QCOMPARE(sim.bytes(), QByteArray::fromHex("00FF"));
}

QTEST_GUILESS_MAIN(TestSerialWin)
#include "test_serial_win.moc"
