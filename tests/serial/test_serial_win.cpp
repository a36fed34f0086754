// The serial layer where only Windows has the setting: COM names, and files that open as ports
// do.
#include "CommPortDriver.h"
#include "SimPeer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSerialWin : public QObject
{
    Q_OBJECT

private slots:
    void comNameInAnyCase();
    void fileIsNoPortAndNoSystemReason();
};

// Windows' COM names are the user's to type in either case; from COM10 on they open only
// through the device namespace, and the simulated register's ports are COM20 and above.
void TestSerialWin::comNameInAnyCase()
{
    SimPeer sim;
    QVERIFY2(sim.devicePath().mid(3).toInt() >= 10, qUtf8Printable(sim.devicePath()));
    TCommPortDriver port;
    port.setPortName(sim.devicePath().toLower());
    QVERIFY2(port.open(), qUtf8Printable(port.lastOpenError()));
    QVERIFY(port.sendByte(0) && port.sendByte(0xFF));
    QVERIFY(sim.waitForReceipts(1));
    QCOMPARE(sim.bytes(), QByteArray::fromHex("00FF"));
}

// A file (C:\windows\win.ini, say) opens as a port does, and the system has nothing against
// it: the port layer refuses it, and has no words of the system to pass on.
void TestSerialWin::fileIsNoPortAndNoSystemReason()
{
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("win.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[fonts]\r\n");
    file.close();
    TCommPortDriver port;
    port.setPortName(QDir::toNativeSeparators(file.fileName()));
    QVERIFY(!port.open());
    QCOMPARE(port.lastOpenFailure().kind, OpenFailure::NotSerial);
    QCOMPARE(port.lastOpenError(), QString());
}

QTEST_GUILESS_MAIN(TestSerialWin)
#include "test_serial_win.moc"
