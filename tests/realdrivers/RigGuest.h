#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// A guest of this machine's own kernel under QEMU (software CPU: the rig must not depend on
// KVM), on the host's root shared read-only, with a 16550 UART (ttyS1) and an FTDI adapter on
// xHCI (ttyUSB0), each wired to a pseudo-terminal of the host. Commands run in it one at a
// time through a control port; what they print lands in the results folder.
class RigGuest
{
public:
    struct Paths
    {
        QString qemu;          // qemu-system-x86_64
        QString kernel;        // the uncompressed kernel
        QString initramfs;     // made by make-guest
        QString workDir;       // the sockets and the console's log
        QString resultsDir;    // shared writable with the guest, at /run/out in it
        QString serialPty;     // ttyS1's far end
        QString usbPty;        // ttyUSB0's far end
        int timeoutSeconds{0}; // QEMU is killed after this, whatever happens
    };

    ~RigGuest();

    // Boots it and waits until it takes commands; false with the reason otherwise.
    bool boot(const Paths &paths, QString *why);
    // The console's output, for a failure's message.
    QString console() const;

    // Starts COMMAND (a line of sh) in the guest; its output goes to resultsDir/ID.out.
    bool start(const QString &id, const QString &command);
    // Waits until the command started last has ended; its exit status, or -1 when the guest
    // went away or did not finish in time.
    int wait(int timeoutMs = 120000);
    int run(const QString &id, const QString &command, int timeoutMs = 120000)
    {
        return start(id, command) ? wait(timeoutMs) : -1;
    }
    QString output(const QString &id) const;

    // A command through QEMU's monitor protocol; its answer (with "return" or "error").
    QJsonObject qmp(const QString &execute, const QJsonObject &arguments = {});
    // Waits for an event of QEMU's, such as DEVICE_DELETED; also one that came before.
    bool waitForEvent(const QString &name, int timeoutMs = 30000);

    // ttyS1's far end moved to another pseudo-terminal.
    bool rewireSerial(const QString &pty, QString *why);
    // The FTDI adapter plugged in again (pulled out first if it is still there) with its far
    // end on another pseudo-terminal; returns once the guest has ttyUSB0 again.
    bool replugUsb(const QString &pty, QString *why);
    // The FTDI adapter pulled out, as a user pulls it; returns once QEMU says it is gone.
    bool pullUsb(QString *why);
    bool usbPlugged() const { return m_usbPlugged; }

    void powerOff();

private:
    bool readControlLine(QByteArray &line, int timeoutMs);
    bool readQmpLine(QJsonObject &message, int timeoutMs);
    // What became of QEMU, when it stopped answering: empty while it runs.
    QString gone();

    Paths m_paths;
    QProcess m_qemu;
    QLocalServer m_control;
    QLocalSocket *m_guest = nullptr;
    QLocalSocket m_monitor;
    QByteArray m_controlBuffer;
    QByteArray m_qmpBuffer;
    QList<QJsonObject> m_events;
    QString m_running;
    bool m_usbPlugged = true;
    int m_usbGeneration = 1;
};
