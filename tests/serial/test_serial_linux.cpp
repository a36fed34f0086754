// The serial layer where only Linux has the setting: a user without the rights to a port, the
// lock that one device has under all its names, and the terminal a program was started from.
#include "CommPortDriver.h"
#include "OtherPrograms.h"
#include "SimPeer.h"
#include "System.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

class TestSerialLinux : public QObject
{
    Q_OBJECT

private slots:
    void openFailsWithoutPermission();
    void oneLockForEveryNameOfADevice_data();
    void oneLockForEveryNameOfADevice();
    void refusesTheControllingTerminal_data();
    void refusesTheControllingTerminal();
};

void TestSerialLinux::openFailsWithoutPermission()
{
    if (!isRoot())
        QSKIP("needs root, to take the rights of another user for a while");
    SimPeer sim; // made by root: the user "nobody" may not open it
    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    // Starts as true, so the test fails if the lambda is never run.
    bool opened = true;
    QVERIFY(runAsNobody([&] { opened = port.open(); }));
    QVERIFY(!opened);
    QCOMPARE(port.lastOpenFailure().kind, OpenFailure::AccessDenied);
    QVERIFY(!port.lastOpenFailure().reason.isEmpty());
    // The same driver and name now succeed as root: the refusal was about rights alone, and
    // runAsNobody() has given root's rights back.
    QVERIFY2(port.open(), qUtf8Printable(port.lastOpenError()));
}

void TestSerialLinux::oneLockForEveryNameOfADevice_data()
{
    // Both columns hold keys into the names table of the test, not paths.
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
void TestSerialLinux::oneLockForEveryNameOfADevice()
{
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
    // This link points to the first link, not to the device, so the name has to be followed
    // through two steps to reach it.
    QVERIFY(QFile::link(link, otherLink));
    // For "short", mid(5) drops the five characters of "/dev/": "/dev/pts/7" becomes "pts/7".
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
    QVERIFY(!port.lastOpenFailure().holders.isEmpty());
    // The holder must be found by the device it has open, since it was given a different name from
    // ours.
    QCOMPARE(port.lastOpenFailure().holders.constFirst().pid, holder.pid());

    QVERIFY(holder.quit());
    QVERIFY2(port.open(), qUtf8Printable(port.lastOpenError()));
}

void TestSerialLinux::refusesTheControllingTerminal_data()
{
    QTest::addColumn<QString>("name");
    // What the program's answer must start with; the rest of it is not compared.
    QTest::addColumn<QString>("said");
    QTest::newRow("its device") << "%terminal"
                                << "failed Refused";
    QTest::newRow("its name under /dev") << "%short"
                                         << "failed Refused";
    QTest::newRow("a link to it") << "%link"
                                  << "failed Refused";
    QTest::newRow("tty") << "tty"
                         << "failed Refused";
    QTest::newRow("another pseudo-terminal is a port") << "%other"
                                                       << "open";
}

// The other program runs in a session of its own, with a pseudo-terminal as its controlling
// terminal, as if started from a terminal window.
void TestSerialLinux::refusesTheControllingTerminal()
{
    QFETCH(QString, name);
    QFETCH(QString, said);
    // O_NOCTTY keeps the test itself from taking this pseudo-terminal as its own controlling
    // terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(master >= 0);
    // A shared_ptr runs its deleter even for a null pointer, which a unique_ptr would not do. The
    // descriptor is thus closed on every way out, including the early return of a failed QVERIFY.
    const std::shared_ptr<void> closeMaster(nullptr, [master](void *) { ::close(master); });
    // The other side of the pair can be opened only after both calls have succeeded.
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));
    // Opened here so that the forked child inherits the descriptor for its ioctl. O_CLOEXEC closes
    // it when the program is executed, but the session keeps its controlling terminal.
    const int slave = ::open(QFile::encodeName(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(slave >= 0);
    const std::shared_ptr<void> closeSlave(nullptr, [slave](void *) { ::close(slave); });
    SimPeer other;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("zeltis-com"));
    QVERIFY(QFile::link(terminal, link));
    // Fills in the placeholder, if the row has one; "tty" has none and goes through as it is.
    name.replace(QLatin1String("%terminal"), terminal)
        .replace(QLatin1String("%short"), terminal.mid(5))
        .replace(QLatin1String("%link"), link)
        .replace(QLatin1String("%other"), other.devicePath());

    OtherProgram program(name, [slave](QProcess &process) {
        // Runs in the child between fork and exec, where only async-signal-safe calls are allowed:
        // hence the plain system calls, the static message and _exit() instead of exit().
        process.setChildProcessModifier([slave] {
            // setsid() has to come first: only a session leader without a controlling terminal can
            // take one with TIOCSCTTY.
            if (::setsid() < 0 || ::ioctl(slave, TIOCSCTTY, 0) < 0) {
                static const char message[] = "cannot take a controlling terminal\n";
                // The length leaves out the terminating NUL. The text goes to standard output, and
                // the result is kept just to satisfy compilers that warn when it is ignored.
                [[maybe_unused]] const auto written = ::write(1, message, sizeof message - 1);
                ::_exit(3);
            }
        });
    });
    QVERIFY2(program.said().startsWith(said), qUtf8Printable(program.said()));
}

QTEST_GUILESS_MAIN(TestSerialLinux)
#include "test_serial_linux.moc"
