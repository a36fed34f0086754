#include "CommPortDriver.h"

#include "PortName.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSerialPort>

TCommPortDriver::TCommPortDriver() = default;

TCommPortDriver::~TCommPortDriver()
{
    close();
}

void TCommPortDriver::setPortName(const QString &name)
{
    if (!isOpen())
        m_portName = name;
}

bool TCommPortDriver::open()
{
    if (isOpen())
        return true;
    m_lastOpenError.clear();
    m_deviceFailed = false;

    const QString location = serial::systemLocationForPortName(m_portName);
    if (location.isEmpty()) {
        m_lastOpenError = QCoreApplication::translate("TCommPortDriver", "Имя порта не задано");
        return false;
    }

    auto port = std::make_unique<QSerialPort>();
    port->setPortName(location);
    // QSerialPort takes the device exclusively (a lock file and TIOCEXCL on Unix, an unshared
    // handle on Windows), so a second opener fails while we hold it.
    if (!port->open(QIODevice::ReadWrite)) {
        m_lastOpenError = port->errorString();
        return false;
    }
    const bool configured = port->setBaudRate(BaudRate) && port->setDataBits(QSerialPort::Data8) &&
                            port->setParity(QSerialPort::NoParity) &&
                            port->setStopBits(QSerialPort::OneStop) &&
                            port->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        m_lastOpenError = port->errorString();
        port->close();
        return false;
    }
    // Pseudo-terminals and some USB adapters have no modem control lines; that is no reason
    // to refuse the port.
    port->setDataTerminalReady(true);
    port->setRequestToSend(true);
    port->clearError();
    port->setReadBufferSize(QueueSize);
    port->clear(QSerialPort::AllDirections);
    port->clearError();
    m_port = std::move(port);
    return true;
}

bool TCommPortDriver::isOpen() const
{
    return m_port && m_port->isOpen();
}

void TCommPortDriver::close()
{
    if (!m_port)
        return;
    m_port->close();
    m_port.reset();
    m_deviceFailed = false;
}

void TCommPortDriver::noteError()
{
    // A lost device (EIO, ENXIO) is final; everything else is left to the timeout.
    if (m_port->error() == QSerialPort::ResourceError)
        m_deviceFailed = true;
    m_port->clearError();
}

bool TCommPortDriver::sendByte(std::uint8_t byte)
{
    if (!isOpen() || m_deviceFailed)
        return false;
    const char c = static_cast<char>(byte);
    if (m_port->write(&c, 1) != 1) {
        noteError();
        return false;
    }
    // flush() writes straight to the driver when it has room, which is nearly always; only a
    // full queue makes us wait. Its error is not judged: QSerialPort reports a full queue
    // (EAGAIN) as a resource error, the same as a lost device. Once the wait below has seen
    // the device writable, a resource error is real.
    m_port->flush();
    m_port->clearError();
    const QDeadlineTimer deadline(OutputTimeoutMs);
    while (m_port->bytesToWrite() > 0) {
        if (m_port->error() != QSerialPort::NoError) {
            noteError();
            if (m_deviceFailed)
                break;
        }
        if (deadline.hasExpired() || !m_port->waitForBytesWritten(int(deadline.remainingTime()))) {
            noteError();
            if (m_port->bytesToWrite() > 0 || m_deviceFailed)
                break;
        }
    }
    if (m_port->bytesToWrite() > 0) {
        // The byte was not taken; it must not go out later behind the caller's back.
        m_port->clear(QSerialPort::Output);
        m_port->clearError();
        return false;
    }
    return !m_deviceFailed;
}

bool TCommPortDriver::readByte(std::uint8_t &byte)
{
    if (!isOpen() || m_deviceFailed)
        return false;
    if (m_port->bytesAvailable() == 0 && !m_port->waitForReadyRead(InputTimeoutMs)) {
        noteError();
        return false;
    }
    char c = 0;
    if (m_port->read(&c, 1) != 1) {
        noteError();
        return false;
    }
    byte = static_cast<std::uint8_t>(c);
    return true;
}
