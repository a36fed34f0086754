#pragma once

#include <QProcess>
#include <QString>

#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// The port-holder program (PORT_HOLDER, defined by the tests that use it): another process
// that opens a port through the same serial layer and keeps it until told to quit.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &portName,
                          const std::function<void()> &inChild = std::function<void()>())
    {
#ifdef Q_OS_UNIX
        if (inChild)
            m_process.setChildProcessModifier(inChild);
#else
        Q_UNUSED(inChild);
#endif
        m_process.start(QStringLiteral(PORT_HOLDER), {portName});
        if (m_process.waitForStarted() && m_process.waitForReadyRead(5000))
            m_said = QString::fromLocal8Bit(m_process.readLine().trimmed());
    }
    ~OtherProgram()
    {
        quit();
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // "open", or "failed <kind> <holder>: <reason>"
    QString said() const
    {
        return m_said;
    }
    qint64 pid() const
    {
        return m_process.processId();
    }
    bool quit()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.closeWriteChannel();
        return m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    QString m_said;
};

#ifdef Q_OS_UNIX
inline bool isRoot()
{
    return ::geteuid() == 0;
}

// While it lives, root works with the rights of "nobody", as a user outside the dialout group
// would.
class AsNobody
{
public:
    AsNobody() : m_ok(::setegid(65534) == 0 && ::seteuid(65534) == 0) {}
    ~AsNobody()
    {
        if (::seteuid(0) != 0 || ::setegid(0) != 0)
            qFatal("cannot become root again");
    }
    AsNobody(const AsNobody &) = delete;
    AsNobody &operator=(const AsNobody &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};
#endif
