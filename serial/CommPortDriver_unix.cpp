#include "CommPortDriver.h"

#include "PortName.h"

#include <QDeadlineTimer>
#include <QSerialPort>

struct TCommPortDriver::Private
{
    QSerialPort port;
};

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

bool TCommPortDriver::fail(OpenFailure::Kind kind, const QString &reason)
{
    m_openFailure.kind = kind;
    m_openFailure.reason = reason;
    return false;
}

namespace {

OpenFailure::Kind failureKind(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return OpenFailure::NoSuchDevice;
    case QSerialPort::PermissionError:
        return OpenFailure::AccessDenied;
    default:
        return OpenFailure::Other;
    }
}

} // namespace

bool TCommPortDriver::open()
{
    if (isOpen())
        return true;
    m_openFailure = {};
    m_deviceFailed = false;

    const QString location = serial::systemLocationForPortName(m_portName);
    if (location.isEmpty())
        return fail(OpenFailure::NoName, QStringLiteral("Имя порта не задано"));

    auto p = std::make_unique<Private>();
    QSerialPort *port = &p->port;
    port->setPortName(location);
    // QSerialPort takes the device exclusively (a lock file and TIOCEXCL), so a second opener
    // fails while we hold it.
    if (!port->open(QIODevice::ReadWrite))
        return fail(failureKind(port->error()), port->errorString());
    const bool configured = port->setBaudRate(BaudRate) && port->setDataBits(QSerialPort::Data8) &&
                            port->setParity(QSerialPort::NoParity) &&
                            port->setStopBits(QSerialPort::OneStop) &&
                            port->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        const QString reason = port->errorString();
        port->close();
        return fail(OpenFailure::NotSerial, reason);
    }
    // Pseudo-terminals and some USB adapters have no modem control lines; that is no reason
    // to refuse the port.
    port->setDataTerminalReady(true);
    port->setRequestToSend(true);
    port->clearError();
    port->setReadBufferSize(QueueSize);
    port->clear(QSerialPort::AllDirections);
    port->clearError();
    d = std::move(p);
    return true;
}

bool TCommPortDriver::isOpen() const
{
    return d && d->port.isOpen();
}

void TCommPortDriver::close()
{
    if (!d)
        return;
    d->port.close();
    d.reset();
    m_deviceFailed = false;
}

namespace {

// A lost device (EIO, ENXIO) is final; everything else is left to the timeout.
void noteError(QSerialPort &port, bool &deviceFailed)
{
    if (port.error() == QSerialPort::ResourceError)
        deviceFailed = true;
    port.clearError();
}

} // namespace

bool TCommPortDriver::sendByte(std::uint8_t byte)
{
    if (!isOpen() || m_deviceFailed)
        return false;
    const char c = static_cast<char>(byte);
    if (d->port.write(&c, 1) != 1) {
        noteError(d->port, m_deviceFailed);
        return false;
    }
    // flush() writes straight to the driver when it has room, which is nearly always; only a
    // full queue makes us wait. Its error is not judged: QSerialPort reports a full queue
    // (EAGAIN) as a resource error, the same as a lost device. Once the wait below has seen
    // the device writable, a resource error is real.
    d->port.flush();
    d->port.clearError();
    const QDeadlineTimer deadline(OutputTimeoutMs);
    while (d->port.bytesToWrite() > 0) {
        if (d->port.error() != QSerialPort::NoError) {
            noteError(d->port, m_deviceFailed);
            if (m_deviceFailed)
                break;
        }
        if (deadline.hasExpired() || !d->port.waitForBytesWritten(int(deadline.remainingTime()))) {
            noteError(d->port, m_deviceFailed);
            if (d->port.bytesToWrite() > 0 || m_deviceFailed)
                break;
        }
    }
    if (d->port.bytesToWrite() > 0) {
        // The byte was not taken; it must not go out later behind the caller's back.
        d->port.clear(QSerialPort::Output);
        d->port.clearError();
        return false;
    }
    return !m_deviceFailed;
}

bool TCommPortDriver::readByte(std::uint8_t &byte)
{
    if (!isOpen() || m_deviceFailed)
        return false;
    if (d->port.bytesAvailable() == 0 && !d->port.waitForReadyRead(InputTimeoutMs)) {
        noteError(d->port, m_deviceFailed);
        return false;
    }
    char c = 0;
    if (d->port.read(&c, 1) != 1) {
        noteError(d->port, m_deviceFailed);
        return false;
    }
    byte = static_cast<std::uint8_t>(c);
    return true;
}
