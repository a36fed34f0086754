// A port that another program has open is not printed to, whoever that program is and however
// it holds the port; the kernel's console is refused by whatever name reaches it. The other
// programs are real processes (holder-probe, register-sim); the console is changed only in a
// private mount namespace of a child.
#include "CommPortDriver.h"
#include "FailureTexts.h"
#include "HolderProbe.h"
#include "PrintCommand.h"
#include "SimPeer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// What holder-probe open said of the port.
struct Seen
{
    OpenFailure::Kind kind = OpenFailure::Other;
    QList<PortHolder> holders;
    int unseen = 0;
    bool hidden = false; // other users' processes hidden altogether
    QString hint;        // the window's tooltip for it
};

std::optional<Seen> parseSeen(const QString &line)
{
    const QJsonObject said = QJsonDocument::fromJson(line.toUtf8()).object();
    if (!said.contains(QLatin1String("kind")))
        return std::nullopt;
    Seen seen;
    seen.kind = OpenFailure::Kind(said.value(QLatin1String("kind")).toInt());
    for (const QJsonValue &h : said.value(QLatin1String("holders")).toArray()) {
        seen.holders.append(
            {h[QLatin1String("pid")].toInteger(), h[QLatin1String("name")].toString()});
    }
    seen.unseen = said.value(QLatin1String("unseen")).toInt();
    seen.hidden = said.value(QLatin1String("hidden")).toBool();
    seen.hint = said.value(QLatin1String("hint")).toString();
    return seen;
}

// One entry must match in both process id and name; an empty list gives false, which
// asUserInDialout relies on for its rows with named false.
bool names(const QList<PortHolder> &holders, qint64 pid, const QString &name)
{
    return std::any_of(holders.cbegin(), holders.cend(),
                       [&](const PortHolder &h) { return h.pid == pid && h.name == name; });
}

// Text for a failed check, for instance "412 python3, 977 brltty".
QString describe(const QList<PortHolder> &holders)
{
    QStringList all;
    for (const PortHolder &h : holders)
        all << QStringLiteral("%1 %2").arg(h.pid).arg(h.name);
    return all.join(QStringLiteral(", "));
}

// Mounting a proc gives a mount namespace a proc of its own only from Linux 5.8 on; before, its
// options would change the machine's /proc.
bool procPerMount()
{
    utsname system{};
    int major = 0, minor = 0;
    return ::uname(&system) == 0 && std::sscanf(system.release, "%d.%d", &major, &minor) == 2 &&
           (major > 5 || (major == 5 && minor >= 8));
}

// In the child before its program starts: says why on its output and ends it.
[[noreturn]] void childFails(const char *message)
{
    [[maybe_unused]] const auto written = ::write(1, message, std::strlen(message));
    ::_exit(3);
}

// In the child: a mount namespace of its own, private first, so that nothing mounted in it
// reaches the machine's.
void privateMounts()
{
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        childFails("no private mount namespace\n");
}

// holder-probe with arguments, as a user in dialout, in a private mount namespace whose /proc
// is mounted with options (hidepid=2: other users' processes are not listed at all).
std::unique_ptr<LineProgram> probeUnderProc(const QStringList &arguments, const QString &options)
{
    const QByteArray mountOptions = options.toLatin1();
    return std::make_unique<LineProgram>(
        QStringLiteral(HOLDER_PROBE), arguments, OtherUser, [mountOptions] {
            privateMounts();
            if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                        mountOptions.constData()) != 0)
                childFails("cannot mount a proc\n");
        });
}

// Why a test of a /proc with hidepid cannot run here; empty when it can.
QString noHiddenProc()
{
    if (!canRunAsAnotherUser())
        return QStringLiteral("needs root and setpriv, to run the program as a user in dialout");
    if (!procPerMount())
        return QStringLiteral("needs Linux 5.8 or later, for a proc of a mount namespace's own");
    return QString();
}

} // namespace

class TestPortHolders : public QObject
{
    Q_OBJECT

private slots:
    void heldPortIsRefused_data();
    void heldPortIsRefused();
    void asUserInDialout_data();
    void asUserInDialout();
    void hiddenProcesses_data();
    void hiddenProcesses();
    void printWithProcessesUnseen_data();
    void printWithProcessesUnseen();
    void severalHoldersAreNamed();
    void othersSeeOurClaim();
    void farEndIsNoHolder();
    void kernelConsoleIsRefused_data();
    void kernelConsoleIsRefused();
};

// The rows pair a way of holding the port with the user who holds it. The name matters for the
// tooltip: ModemManager and brltty have a command that keeps them off the port, python3 and agetty
// have none.
void TestPortHolders::heldPortIsRefused_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<QString>(
        "advice"); // the way to keep it off the port, if the tooltip knows one
    const QString modemManager = QStringLiteral("sudo systemctl disable --now ModemManager");
    const QString brltty = QStringLiteral("sudo apt remove brltty");
    QTest::newRow("no lock") << "none"
                             << "python3" << false << QString();
    QTest::newRow("flock, as pyserial's exclusive=True") << "flock"
                                                         << "python3" << false << QString();
    QTest::newRow("a record lock (fcntl)") << "record"
                                           << "python3" << false << QString();
    // For root the open itself succeeds in spite of the flag, so the holder must be found by other
    // means than a failed open.
    QTest::newRow("TIOCEXCL, which root passes") << "excl"
                                                 << "ModemManager" << false << modemManager;
    QTest::newRow("a login on the line: its controlling terminal")
        << "session"
        << "agetty" << false << QString();
    QTest::newRow("another user's, TIOCEXCL") << "excl"
                                              << "ModemManager" << true << modemManager;
    QTest::newRow("another user's, no lock") << "none"
                                             << "brltty" << true << brltty;
    QTest::newRow("another user's, flock") << "flock"
                                           << "python3" << true << QString();
}

void TestPortHolders::heldPortIsRefused()
{
    QFETCH(QString, lock);
    QFETCH(QString, name);
    QFETCH(bool, otherUser);
    QFETCH(QString, advice);
    if (otherUser && !canRunAsAnotherUser())
        QSKIP("needs root and setpriv, to start the other program as another user");
    SimPeer sim;
    if (::geteuid() == 0)
        likeASerialPort(sim.devicePath());
    auto other = holder(lock, name, sim.devicePath(),
                        otherUser ? std::optional<uid_t>(OtherUser) : std::nullopt);
    QCOMPARE(other->said(), QStringLiteral("held"));

    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY(!port.open());
    const OpenFailure &failure = port.lastOpenFailure();
    QCOMPARE(failure.kind, OpenFailure::Busy);
    QVERIFY2(names(failure.holders, other->pid(), name), qUtf8Printable(describe(failure.holders)));
    QVERIFY(!failure.holders.isEmpty());
    QCOMPARE(failure.holders.constFirst().pid, other->pid());
    QVERIFY(!port.sendByte(0x41));
    const QString hint = openFailureHint(failure, sim.devicePath());
    QVERIFY2(hint.startsWith(QStringLiteral("Порт занят другой программой: %1 (процесс %2). "
                                            "Закройте её")
                                 .arg(name, QString::number(other->pid()))),
             qUtf8Printable(hint));
    QVERIFY2(advice.isEmpty() ? !hint.contains(QLatin1String("sudo")) : hint.contains(advice),
             qUtf8Printable(hint));
    QVERIFY2(hint.contains(QStringLiteral("Система сообщает: Устройство или ресурс занято.")),
             qUtf8Printable(hint));

    other.reset();
    QVERIFY2(port.open(), qUtf8Printable(port.lastOpenError()));
    QVERIFY(port.lastOpenFailure().holders.isEmpty());
    QVERIFY(port.sendByte(0x41));
    QVERIFY(sim.waitForBytes(1));
}

// kind and named are separate columns because an ordinary user may learn that a port is busy
// without learning who has it.
void TestPortHolders::asUserInDialout_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<bool>("rootHolds"); // else a program of the same user
    QTest::addColumn<OpenFailure::Kind>("kind");
    QTest::addColumn<bool>("named");
    QTest::newRow("root's flock: /proc/locks tells whose")
        << "flock" << true << OpenFailure::Busy << true;
    QTest::newRow("root's record lock: F_GETLK tells whose")
        << "record" << true << OpenFailure::Busy << true;
    // The flag makes the open fail with EBUSY, but the terminal keeps no record of who set it.
    QTest::newRow("root's TIOCEXCL: busy, but not whose")
        << "excl" << true << OpenFailure::Busy << false;
    QTest::newRow("root's login on the line: its session tells whose")
        << "session" << true << OpenFailure::Busy << true;
    // Nothing in the system tells another user of this one: the limit of what can be known.
    QTest::newRow("root's descriptor without a lock is not seen")
        << "none" << true << OpenFailure::None << false;
    // A user may read the open files of their own processes in /proc, so here even a descriptor
    // without a lock gives its holder away.
    QTest::newRow("own program, no lock") << "none" << false << OpenFailure::Busy << true;
    QTest::newRow("own program, TIOCEXCL") << "excl" << false << OpenFailure::Busy << true;
    QTest::newRow("own program, flock") << "flock" << false << OpenFailure::Busy << true;
}

// The program run by a user in dialout, without root: what it can still find out.
void TestPortHolders::asUserInDialout()
{
    QFETCH(QString, lock);
    QFETCH(bool, rootHolds);
    QFETCH(OpenFailure::Kind, kind);
    QFETCH(bool, named);
    if (!canRunAsAnotherUser())
        QSKIP("needs root and setpriv, to run the program as a user in dialout");
    SimPeer sim;
    likeASerialPort(sim.devicePath());
    const std::optional<uid_t> holderUser =
        rootHolds ? std::nullopt : std::optional<uid_t>(OtherUser);
    auto other = holder(lock, QStringLiteral("python3"), sim.devicePath(), holderUser);
    QCOMPARE(other->said(), QStringLiteral("held"));

    LineProgram us(QStringLiteral(HOLDER_PROBE), {QStringLiteral("open"), sim.devicePath()},
                   OtherUser);
    const std::optional<Seen> seen = parseSeen(us.said());
    QVERIFY2(seen, qUtf8Printable(us.said() + us.errors()));
    QCOMPARE(seen->kind, kind);
    QCOMPARE(names(seen->holders, other->pid(), QStringLiteral("python3")), named);
    if (kind == OpenFailure::Busy && named) {
        QVERIFY2(seen->hint.contains(QStringLiteral("python3 (процесс %1)").arg(other->pid())),
                 qUtf8Printable(seen->hint));
    }
    if (kind == OpenFailure::Busy && !named) {
        QVERIFY(seen->holders.isEmpty()); // nobody else named in its place
        QVERIFY(seen->unseen > 0);        // and the reason why
        for (const QString &says :
             {QStringLiteral("Порт занят другой программой. Закройте её"),
              QStringLiteral("Какая это программа, узнать не удалось: открытые файлы процессов "
                             "других пользователей видны только администратору."),
              QStringLiteral("sudo fuser -v ") + sim.devicePath()})
            QVERIFY2(seen->hint.contains(says), qUtf8Printable(seen->hint));
        QVERIFY2(!seen->hint.contains(QLatin1String("процесс ")), qUtf8Printable(seen->hint));
    }
}

void TestPortHolders::hiddenProcesses_data()
{
    QTest::addColumn<QString>("options"); // of the /proc the program sees
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("says");
    const QString invisible = QStringLiteral("Какая это программа, узнать не удалось: система "
                                             "скрывает процессы других пользователей (/proc "
                                             "смонтирован с hidepid).");
    QTest::newRow("hidepid=2") << "hidepid=2" << true << invisible;
    QTest::newRow("hidepid=invisible") << "hidepid=invisible" << true << invisible;
    QTest::newRow("hidepid=4, only what we may trace") << "hidepid=4" << true << invisible;
    QTest::newRow("hidepid=2, but the user's group may see all")
        << QStringLiteral("hidepid=2,gid=%1").arg(dialoutGroup()) << false
        << "Какая это программа, узнать не удалось: открытые файлы процессов других "
           "пользователей видны только администратору.";
    QTest::newRow("hidepid=1: listed, not to be looked into")
        << "hidepid=1" << false
        << "Какая это программа, узнать не удалось: открытые файлы процессов других "
           "пользователей видны только администратору.";
}

// Another user's program holds the port with the exclusive flag, and the program runs as a user
// in dialout under a /proc that may hide other users' processes: the tooltip says why nobody is
// named, and how to find the program.
void TestPortHolders::hiddenProcesses()
{
    QFETCH(QString, options);
    QFETCH(bool, hidden);
    QFETCH(QString, says);
    if (const QString why = noHiddenProc(); !why.isEmpty())
        QSKIP(qUtf8Printable(why));
    SimPeer sim;
    likeASerialPort(sim.devicePath());
    const auto other = holder(QStringLiteral("excl"), QStringLiteral("python3"), sim.devicePath());
    QCOMPARE(other->said(), QStringLiteral("held"));

    const auto us = probeUnderProc({QStringLiteral("open"), sim.devicePath()}, options);
    if (us->said().startsWith(QLatin1String("no private mount namespace")) ||
        us->said().startsWith(QLatin1String("cannot mount a proc")))
        QSKIP(qUtf8Printable(us->said()));
    const std::optional<Seen> seen = parseSeen(us->said());
    QVERIFY2(seen, qUtf8Printable(us->said() + us->errors()));
    QCOMPARE(seen->kind, OpenFailure::Busy);
    QVERIFY(seen->holders.isEmpty());
    QCOMPARE(seen->hidden, hidden);
    for (const QString &text : {QStringLiteral("Порт занят другой программой. Закройте её"), says,
                                QStringLiteral("sudo fuser -v ") + sim.devicePath()})
        QVERIFY2(seen->hint.contains(text), qUtf8Printable(seen->hint));
}

void TestPortHolders::printWithProcessesUnseen_data()
{
    QTest::addColumn<QString>("options"); // of the /proc the program sees
    QTest::addColumn<QString>("says");    // in the transfer log
    QTest::newRow("hidepid=2") << "hidepid=2"
                               << "Другие программы у порта: процессы других пользователей "
                                  "система скрывает (/proc смонтирован с hidepid)";
    QTest::newRow("hidepid=0") << "hidepid=0"
                               << "Другие программы у порта: открытые файлы части процессов (";
}

// Where nobody was seen at the port, but other users' processes could not be looked at, the
// print goes ahead and its log says that nobody could be seen.
void TestPortHolders::printWithProcessesUnseen()
{
    QFETCH(QString, options);
    QFETCH(QString, says);
    if (const QString why = noHiddenProc(); !why.isEmpty())
        QSKIP(qUtf8Printable(why));
    SimPeer sim;
    likeASerialPort(sim.devicePath());
    const auto us = probeUnderProc({QStringLiteral("print"), sim.devicePath()}, options);
    if (us->said().startsWith(QLatin1String("no private mount namespace")) ||
        us->said().startsWith(QLatin1String("cannot mount a proc")))
        QSKIP(qUtf8Printable(us->said()));
    const QJsonObject said = QJsonDocument::fromJson(us->said().toUtf8()).object();
    QVERIFY2(said.contains(QLatin1String("outcome")), qUtf8Printable(us->said() + us->errors()));
    QCOMPARE(said.value(QLatin1String("outcome")).toInt(), int(printing::PrintOutcome::Printed));
    QVERIFY(sim.waitForReceipts(1));
    const QString log = said.value(QLatin1String("log")).toString();
    QVERIFY2(log.contains(says), qUtf8Printable(log));
}

void TestPortHolders::severalHoldersAreNamed()
{
    SimPeer sim;
    const auto first = holder(QStringLiteral("none"), QStringLiteral("python3"), sim.devicePath());
    const auto second =
        holder(QStringLiteral("excl"), QStringLiteral("ModemManager"), sim.devicePath());
    QCOMPARE(first->said(), QStringLiteral("held"));
    QCOMPARE(second->said(), QStringLiteral("held"));
    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY(!port.open());
    const OpenFailure &failure = port.lastOpenFailure();
    QCOMPARE(failure.holders.size(), 2);
    const QString hint = openFailureHint(failure, sim.devicePath());
    for (const QString &says : {QStringLiteral("Порт заняли другие программы: "),
                                QStringLiteral("python3 (процесс %1)").arg(first->pid()),
                                QStringLiteral("ModemManager (процесс %1)").arg(second->pid()),
                                QStringLiteral("Закройте их и нажмите «Печать» снова."),
                                QStringLiteral("sudo systemctl disable --now ModemManager")})
        QVERIFY2(hint.contains(says), qUtf8Printable(hint));
}

// While the port is ours, a program that asks for it with flock, as pyserial's exclusive=True
// does, is refused; once closed, it gets it. Only root gets as far as the flock: anyone else
// is stopped by the exclusive flag first.
void TestPortHolders::othersSeeOurClaim()
{
    SimPeer sim;
    TCommPortDriver port;
    port.setPortName(sim.devicePath());
    QVERIFY2(port.open(), qUtf8Printable(port.lastOpenError()));
    {
        const auto other =
            holder(QStringLiteral("flock"), QStringLiteral("python3"), sim.devicePath());
        const QLatin1String refusal(::geteuid() == 0 ? "refused: flock" : "refused: open");
        QVERIFY2(other->said().startsWith(refusal), qUtf8Printable(other->said()));
    }
    port.close();
    const auto other = holder(QStringLiteral("flock"), QStringLiteral("python3"), sim.devicePath());
    QCOMPARE(other->said(), QStringLiteral("held"));
}

// register-sim keeps both sides of its pseudo-terminal open, so that the line stays up between
// receipts: it is the far end of the line, not a second sender. A second program on the line
// is named alone.
void TestPortHolders::farEndIsNoHolder()
{
    LineProgram sim(QStringLiteral(REGISTER_SIM), {QStringLiteral("--count"), QStringLiteral("1")});
    const QString device = sim.said();
    QVERIFY2(device.startsWith(QLatin1String("/dev/pts/")), qUtf8Printable(device));
    TCommPortDriver port;
    port.setPortName(device);
    QVERIFY2(port.open(), qUtf8Printable(port.lastOpenError()));
    port.close();

    const auto other = holder(QStringLiteral("none"), QStringLiteral("python3"), device);
    QCOMPARE(other->said(), QStringLiteral("held"));
    QVERIFY(!port.open());
    const OpenFailure &failure = port.lastOpenFailure();
    QCOMPARE(failure.kind, OpenFailure::Busy);
    QCOMPARE(failure.holders.size(), 1);
    QCOMPARE(failure.holders.constFirst().pid, other->pid());
}

void TestPortHolders::kernelConsoleIsRefused_data()
{
    // What the child's /sys/class/tty holds: console/active, and NAME/dev for each NAME=%pty
    // (the simulated register's device numbers) or NAME=M:m; %pty in active and name is the
    // device, %pts its name under /dev. COM1 rows see the line in place of /dev/ttyS0.
    QTest::addColumn<QString>("active");
    QTest::addColumn<QStringList>("sysfs");
    QTest::addColumn<QString>("name");
    QTest::addColumn<OpenFailure::Kind>("kind");
    // There is no zeltiscom in /dev, so the name in console/active leads to the device only
    // through the numbers in zeltiscom/dev. tty1 is a different terminal, which must not match.
    const QStringList ours{QStringLiteral("zeltiscom=%pty"), QStringLiteral("tty1=4:1")};
    QTest::newRow("named in sysfs") << "zeltiscom" << ours << "%pty" << OpenFailure::Refused;
    QTest::newRow("named in sysfs, opened through a link")
        << "zeltiscom" << ours << "%link" << OpenFailure::Refused;
    QTest::newRow("named in sysfs, opened by its name under /dev")
        << "zeltiscom" << ours << "%pts" << OpenFailure::Refused;
    // The active file lists its consoles on one line with spaces between them; a check of the
    // first name alone would let this row's port open.
    QTest::newRow("the second of two consoles")
        << "tty1 zeltiscom" << ours << "%pty" << OpenFailure::Refused;
    // Here active holds a name such as pts/3, which has no folder in the sysfs made for the test,
    // so the numbers must come from the node under /dev.
    QTest::newRow("a name only /dev has") << "%pts" << ours << "%pty" << OpenFailure::Refused;
    QTest::newRow("the console is another terminal")
        << "tty1" << ours << "%pty" << OpenFailure::None;
    // With active empty the test creates no such file at all, and a missing file must not stop the
    // port from opening.
    QTest::newRow("no console file") << "" << ours << "%pty" << OpenFailure::None;
    QTest::newRow("COM1 when booted with console=ttyS0")
        << "ttyS0" << QStringList{QStringLiteral("ttyS0=%pty")} << "COM1" << OpenFailure::Refused;
    // The counterpart of the row above: COM1 is refused for being the console, not for its name.
    QTest::newRow("COM1 when the console is elsewhere")
        << "tty1" << QStringList{QStringLiteral("ttyS0=%pty"), QStringLiteral("tty1=4:1")} << "COM1"
        << OpenFailure::None;
}

// The child gets a private mount namespace with a /sys/class/tty of the test's own over the
// real one (and, for COM1, the line over /dev/ttyS0), so that the real console is never
// touched: not its file, not its device.
void TestPortHolders::kernelConsoleIsRefused()
{
    QFETCH(QString, active);
    QFETCH(QStringList, sysfs);
    QFETCH(QString, name);
    QFETCH(OpenFailure::Kind, kind);
    if (::geteuid() != 0)
        QSKIP("needs root, for a private mount namespace with a console of the test's own");
    const bool overTtyS0 = name == QLatin1String("COM1");
    if (overTtyS0 && !QFile::exists(QStringLiteral("/dev/ttyS0")))
        QSKIP("this machine has no /dev/ttyS0 to put the line in place of");
    SimPeer sim;
    const QString pty = sim.devicePath();
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(pty).constData(), &st), 0);
    const QString numbers = QStringLiteral("%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("zeltis-com"));
    QVERIFY(QFile::link(pty, link));
    const auto fill = [&](QString text) {
        return text.replace(QLatin1String("%pty"), pty)
            .replace(QLatin1String("%pts"), pty.mid(5))
            .replace(QLatin1String("%link"), link);
    };
    const QString tty = dir.filePath(QStringLiteral("tty"));
    QVERIFY(QDir().mkpath(tty + QStringLiteral("/console")));
    if (!active.isEmpty()) {
        QFile file(tty + QStringLiteral("/console/active"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QFile::encodeName(fill(active)) + '\n');
    }
    for (const QString &entry : std::as_const(sysfs)) {
        const QStringList parts = entry.split(QLatin1Char('='));
        QVERIFY(QDir().mkpath(tty + QLatin1Char('/') + parts[0]));
        QFile file(tty + QLatin1Char('/') + parts[0] + QStringLiteral("/dev"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString(parts[1]).replace(QLatin1String("%pty"), numbers).toLatin1() + '\n');
    }

    const QByteArray ourTty = QFile::encodeName(tty);
    const QByteArray line = QFile::encodeName(pty);
    LineProgram child(
        QStringLiteral(HOLDER_PROBE), {QStringLiteral("open"), fill(name)}, std::nullopt,
        [ourTty, line, overTtyS0] {
            privateMounts();
            if (::mount(ourTty.constData(), "/sys/class/tty", nullptr, MS_BIND, nullptr) != 0)
                childFails("cannot mount over /sys/class/tty\n");
            if (overTtyS0 &&
                ::mount(line.constData(), "/dev/ttyS0", nullptr, MS_BIND, nullptr) != 0)
                childFails("cannot mount over /dev/ttyS0\n");
        });
    if (child.said().startsWith(QLatin1String("no private mount namespace")))
        QSKIP("this machine gives no private mount namespace");
    const std::optional<Seen> seen = parseSeen(child.said());
    QVERIFY2(seen, qUtf8Printable(child.said() + child.errors()));
    QCOMPARE(seen->kind, kind);
}

QTEST_GUILESS_MAIN(TestPortHolders)
#include "test_port_holders_linux.moc"
