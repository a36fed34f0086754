#pragma once

// Linux: other programs at a serial line for the tests (holder-probe, HOLDER_PROBE, defined by
// the tests that use it), started as root, or as a user in dialout through setpriv.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr uid_t OtherUser = 65534; // nobody, made a member of dialout for these tests

inline gid_t dialoutGroup()
{
    const group *dialout = ::getgrnam("dialout");
    return dialout ? dialout->gr_gid : 20; // Debian's number
}

// A program beside the test, optionally as another user in dialout, or prepared in the child
// before it starts; it runs until its standard input closes.
class LineProgram
{
public:
    LineProgram(const QString &program, const QStringList &arguments,
                std::optional<uid_t> user = std::nullopt,
                const std::function<void()> &inChild = std::function<void()>())
    {
        QString run = program;
        QStringList args = arguments;
        if (user) {
            args = QStringList{QStringLiteral("--reuid=%1").arg(*user),
                               QStringLiteral("--regid=%1").arg(*user),
                               QStringLiteral("--groups=%1").arg(dialoutGroup()), program} +
                   args;
            run = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        }
        if (inChild)
            m_process.setChildProcessModifier(inChild);
        m_process.start(run, args);
        if (m_process.waitForStarted() && m_process.waitForReadyRead(10000))
            m_said = QString::fromLocal8Bit(m_process.readLine().trimmed());
    }
    ~LineProgram()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    LineProgram(const LineProgram &) = delete;
    LineProgram &operator=(const LineProgram &) = delete;

    QString said() const { return m_said; }
    qint64 pid() const { return m_process.processId(); }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QString m_said;
};

// The line to the simulated register as a serial port is: root:dialout, 0660.
inline void likeASerialPort(const QString &device)
{
    const QByteArray path = QFile::encodeName(device);
    if (::chown(path.constData(), 0, dialoutGroup()) != 0 || ::chmod(path.constData(), 0660) != 0)
        qFatal("cannot give %s to dialout", path.constData());
}

inline bool canRunAsAnotherUser()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

#ifdef HOLDER_PROBE
// holder-probe hold: another program with the device open, with the lock given (none, flock,
// record, excl, session) and under the command name given.
inline std::unique_ptr<LineProgram> holder(const QString &lock, const QString &name,
                                           const QString &device,
                                           std::optional<uid_t> user = std::nullopt)
{
    return std::make_unique<LineProgram>(QStringLiteral(HOLDER_PROBE),
                                         QStringList{QStringLiteral("hold"), lock, name, device},
                                         user);
}
#endif
