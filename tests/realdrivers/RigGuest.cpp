/*
 * Boots a QEMU guest under timeout and steers it over two local sockets. On the control socket,
 * where this side listens and QEMU connects, start() sends one command line and wait() reads back
 * its "done" line. On the monitor socket, where QEMU listens, qmp() sends JSON commands and sets
 * aside the events it meets for waitForEvent(). Rewiring and replugging are built on these two
 * paths. boot() must succeed before the rest is of use, and the calls block and share the two line
 * buffers, so they belong on one thread, one after another.
 */
#include "RigGuest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

namespace {

// These ids go on QEMU's command line and are named again in the monitor commands, so both uses
// must agree.
constexpr const char *SerialChardev = "ttyS1-far";
constexpr const char *UsbDevice = "ftdi";

// Each replug gets an id of its own: ttyUSB0-far-1 at boot, ttyUSB0-far-2 after the first replug.
// The new chardev thus cannot clash with the one before it.
QString usbChardev(int generation)
{
    return QStringLiteral("ttyUSB0-far-%1").arg(generation);
}

QJsonObject serialBackend(const QString &pty)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("serial")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("device"), pty}}}};
}

QString failure(const QJsonObject &answer)
{
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

} // namespace

RigGuest::~RigGuest()
{
    if (m_qemu.state() != QProcess::NotRunning) {
        // timeout hands the signal on to QEMU; killed, it would leave QEMU running.
        m_qemu.terminate();
        // Longer than timeout's --kill-after of 5 seconds, so a QEMU that ignores the first signal
        // is killed by timeout before timeout itself is.
        if (!m_qemu.waitForFinished(10000))
            m_qemu.kill();
    }
}

bool RigGuest::boot(const Paths &paths, QString *why)
{
    m_paths = paths;
    const QString control = paths.workDir + QStringLiteral("/control.sock");
    const QString monitor = paths.workDir + QStringLiteral("/qmp.sock");
    // listen() fails if a socket file of that name was left behind.
    QFile::remove(control);
    QFile::remove(monitor);
    // QEMU connects to the control port's socket: it must be there before QEMU starts.
    if (!m_control.listen(control)) {
        *why = QStringLiteral("cannot listen on %1: %2").arg(control, m_control.errorString());
        return false;
    }
    const QString kill = QString::number(paths.timeoutSeconds);
    // The order matters: timeout's option, its limit in seconds, then QEMU and QEMU's own
    // arguments. With panic=-1 a panicking kernel reboots at once, and -no-reboot turns that into
    // QEMU's exit, so a crashed guest ends instead of hanging.
    QStringList args = {
        QStringLiteral("--kill-after=5"), kill, paths.qemu,
        // The software CPU: KVM is not there on every machine, or does not work.
        QStringLiteral("-accel"), QStringLiteral("tcg,thread=multi"), QStringLiteral("-cpu"),
        QStringLiteral("max"), QStringLiteral("-smp"), QStringLiteral("1"), QStringLiteral("-m"),
        QStringLiteral("1024"), QStringLiteral("-nodefaults"), QStringLiteral("-no-reboot"),
        QStringLiteral("-display"), QStringLiteral("none"), QStringLiteral("-nic"),
        QStringLiteral("none"), QStringLiteral("-kernel"), paths.kernel, QStringLiteral("-initrd"),
        paths.initramfs, QStringLiteral("-append"), QStringLiteral("console=ttyS0 quiet panic=-1"),
        // ttyS0: the kernel's console, into a file.
        QStringLiteral("-chardev"),
        QStringLiteral("file,id=console,path=%1/console.log").arg(paths.workDir),
        QStringLiteral("-device"), QStringLiteral("isa-serial,chardev=console,index=0"),
        QStringLiteral("-fsdev"),
        QStringLiteral("local,id=host,path=/,security_model=none,readonly=on,multidevs=remap"),
        QStringLiteral("-device"), QStringLiteral("virtio-9p-pci,fsdev=host,mount_tag=host"),
        QStringLiteral("-fsdev"),
        QStringLiteral("local,id=out,path=%1,security_model=none").arg(paths.resultsDir),
        QStringLiteral("-device"), QStringLiteral("virtio-9p-pci,fsdev=out,mount_tag=out"),
        QStringLiteral("-device"), QStringLiteral("virtio-serial-pci"), QStringLiteral("-chardev"),
        QStringLiteral("socket,id=control,path=%1").arg(control), QStringLiteral("-device"),
        QStringLiteral("virtserialport,chardev=control,name=control"),
        // The devices under test.
        QStringLiteral("-chardev"),
        QStringLiteral("serial,id=%1,path=%2").arg(QLatin1String(SerialChardev), paths.serialPty),
        QStringLiteral("-device"),
        QStringLiteral("isa-serial,chardev=%1,index=1").arg(QLatin1String(SerialChardev)),
        QStringLiteral("-device"), QStringLiteral("qemu-xhci,id=xhci"), QStringLiteral("-chardev"),
        QStringLiteral("serial,id=%1,path=%2").arg(usbChardev(m_usbGeneration), paths.usbPty),
        QStringLiteral("-device"),
        // Plugged in whatever its far end does: a register that hangs up is not a pulled plug.
        QStringLiteral("usb-serial,id=%1,chardev=%2,always-plugged=on")
            .arg(QLatin1String(UsbDevice), usbChardev(m_usbGeneration)),
        QStringLiteral("-qmp"), QStringLiteral("unix:%1,server=on,wait=off").arg(monitor)};
    m_qemu.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_qemu.setStandardOutputFile(paths.workDir + QStringLiteral("/qemu.out"));
    m_qemu.start(QStringLiteral("timeout"), args);
    // This shows that timeout is running, not yet QEMU. A QEMU that rejects its arguments shows up
    // below, as no connection to the control port.
    if (!m_qemu.waitForStarted()) {
        *why = QStringLiteral("timeout/QEMU did not start: %1").arg(m_qemu.errorString());
        return false;
    }
    // The control port comes first: QEMU makes its chardevs before it listens on the monitor.
    if (!m_control.waitForNewConnection(60000)) {
        *why = QStringLiteral("QEMU did not connect to the control port");
        return false;
    }
    // The socket is a child of m_control, which deletes it; nothing here may.
    m_guest = m_control.nextPendingConnection();
    const QDeadlineTimer connectBy(30000);
    // The monitor's socket may not exist yet, and then connecting fails at once; the short sleep
    // keeps the retries from spinning. The loop does not say how it ended, so the state is checked
    // after it.
    while (!connectBy.hasExpired()) {
        m_monitor.connectToServer(monitor);
        if (m_monitor.waitForConnected(1000))
            break;
        QThread::msleep(20);
    }
    QJsonObject greeting;
    // QEMU sends its greeting unasked. It has to be read here, or qmp() would take it for the
    // answer to its first command.
    if (m_monitor.state() != QLocalSocket::ConnectedState || !readQmpLine(greeting, 30000) ||
        !greeting.contains(QStringLiteral("QMP"))) {
        *why = QStringLiteral("no QEMU monitor at %1").arg(monitor);
        return false;
    }
    // Until this command is accepted, the monitor refuses the others.
    if (qmp(QStringLiteral("qmp_capabilities")).contains(QStringLiteral("error"))) {
        *why = QStringLiteral("the QEMU monitor refused its capabilities");
        return false;
    }
    QByteArray line;
    if (!readControlLine(line, 120000) || line != "ready") {
        *why = QStringLiteral("the guest did not come up; its console:\n%1").arg(console());
        return false;
    }
    return true;
}

QString RigGuest::gone()
{
    // The sockets can close shortly before the process has ended, hence the second's wait before
    // calling it still running.
    if (m_qemu.state() == QProcess::Running && !m_qemu.waitForFinished(1000))
        return QString();
    // timeout passes QEMU's own end on: a signal is 128 + its number.
    return QStringLiteral(": QEMU has ended, status %1").arg(m_qemu.exitCode());
}

QString RigGuest::console() const
{
    QFile file(m_paths.workDir + QStringLiteral("/console.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(4000))
                                          : QString();
}

// The buffer is searched before the socket or the deadline is looked at, so lines that came in one
// read are handed out one by one, even after the guest has gone. From "ready\ndone a 0\n" the
// first call gives "ready" and leaves "done a 0\n" for the next.
bool RigGuest::readControlLine(QByteArray &line, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const qsizetype end = m_controlBuffer.indexOf('\n');
        if (end >= 0) {
            line = m_controlBuffer.left(end).trimmed();
            m_controlBuffer.remove(0, end + 1);
            return true;
        }
        if (!m_guest || m_guest->state() != QLocalSocket::ConnectedState || deadline.hasExpired())
            return false;
        if (m_guest->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000))))
            m_controlBuffer += m_guest->readAll();
    }
}

bool RigGuest::readQmpLine(QJsonObject &message, int timeoutMs)
{
    // With a timeout of 0 a line already in the buffer is still returned, but the socket is not
    // read.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const qsizetype end = m_qmpBuffer.indexOf('\n');
        if (end >= 0) {
            // A line that is not a JSON object gives an empty message, yet still counts as read.
            message = QJsonDocument::fromJson(m_qmpBuffer.left(end)).object();
            m_qmpBuffer.remove(0, end + 1);
            return true;
        }
        if (m_monitor.state() != QLocalSocket::ConnectedState || deadline.hasExpired())
            return false;
        if (m_monitor.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000))))
            m_qmpBuffer += m_monitor.readAll();
    }
}

bool RigGuest::start(const QString &id, const QString &command)
{
    // One at a time: a case that failed half way may have left its command running.
    if (!m_running.isEmpty() && wait() < 0)
        return false;
    // The protocol is one line per command: a newline inside would send the rest as a second one.
    if (!m_guest || command.contains(QLatin1Char('\n')))
        return false;
    m_running = id;
    m_guest->write((id + QLatin1Char(' ') + command + QLatin1Char('\n')).toUtf8());
    return m_guest->waitForBytesWritten(10000);
}

int RigGuest::wait(int timeoutMs)
{
    // The space after the id keeps "print" from matching "done print2 0". For the id "compare",
    // the line "done compare 0" gives status 0.
    const QByteArray expected = QStringLiteral("done %1 ").arg(m_running).toUtf8();
    // Cleared before reading, so that after a timeout the next start() does not wait for the same
    // command again.
    m_running.clear();
    QByteArray line;
    // Other lines are skipped, such as the late end of a command given up earlier. The timeout
    // starts anew with each line read.
    while (readControlLine(line, timeoutMs)) {
        if (line.startsWith(expected)) {
            bool ok = false;
            const int status = line.mid(expected.size()).toInt(&ok);
            return ok ? status : -1;
        }
    }
    return -1;
}

// An unreadable file and a command that printed nothing both give an empty string.
QString RigGuest::output(const QString &id) const
{
    QFile file(m_paths.resultsDir + QLatin1Char('/') + id + QStringLiteral(".out"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QJsonObject RigGuest::qmp(const QString &execute, const QJsonObject &arguments)
{
    QJsonObject command{{QStringLiteral("execute"), execute}};
    if (!arguments.isEmpty())
        command.insert(QStringLiteral("arguments"), arguments);
    m_monitor.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    m_monitor.waitForBytesWritten(10000);
    QJsonObject message;
    // An event can arrive ahead of the answer, as DEVICE_DELETED may for device_del. It is kept,
    // since waitForEvent() would otherwise wait for something already past.
    while (readQmpLine(message, 30000)) {
        if (message.contains(QStringLiteral("event")))
            m_events << message;
        else
            return message;
    }
    // Made up in the shape of QEMU's own errors, so callers need to test for one key alone.
    return QJsonObject{{QStringLiteral("error"), QStringLiteral("no answer from QEMU") + gone()}};
}

bool RigGuest::waitForEvent(const QString &name, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (qsizetype i = 0; i < m_events.size(); ++i) {
            if (m_events[i].value(QStringLiteral("event")).toString() == name) {
                // Taken out once seen, or the next pull would be satisfied by this one's event.
                m_events.removeAt(i);
                return true;
            }
        }
        QJsonObject message;
        // A negative time would mean no limit to QDeadlineTimer, so it is held at 0.
        if (!readQmpLine(message, int(qMax<qint64>(deadline.remainingTime(), 0))))
            return false;
        m_events << message;
    }
}

bool RigGuest::rewireSerial(const QString &pty, QString *why)
{
    // The backend is swapped under the same id, so the UART stays in the guest throughout.
    const QJsonObject answer =
        qmp(QStringLiteral("chardev-change"), {{QStringLiteral("id"), QLatin1String(SerialChardev)},
                                               {QStringLiteral("backend"), serialBackend(pty)}});
    if (answer.contains(QStringLiteral("error"))) {
        *why = QStringLiteral("chardev-change: %1").arg(failure(answer));
        return false;
    }
    return true;
}

bool RigGuest::pullUsb(QString *why)
{
    const QJsonObject answer =
        qmp(QStringLiteral("device_del"), {{QStringLiteral("id"), QLatin1String(UsbDevice)}});
    if (answer.contains(QStringLiteral("error"))) {
        *why = QStringLiteral("device_del: %1").arg(failure(answer));
        return false;
    }
    // Set before the wait: the request is accepted, and a later replugUsb() must not ask for the
    // removal twice, even if the event stays away.
    m_usbPlugged = false;
    if (!waitForEvent(QStringLiteral("DEVICE_DELETED"))) {
        *why = QStringLiteral("QEMU did not say that the adapter was gone");
        return false;
    }
    return true;
}

bool RigGuest::replugUsb(const QString &pty, QString *why)
{
    if (m_usbPlugged && !pullUsb(why))
        return false;
    // Until the guest's driver has let go of the old one, the new one would be ttyUSB1.
    if (run(QStringLiteral("unplugged"),
            QStringLiteral("while [ -e /dev/ttyUSB0 ]; do sleep 0.02; done")) != 0) {
        *why = QStringLiteral("the guest kept ttyUSB0 after the adapter was pulled out");
        return false;
    }
    // Must come after the device is gone, as a chardev in use cannot be removed, and before the
    // generation goes up, as it names the old id. The answer is not looked at: after an earlier
    // failed chardev-add there is nothing to remove.
    qmp(QStringLiteral("chardev-remove"), {{QStringLiteral("id"), usbChardev(m_usbGeneration)}});
    ++m_usbGeneration;
    QJsonObject answer =
        qmp(QStringLiteral("chardev-add"), {{QStringLiteral("id"), usbChardev(m_usbGeneration)},
                                            {QStringLiteral("backend"), serialBackend(pty)}});
    if (answer.contains(QStringLiteral("error"))) {
        *why = QStringLiteral("chardev-add: %1").arg(failure(answer));
        return false;
    }
    answer =
        qmp(QStringLiteral("device_add"), {{QStringLiteral("driver"), QStringLiteral("usb-serial")},
                                           {QStringLiteral("id"), QLatin1String(UsbDevice)},
                                           {QStringLiteral("bus"), QStringLiteral("xhci.0")},
                                           {QStringLiteral("chardev"), usbChardev(m_usbGeneration)},
                                           {QStringLiteral("always-plugged"), true}});
    if (answer.contains(QStringLiteral("error"))) {
        *why = QStringLiteral("device_add: %1").arg(failure(answer));
        return false;
    }
    // Set before the guest is asked: QEMU has the device now, so the next replug must pull it out
    // even if ttyUSB0 never appears.
    m_usbPlugged = true;
    // The loop has no limit of its own; run()'s timeout ends the wait.
    if (run(QStringLiteral("plugged"),
            QStringLiteral("until [ -c /dev/ttyUSB0 ] && "
                           "[ -e /sys/bus/usb-serial/devices/ttyUSB0/latency_timer ]; "
                           "do sleep 0.02; done")) != 0) {
        *why = QStringLiteral("the guest did not get ttyUSB0 again");
        return false;
    }
    return true;
}

void RigGuest::powerOff()
{
    if (m_guest && m_guest->state() == QLocalSocket::ConnectedState) {
        // Written directly, not through start(), which would first wait for a command still
        // running.
        m_guest->write("poweroff now\n");
        m_guest->waitForBytesWritten(5000);
    }
    // The end is not awaited after this signal; the destructor does that.
    if (!m_qemu.waitForFinished(30000))
        m_qemu.terminate();
}
