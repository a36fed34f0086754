/*
 * Builds the odd files and the data rows from which test_serial.cpp learns how names and failures
 * look on Linux. initTestCase calls makeOddPorts first, and addOpenFailureRows must then get the
 * same folder, since some of its rows name the files made there. Before openFails tries a row it
 * asks canTryToOpen, which turns a device absent from the machine into a skip. addPortNameRows
 * stands apart: it needs no files, because it compares names as text.
 */
#include "SerialSystem.h"

#include "PortName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace thisSystem {

// A failed QVERIFY or QCOMPARE returns from here at once, so the entries after it are not made.
void makeOddPorts(const QString &folder)
{
    const QDir dir(folder);
    QFile regular(dir.filePath(QStringLiteral("regular")));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.write("not a port\n");
    regular.close();
    // Nothing has the other end of this FIFO open, so a plain blocking open for reading would wait
    // on it.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))), 0666), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/ptmx"), dir.filePath(QStringLiteral("to-ptmx"))));
    // A symbolic link may point to a name that does not exist, and "gone" is not created here.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")),
                        dir.filePath(QStringLiteral("dangling"))));
    // Terminals of the machine under names of our own: only their device numbers give them
    // away. Making them needs root; without it their rows are skipped.
    const struct
    {
        const char *name;
        // Minors 1 and 63 are the ends of the numbered virtual consoles; on the same major 4,
        // ttyS0 follows at minor 64, so a check on the major alone would refuse real serial ports.
        unsigned major, minor;
    } nodes[] = {{"console", 5, 1}, {"ptmx", 5, 2}, {"vt1", 4, 1}, {"vt63", 4, 63}};
    for (const auto &node : nodes)
        ::mknod(QFile::encodeName(dir.filePath(QLatin1String(node.name))), S_IFCHR | 0600,
                ::makedev(node.major, node.minor));
}

void addOpenFailureRows(const QString &folder)
{
    const auto in = [&folder](const char *name) {
        return QDir(folder).filePath(QLatin1String(name));
    };
    QTest::newRow("no such device") << "/dev/zeltis-no-such-port" << OpenFailure::NoSuchDevice;
    QTest::newRow("COM port that this machine lacks") << "COM250" << OpenFailure::NoSuchDevice;
    // Longer than the 255 bytes Linux allows a file name, so the system's error differs from that
    // of a missing file, yet the kind must be the same.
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
    QTest::newRow("the console by another name") << in("console") << OpenFailure::Refused;
    QTest::newRow("/dev/ptmx by another name") << in("ptmx") << OpenFailure::Refused;
    QTest::newRow("virtual console 1 by another name") << in("vt1") << OpenFailure::Refused;
    QTest::newRow("virtual console 63 by another name") << in("vt63") << OpenFailure::Refused;
}

// For a missing device or an empty name the absence is what is tested, so those rows run anyway.
// Any other kind needs the file: without root "vt1" was not made, exists() is false and the row is
// skipped.
bool canTryToOpen(const QString &name, OpenFailure::Kind kind)
{
    return kind == OpenFailure::NoSuchDevice || kind == OpenFailure::NoName ||
           QFileInfo::exists(serial::systemLocationForPortName(name));
}

void addPortNameRows()
{
    // COM ports count from 1 and ttyS from 0, so COM11 gives ttyS10.
    QTest::newRow("COM1 is ttyS0") << "COM1"
                                   << "/dev/ttyS0";
    QTest::newRow("COM11 is ttyS10") << "COM11"
                                     << "/dev/ttyS10";
    QTest::newRow("lower case") << "com3"
                                << "/dev/ttyS2";
    QTest::newRow("mixed case") << "Com2"
                                << "/dev/ttyS1";
    // One less than 0 is no port number, so the text is taken as a plain name under /dev.
    QTest::newRow("COM0 is no COM port") << "COM0"
                                         << "/dev/COM0";
    QTest::newRow("trailing space is not trimmed") << "COM1 "
                                                   << "/dev/COM1 ";
    QTest::newRow("Cyrillic СОМ is a name") << "СОМ1"
                                            << "/dev/СОМ1";
    QTest::newRow("name under /dev") << "ttyUSB0"
                                     << "/dev/ttyUSB0";
    QTest::newRow("full path") << "/dev/ttyUSB0"
                               << "/dev/ttyUSB0";
    QTest::newRow("pseudo-terminal") << "/dev/pts/3"
                                     << "/dev/pts/3";
    QTest::newRow("relative under /dev") << "pts/3"
                                         << "/dev/pts/3";
    QTest::newRow("empty") << ""
                           << "";
}

// The lock file holds the holder's process id.
bool failureNamesTheHolder()
{
    return true;
}

} // namespace thisSystem
