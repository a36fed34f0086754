#include "CommPortDriver.h"

#include <QRegularExpression>

#include <windows.h>

struct TCommPortDriver::Private
{
    HANDLE handle = INVALID_HANDLE_VALUE;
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

} // namespace

bool TCommPortDriver::openDevice(const QString &location)
{
    // "COM10" and above open only through the device namespace; the short ones do as well.
    const bool comPort = isComName(location);
    const QString path = comPort ? QStringLiteral("\\\\.\\") + location : location;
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
    return true;
}

bool TCommPortDriver::isOpen() const
{
    return d && d->handle != INVALID_HANDLE_VALUE;
}

void TCommPortDriver::close()
{
    if (!d)
        return;
    CloseHandle(d->handle);
    d.reset();
    m_deviceFailed = false;
}

// A call that fails, rather than one that times out (which succeeds with nothing done), means
// the device is gone: a pulled USB adapter, a closed far end.
bool TCommPortDriver::sendByte(std::uint8_t byte)
{
    if (!isOpen() || m_deviceFailed)
        return false;
    DWORD written = 0;
    if (!WriteFile(d->handle, &byte, 1, &written, nullptr)) {
        m_deviceFailed = true;
        return false;
    }
    if (written == 1)
        return true;
    // Timed out: the byte must not go out later behind the caller's back.
    PurgeComm(d->handle, PURGE_TXCLEAR | PURGE_TXABORT);
    return false;
}

bool TCommPortDriver::readByte(std::uint8_t &byte)
{
    if (!isOpen() || m_deviceFailed)
        return false;
    DWORD read = 0;
    std::uint8_t c = 0;
    if (!ReadFile(d->handle, &c, 1, &read, nullptr)) {
        m_deviceFailed = true;
        return false;
    }
    if (read != 1)
        return false;
    byte = c;
    return true;
}
