#include "CommPortDriver.h"

#include "DeviceInfo.h"
#include "TransferTexts.h"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <thread>

#include <windows.h>

struct TCommPortDriver::Private
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    int readTimeoutMs = 0; // what the port's read timeout is set to now
};

TCommPortDriver::TCommPortDriver() = default;

TCommPortDriver::~TCommPortDriver()
{
    close();
}

namespace {

// In Russian where the system has its messages in Russian, otherwise in its own language;
// empty where the system had no complaint.
QString systemMessage(DWORD error)
{
    if (error == NO_ERROR)
        return QString(); // its words for that are "the operation completed successfully"
    wchar_t *text = nullptr;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length =
        FormatMessageW(flags, nullptr, error, MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA),
                       reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    if (length == 0)
        length = FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0,
                                nullptr);
    QString message = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                 : QStringLiteral("Ошибка Windows %1").arg(error);
    LocalFree(text);
    return message;
}

bool isComName(const QString &name)
{
    static const QRegularExpression com(QStringLiteral("^COM[0-9]+$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return com.match(name).hasMatch();
}

OpenFailure::Kind failureKind(DWORD error, bool comPort)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return OpenFailure::NoSuchDevice;
    case ERROR_ACCESS_DENIED:
        // Windows refuses a COM port that another program holds this way.
        return comPort ? OpenFailure::Busy : OpenFailure::AccessDenied;
    case ERROR_SHARING_VIOLATION:
        return OpenFailure::Busy;
    default:
        return OpenFailure::Other;
    }
}

// A call on a port whose device went away (a pulled USB adapter): our own words for the errors
// that mean that, the system's for the rest.
QString transferMessage(DWORD error)
{
    switch (error) {
    case ERROR_NOT_READY: // Wine's word for a hung-up terminal (EIO)
    case ERROR_OPERATION_ABORTED:
        return serial::text::hungUp();
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_BAD_COMMAND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_ACCESS_DENIED: // a pulled USB adapter's handle, on some drivers
        return serial::text::deviceRemoved();
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return serial::text::deviceInputOutputError();
    default:
        return systemMessage(error);
    }
}

// Whether the port still answers: a read or write that ran out of time on a device that has
// gone fails here.
bool stillThere(HANDLE handle, DWORD &error)
{
    DWORD errors = 0;
    COMSTAT status{};
    if (ClearCommError(handle, &errors, &status))
        return true;
    error = GetLastError();
    return false;
}

} // namespace

bool TCommPortDriver::openDevice(const QString &location)
{
    // "COM10" and above open only through the device namespace; the short ones do as well.
    const bool comPort = isComName(location);
    const QString path = comPort ? QStringLiteral("\\\\.\\") + location : location;
    m_device = path;
    HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                    0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return fail(failureKind(error, comPort), systemMessage(error));
    }
    auto failAndClose = [&](OpenFailure::Kind kind) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        return fail(kind, systemMessage(error));
    };
    // A file or a console opens as well as a port; only a port takes line settings. The type
    // of a file is no failure of the system's, and leaves its last error as it was.
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_CHAR) {
        const DWORD error = type == FILE_TYPE_UNKNOWN ? GetLastError() : NO_ERROR;
        CloseHandle(handle);
        return fail(OpenFailure::NotSerial, systemMessage(error));
    }
    if (!SetupComm(handle, QueueSize, QueueSize))
        return failAndClose(OpenFailure::NotSerial);

    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle, &dcb))
        return failAndClose(OpenFailure::NotSerial);
    dcb.BaudRate = BaudRate;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE; // a framing error must not stop every later read and write
    if (!SetCommState(handle, &dcb))
        return failAndClose(OpenFailure::NotSerial);

    // A send gives up after OutputTimeoutMs without progress; one byte a call makes that the
    // whole call's limit. A read returns with the first byte or after InputTimeoutMs.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = InputTimeoutMs;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = OutputTimeoutMs;
    if (!SetCommTimeouts(handle, &timeouts))
        return failAndClose(OpenFailure::NotSerial);
    if (!PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT))
        return failAndClose(OpenFailure::NotSerial);

    d = std::make_unique<Private>();
    d->handle = handle;
    d->readTimeoutMs = InputTimeoutMs;
    m_description.modemLines = PortDescription::ModemLines::On; // DTR_CONTROL_ENABLE, RTS too
    // Windows drops DTR and RTS when the last handle closes.
    m_description.closeKnown = true;
    m_description.linesDropAtClose = true;
    // No low-latency switch here: the FTDI driver's latency timer is the user's setting, which
    // the log tells how to lower.
    serial::describeDevice(location, m_description);
    return true;
}

PortSettings TCommPortDriver::settings() const
{
    PortSettings settings;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!isOpen() || !GetCommState(d->handle, &dcb))
        return settings;
    settings.known = true;
    settings.baudRate = int(dcb.BaudRate);
    settings.dataBits = dcb.ByteSize;
    switch (dcb.Parity) {
    case EVENPARITY:
        settings.parity = PortSettings::Parity::Even;
        break;
    case ODDPARITY:
        settings.parity = PortSettings::Parity::Odd;
        break;
    case MARKPARITY:
        settings.parity = PortSettings::Parity::Mark;
        break;
    case SPACEPARITY:
        settings.parity = PortSettings::Parity::Space;
        break;
    default:
        break;
    }
    settings.stopBits = dcb.StopBits == TWOSTOPBITS    ? PortSettings::StopBits::Two
                        : dcb.StopBits == ONE5STOPBITS ? PortSettings::StopBits::OneAndHalf
                                                       : PortSettings::StopBits::One;
    settings.hardwareFlow = dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE;
    settings.softwareFlow = dcb.fOutX || dcb.fInX;
    return settings;
}

bool TCommPortDriver::isOpen() const
{
    return d && d->handle != INVALID_HANDLE_VALUE;
}

void TCommPortDriver::close()
{
    if (!d)
        return;
    drain();
    CloseHandle(d->handle);
    d.reset();
    m_deviceFailed = false;
    m_drainDoubt.clear();
}

// A call that fails, rather than one that times out (which succeeds with nothing done), means
// the device is gone: a pulled USB adapter, a closed far end. A timeout is checked with
// ClearCommError, which fails on a device that has gone.
bool TCommPortDriver::sendByte(std::uint8_t byte)
{
    if (!isOpen() || m_deviceFailed)
        return false;
    DWORD written = 0;
    if (!WriteFile(d->handle, &byte, 1, &written, nullptr))
        return lineGone(transferMessage(GetLastError()));
    if (written == 1) {
        m_drained = false;
        return true;
    }
    DWORD error = 0;
    if (!stillThere(d->handle, error))
        return lineGone(transferMessage(error));
    // Timed out: the byte must not go out later behind the caller's back.
    PurgeComm(d->handle, PURGE_TXCLEAR | PURGE_TXABORT);
    return false;
}

bool TCommPortDriver::readByte(std::uint8_t &byte, int timeoutMs)
{
    if (!isOpen() || m_deviceFailed)
        return false;
    if (timeoutMs != d->readTimeoutMs) {
        // All zeros would mean no timeout at all; "at once" is an endless interval instead.
        COMMTIMEOUTS timeouts{};
        if (timeoutMs <= 0)
            timeouts.ReadIntervalTimeout = MAXDWORD;
        else
            timeouts.ReadTotalTimeoutConstant = DWORD(timeoutMs);
        timeouts.WriteTotalTimeoutConstant = OutputTimeoutMs;
        if (!SetCommTimeouts(d->handle, &timeouts))
            return lineGone(transferMessage(GetLastError()));
        d->readTimeoutMs = timeoutMs;
    }
    DWORD read = 0;
    std::uint8_t c = 0;
    if (timeoutMs > 0)
        ++m_systemWaits;
    if (!ReadFile(d->handle, &c, 1, &read, nullptr))
        return lineGone(transferMessage(GetLastError()));
    if (read != 1) {
        DWORD error = 0;
        if (!stillThere(d->handle, error))
            return lineGone(transferMessage(error));
        return false;
    }
    byte = c;
    return true;
}

// The driver's output queue (ClearCommError) waited for its time on the wire and a margin, then
// FlushFileBuffers for what the hardware holds. Not FlushFileBuffers alone: it has no bound,
// and Wine maps it to discarding the output (tcflush) where the queue is not yet empty.
bool TCommPortDriver::drain()
{
    using namespace std::chrono;
    if (!isOpen())
        return true;
    if (m_deviceFailed)
        return false;
    if (m_drained)
        return true;
    const microseconds byteOnWire{10 * 1000 * 1000 / BaudRate};
    DWORD errors = 0;
    COMSTAT status{};
    // Gone with nothing known to be queued: the bytes were handed on.
    if (!ClearCommError(d->handle, &errors, &status))
        return goneAfterHandover(transferMessage(GetLastError()));
    const auto start = steady_clock::now();
    const auto limit =
        duration_cast<milliseconds>(status.cbOutQue * byteOnWire) + milliseconds(200);
    while (status.cbOutQue > 0) {
        const auto spent = steady_clock::now() - start;
        if (spent >= limit) {
            m_transferError = serial::text::notDrained(int(status.cbOutQue), int(limit.count()));
            // Given up: dropped, so that the close does not wait for it.
            PurgeComm(d->handle, PURGE_TXCLEAR | PURGE_TXABORT);
            m_drained = true;
            return false;
        }
        ++m_systemWaits;
        std::this_thread::sleep_for(
            std::min(std::max(status.cbOutQue * byteOnWire, microseconds(500)),
                     duration_cast<microseconds>(limit - spent)));
        if (!ClearCommError(d->handle, &errors, &status))
            return lineGone(transferMessage(GetLastError()));
    }
    if (!FlushFileBuffers(d->handle)) {
        const DWORD error = GetLastError();
        // A driver without the call is no failure of the line.
        if (error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED)
            return goneAfterHandover(transferMessage(error));
    }
    m_drained = true;
    return true;
}
