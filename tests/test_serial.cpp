// The serial layer on a real pseudo-terminal, with the simulated register at the far end.
#include "CommPortDriver.h"
#include "OtherPrograms.h"
#include "PortName.h"
#include "SimPeer.h"

#include "SystemPorts.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

// Lets the enum travel as a test-data column: openFails_data() stores it and QFETCH in openFails()
// reads it back.
Q_DECLARE_METATYPE(OpenFailure::Kind)

namespace {

constexpr const char *WineSharesPorts =
    "Wine lets a second opener have a COM port; Windows' serial drivers refuse it";

} // namespace

// The tests share nothing but m_dir; drivers, simulated registers and other programs are locals of
// the test that uses them, so ports are closed again even when a check returns early.
class TestSerial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openAppliesLineSettings();
    void openFails_data();
    void openFails();
    void openFailsWithoutPermission();
    void openIsExclusiveInProcess();
    void openFailsWhileAnotherProgramHoldsIt();
    void oneLockForEveryNameOfADevice_data();
    void oneLockForEveryNameOfADevice();
    void refusesTheControllingTerminal_data();
    void refusesTheControllingTerminal();
    void setPortNameWaitsForClose();
    void sendAndRead();
    void readGivesUpWithoutData();
    void sendFailsWhenFarEndHangsUp();
    void sendGivesUpWhenNothingIsTaken();
    void systemListsMappedPort();
    void comNameInAnyCase();

private:
    QTemporaryDir m_dir; // odd files and links to name as ports
};

// Qt Test runs this once before the first test and before any _data function, so rows may name the
// files made here. A failed check here keeps the remaining tests from running.
void TestSerial::initTestCase()
{
    QVERIFY(m_dir.isValid());
#ifdef Q_OS_UNIX
    QFile regular(m_dir.filePath(QStringLiteral("regular")));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.write("not a port\n");
    regular.close();
    // Nobody holds the other end of this FIFO, so an ordinary open for reading alone or writing
    // alone would wait forever. That is what its row in openFails_data() guards against.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("fifo"))), 0666), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/ptmx"), m_dir.filePath(QStringLiteral("to-ptmx"))));
    // "gone" is not created anywhere: the link itself exists, but following it finds nothing.
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("gone")),
                        m_dir.filePath(QStringLiteral("dangling"))));
    // Terminals of the machine under names of our own: only their device numbers give them
    // away. Making them needs root; without it their rows are skipped.
    const struct
    {
        const char *name;
        unsigned major, minor;
    } nodes[] = {{"console", 5, 1}, {"ptmx", 5, 2}, {"vt1", 4, 1}, {"vt63", 4, 63}};
    // The result of mknod is left unchecked on purpose. Where it fails the file is simply absent,
    // and openFails() notices that and skips the row.
    for (const auto &node : nodes)
        ::mknod(QFile::encodeName(m_dir.filePath(QLatin1String(node.name))), S_IFCHR | 0600,
                ::makedev(node.major, node.minor));
#endif
}

void TestSerial::openAppliesLineSettings()
{
    SimPeer sim;
    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY2(port.open(), qPrintable(port.lastOpenError()));
    QVERIFY(port.isOpen());
    QVERIFY(port.lastOpenError().isEmpty());
    // A second open() must report success, not Busy against the port's own lock.
    QVERIFY(port.open()); // already open: nothing happens

    // As the far end's driver holds them.
    const registersim::LineSettings line = sim.lineSettings();
    QCOMPARE(line.baud, 19200);
    QCOMPARE(line.dataBits, 8);
    QVERIFY(!line.parity);
    QCOMPARE(line.stopBits, 1);
    QVERIFY(!line.hardwareFlow);
    QVERIFY(!line.softwareFlow);
    // Raw matters for a binary stream: in the terminal's cooked mode, bytes such as CR, LF or 0x03
    // would be translated or acted upon instead of being passed through.
    QVERIFY(line.raw);

    port.close();
    QVERIFY(!port.isOpen());
    port.close(); // closed: nothing happens
}

void TestSerial::openFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<OpenFailure::Kind>("kind");
#ifdef Q_OS_WIN
    QTest::newRow("COM port that this machine lacks") << "COM250" << OpenFailure::NoSuchDevice;
    QTest::newRow("COM port in lower case that this machine lacks")
        << "com249" << OpenFailure::NoSuchDevice;
    QTest::newRow("no such device") << "\\\\.\\zeltis-no-such-port" << OpenFailure::NoSuchDevice;
    // The three letters only look like COM: they are different characters, so the name matches no
    // port.
    QTest::newRow("COM1 in Cyrillic letters")
        << QStringLiteral("СОМ1") << OpenFailure::NoSuchDevice;
    QTest::newRow("empty name") << "" << OpenFailure::NoName;
    QTest::newRow("not a serial device") << "NUL" << OpenFailure::NotSerial;
    // Windows says "access denied" for a folder.
    QTest::newRow("a folder") << "C:\\windows" << OpenFailure::AccessDenied;
#else
    const auto in = [this](const char *name) {
        return m_dir.filePath(QLatin1String(name));
    };
    QTest::newRow("no such device") << "/dev/zeltis-no-such-port" << OpenFailure::NoSuchDevice;
    QTest::newRow("COM port that this machine lacks") << "COM250" << OpenFailure::NoSuchDevice;
    // 300 characters exceed the 255-byte limit for one file name, so the system gives a different
    // error than for a missing file. The driver must still class it as a missing device.
    QTest::newRow("300-character name")
        << QString(300, QLatin1Char('x')) << OpenFailure::NoSuchDevice;
    QTest::newRow("COM1 in Cyrillic letters")
        << QStringLiteral("СОМ1") << OpenFailure::NoSuchDevice;
    QTest::newRow("a link to nothing") << in("dangling") << OpenFailure::NoSuchDevice;
    QTest::newRow("empty name") << "" << OpenFailure::NoName;
    QTest::newRow("a directory") << "/dev" << OpenFailure::NotSerial;
    QTest::newRow("not a serial device") << "/dev/null" << OpenFailure::NotSerial;
    QTest::newRow("a regular file") << in("regular") << OpenFailure::NotSerial;
    QTest::newRow("a FIFO, which must not block") << in("fifo") << OpenFailure::NotSerial;
    QTest::newRow("tty, the controlling terminal") << "tty" << OpenFailure::Refused;
    QTest::newRow("/dev/tty") << "/dev/tty" << OpenFailure::Refused;
    QTest::newRow("/dev/ptmx, a new pseudo-terminal") << "/dev/ptmx" << OpenFailure::Refused;
    QTest::newRow("a link to /dev/ptmx") << in("to-ptmx") << OpenFailure::Refused;
    QTest::newRow("/dev/console") << "/dev/console" << OpenFailure::Refused;
    QTest::newRow("virtual console tty0") << "tty0" << OpenFailure::Refused;
    QTest::newRow("virtual console /dev/tty63") << "/dev/tty63" << OpenFailure::Refused;
    // This row and the next three use the nodes from initTestCase(). Their names say nothing about
    // consoles, so a check of the typed name alone would let them through.
    QTest::newRow("the console by another name") << in("console") << OpenFailure::Refused;
    QTest::newRow("/dev/ptmx by another name") << in("ptmx") << OpenFailure::Refused;
    QTest::newRow("virtual console 1 by another name") << in("vt1") << OpenFailure::Refused;
    QTest::newRow("virtual console 63 by another name") << in("vt63") << OpenFailure::Refused;
#endif
}

void TestSerial::openFails()
{
    QFETCH(QString, name);
    QFETCH(OpenFailure::Kind, kind);
#ifdef Q_OS_UNIX
    // A row that expects a refusal needs the device to exist, or the result would be NoSuchDevice.
    // Without root, "vt63" expects Refused but has no file, so it is skipped; "dangling" expects
    // NoSuchDevice and goes on. The lookup uses the serial layer's own mapping, so a short name
    // like "tty0" is checked at its real location.
    if (kind != OpenFailure::NoSuchDevice && kind != OpenFailure::NoName &&
        !QFileInfo::exists(serial::systemLocationForPortName(name)))
        QSKIP("this machine has no such device, and only root can make one");
#endif
    TCommPortDriver port;
    port.setPortName(name);
    QVERIFY(!port.open());
    QVERIFY(!port.isOpen());
    QCOMPARE(port.lastOpenFailure().kind, kind);
    // After a failed open, sending and reading must fail too, not work on a leftover handle.
    QVERIFY(!port.sendByte(0x41));
    std::uint8_t byte = 0;
    QVERIFY(!port.readByte(byte));
}

void TestSerial::openFailsWithoutPermission()
{
#ifndef Q_OS_UNIX
    QSKIP("a COM port has no rights of its own on Windows: \"access denied\" means it is held");
#else
    if (!isRoot())
        QSKIP("needs root, to take the rights of another user for a while");
    SimPeer sim; // made by root: the user "nobody" may not open it
    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    {
        // The other user's rights last as long as this object. The inner block ends them before
        // the final open(), which has to run as root again.
        const AsNobody nobody;
        QVERIFY(nobody.ok());
        QVERIFY(!port.open());
    }
    // The failure is examined after the rights have returned: it must stay readable until the next
    // attempt.
    QCOMPARE(port.lastOpenFailure().kind, OpenFailure::AccessDenied);
    QVERIFY(!port.lastOpenFailure().reason.isEmpty());
    // The same driver object must be able to open the port once the obstacle is gone.
    QVERIFY2(port.open(), qPrintable(port.lastOpenError()));
#endif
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
    // Both drivers live in one process, so a lock that merely tells processes apart would not stop
    // the second.
    QVERIFY(!second.open());
    QCOMPARE(second.lastOpenFailure().kind, OpenFailure::Busy);
    first.close();
    QVERIFY2(second.open(), qPrintable(second.lastOpenError()));
}

void TestSerial::openFailsWhileAnotherProgramHoldsIt()
{
    if (runningUnderWine())
        QSKIP(WineSharesPorts);
    SimPeer sim;
    OtherProgram holder(sim.devicePath());
    // Wait for this word before trying the port: until the other program has it open, our own
    // open() could win the race.
    QCOMPARE(holder.said(), QStringLiteral("open"));

    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY(!port.open());
    QCOMPARE(port.lastOpenFailure().kind, OpenFailure::Busy);
#ifdef Q_OS_UNIX
    QCOMPARE(port.lastOpenFailure().holderPid, holder.pid()); // Windows does not say who
#endif
    QVERIFY(!port.lastOpenError().isEmpty());

    QVERIFY(holder.quit());
    // The lock must end with its holder; one left behind would keep the port busy here.
    QVERIFY2(port.open(), qPrintable(port.lastOpenError()));
}

void TestSerial::oneLockForEveryNameOfADevice_data()
{
    QTest::addColumn<QString>("holderName");
    QTest::addColumn<QString>("ourName");
    QTest::newRow("held through a link, opened by the device") << "link"
                                                               << "device";
    QTest::newRow("held by the device, opened through a link") << "device"
                                                               << "link";
    QTest::newRow("held through a link, opened through another") << "link"
                                                                 << "other link";
    QTest::newRow("held by its name under /dev, opened through a link") << "short"
                                                                        << "link";
}

// Root may open a device that another holds exclusively; only the lock stops a second
// opener, whatever name either typed.
void TestSerial::oneLockForEveryNameOfADevice()
{
#ifndef Q_OS_UNIX
    QSKIP("links and lock files are Linux matters; a COM port has one name");
#else
    // For an ordinary user the exclusive flag alone would refuse the second open, and the test
    // would pass even with a broken lock.
    if (!isRoot())
        QSKIP("needs root, whom the exclusive flag does not stop");
    QFETCH(QString, holderName);
    QFETCH(QString, ourName);
    SimPeer sim;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("zeltis-com"));
    const QString otherLink = dir.filePath(QStringLiteral("kkm"));
    QVERIFY(QFile::link(sim.devicePath(), link));
    // This link points to the first link, not to the device, so finding the device takes two
    // steps: kkm, zeltis-com, then the pseudo-terminal.
    QVERIFY(QFile::link(link, otherLink));
    // Turns the words in the data rows into names known only once the register exists. The short
    // form drops the five characters of "/dev/": "/dev/pts/7" becomes "pts/7".
    const QHash<QString, QString> names{
        {QStringLiteral("device"), sim.devicePath()},
        {QStringLiteral("link"), link},
        {QStringLiteral("other link"), otherLink},
        {QStringLiteral("short"), sim.devicePath().mid(5)}, // "pts/N"
    };

    OtherProgram holder(names[holderName]);
    QCOMPARE(holder.said(), QStringLiteral("open"));
    TCommPortDriver port;
    port.setPortName(names[ourName]);
    QVERIFY(!port.open());
    QCOMPARE(port.lastOpenFailure().kind, OpenFailure::Busy);
    // The holder must be identified whichever two names were used, so both have to lead to the
    // same lock.
    QCOMPARE(port.lastOpenFailure().holderPid, holder.pid());

    QVERIFY(holder.quit());
    QVERIFY2(port.open(), qPrintable(port.lastOpenError()));
#endif
}

void TestSerial::refusesTheControllingTerminal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("said");
    QTest::newRow("its device") << "%terminal"
                                << "failed Refused";
    QTest::newRow("its name under /dev") << "%short"
                                         << "failed Refused";
    QTest::newRow("a link to it") << "%link"
                                  << "failed Refused";
    QTest::newRow("tty") << "tty"
                         << "failed Refused";
    // The counter-example: a pseudo-terminal that is not the program's own must open, so refusing
    // every pseudo-terminal would fail here.
    QTest::newRow("another pseudo-terminal is a port") << "%other"
                                                       << "open";
}

// The other program runs in a session of its own, with a pseudo-terminal as its controlling
// terminal, as if started from a terminal window.
void TestSerial::refusesTheControllingTerminal()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows programs have no controlling terminal");
#else
    QFETCH(QString, name);
    QFETCH(QString, said);
    // O_NOCTTY keeps the test itself from acquiring this terminal, and O_CLOEXEC keeps the
    // descriptor out of programs it executes.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(master >= 0);
    // A shared_ptr calls its deleter even for a null pointer, which a unique_ptr would not. The
    // descriptor is thus closed on every way out, including a failed QVERIFY.
    const std::shared_ptr<void> closeMaster(nullptr, [master](void *) { ::close(master); });
    // The far side of a new pseudo-terminal cannot be opened until it is unlocked, so this
    // precedes the open below.
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    // ptsname() returns a static buffer that a later call may overwrite, so the name is copied at
    // once.
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));
    const int slave = ::open(QFile::encodeName(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(slave >= 0);
    const std::shared_ptr<void> closeSlave(nullptr, [slave](void *) { ::close(slave); });
    SimPeer other;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("zeltis-com"));
    QVERIFY(QFile::link(terminal, link));
    // The rows hold placeholders because these paths exist only now. "tty" contains none and
    // passes unchanged.
    name.replace(QLatin1String("%terminal"), terminal)
        .replace(QLatin1String("%short"), terminal.mid(5))
        .replace(QLatin1String("%link"), link)
        .replace(QLatin1String("%other"), other.devicePath());

    // The order matters: TIOCSCTTY is granted only to a session leader without a controlling
    // terminal, which setsid() makes of the process. On failure the callback uses plain write()
    // and _exit(), which avoid stdio buffers and exit handlers copied from the parent.
    OtherProgram program(name, [slave] {
        if (::setsid() < 0 || ::ioctl(slave, TIOCSCTTY, 0) < 0) {
            static const char message[] = "cannot take a controlling terminal\n";
            [[maybe_unused]] const auto written = ::write(1, message, sizeof message - 1);
            ::_exit(3);
        }
    });
    // Only the beginning is compared, so the program may add details after the kind of failure.
    QVERIFY2(program.said().startsWith(said), qPrintable(program.said()));
#endif
}

void TestSerial::setPortNameWaitsForClose()
{
    SimPeer a, b;
    TCommPortDriver port;
    port.setPortName(a.devicePath());
    QVERIFY(port.open());
    // While the port is open a new name is ignored, and portName() goes on naming the device in
    // use.
    port.setPortName(b.devicePath());
    QCOMPARE(port.portName(), a.devicePath());
    port.close();
    // The name is given again after closing; the test does not rely on the earlier request being
    // remembered.
    port.setPortName(b.devicePath());
    QVERIFY(port.open());
    QVERIFY(port.sendByte(0));
    QVERIFY(port.sendByte(0xFF));
    // A count of zero lines and the closing 0xFF make the shortest receipt. Its arrival at b, with
    // nothing at a, shows which device was opened.
    QVERIFY(b.waitForReceipts(1));
    QCOMPARE(a.bytes(), QByteArray());
}

// The stream is the number of lines (1), the length of the line (2), its characters and the
// closing 0xFF. The answer is read between the line and the closing byte.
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
    // The literal is split because a hex escape takes every hex digit that follows: "\x02AB" would
    // be read as one character, not three.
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
    // One line of length zero is already complete, so a register that answers would do so now.
    QVERIFY(port.sendByte(0));
    std::uint8_t reply = 0;
    QVERIFY(!port.readByte(reply));
    QVERIFY(!port.deviceFailed()); // a silent register is not a broken line
    // A missing answer must not stop the rest of the receipt from being sent.
    QVERIFY(port.sendByte(0xFF));
    QVERIFY(sim.waitForReceipts(1));
}

void TestSerial::sendFailsWhenFarEndHangsUp()
{
    // The register hangs up after exactly the three bytes sent below, in the middle of a line
    // announced as five characters long.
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
    // This separates a lost device from a mere timeout, which also makes sendByte() return false.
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
    // The limit of ten million bytes keeps the loop finite should the driver accept bytes
    // endlessly.
    while (sent < 10'000'000 && port.sendByte('x'))
        ++sent;
    QVERIFY2(sent < 10'000'000, "the driver's queue never filled");
    // Some bytes must have gone through first; otherwise a port that refused everything would
    // pass.
    QVERIFY(sent > 0);
    // A full queue is a timeout, not a broken device, unlike the hang-up in
    // sendFailsWhenFarEndHangsUp().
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

// Windows' COM names are the user's to type in either case; from COM10 on they open only
// through the device namespace, and the simulated register's ports are COM20 and above.
void TestSerial::comNameInAnyCase()
{
#ifndef Q_OS_WIN
    QSKIP("COM names are Windows'; on Linux COMn stands for /dev/ttyS(n-1)");
#else
    SimPeer sim;
    // Dropping "COM" leaves the number: "COM20" gives 20. Below 10 the plain name would open too,
    // and the test would prove less.
    QVERIFY2(sim.devicePath().mid(3).toInt() >= 10, qPrintable(sim.devicePath()));
    TCommPortDriver port;
    port.setPortName(sim.devicePath().toLower());
    QVERIFY2(port.open(), qPrintable(port.lastOpenError()));
    QVERIFY(port.sendByte(0) && port.sendByte(0xFF));
    QVERIFY(sim.waitForReceipts(1));
    // Built from hex because a string literal starting with a zero byte would end there and give
    // an empty array.
    QCOMPARE(sim.bytes(), QByteArray::fromHex("00FF"));
#endif
}

// The serial layer needs no window system, so the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestSerial)
#include "test_serial.moc"
