#pragma once

#include <QProcess>
#include <QString>

#include <functional>

// The port-holder program (PORT_HOLDER, defined by the tests that use it): another process
// that opens a port through the same serial layer and keeps it until told to quit. prepare
// sets the process up before it starts.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &portName,
                          const std::function<void(QProcess &)> &prepare = {})
    {
        if (prepare)
            prepare(m_process);
        m_process.start(QStringLiteral(PORT_HOLDER), {portName});
        if (m_process.waitForStarted() && m_process.waitForReadyRead(5000))
            m_said = QString::fromLocal8Bit(m_process.readLine().trimmed());
    }
    ~OtherProgram() { quit(); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // "open", or "failed <kind> <holder>: <reason>"
    QString said() const { return m_said; }
    qint64 pid() const { return m_process.processId(); }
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
