#include "BareFloor.h"

#include "BenchReceipt.h"
#include "Kodirowka.h"

#include <windows.h>

// Under Wine the far end of a COM port is a Linux process: the floor here is the simulated
// register in sim-hub, reached through Wine's serial calls, which cost far more than the
// register's own work.
namespace bench {
namespace {

HANDLE openPort(const QString &device)
{
    const QString path =
        device.startsWith(QLatin1String("\\\\.\\")) ? device : QStringLiteral("\\\\.\\") + device;
    HANDLE port = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()),
                              GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return port;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(port, &dcb);
    dcb.BaudRate = TCommPortDriver::BaudRate;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    // A read returns with the first byte, or empty after 500 ms.
    COMMTIMEOUTS timeouts{0, 0, 500, 0, 500};
    if (!SetCommState(port, &dcb) || !SetCommTimeouts(port, &timeouts)) {
        CloseHandle(port);
        return INVALID_HANDLE_VALUE;
    }
    return port;
}

// The sender's side: the count, each line's record and its answer, the end mark.
bool sendReceipt(HANDLE port, const std::vector<QByteArray> &lines, bool writeLines)
{
    const auto write = [port](const char *data, DWORD size) {
        DWORD written = 0;
        return WriteFile(port, data, size, &written, nullptr) && written == size;
    };
    const auto readAnswer = [port] {
        char answer = 0;
        DWORD read = 0;
        return ReadFile(port, &answer, 1, &read, nullptr) && read == 1;
    };
    const char count = char(lines.size()), endMark = char(printing::EndMark);
    bool ok = write(&count, 1);
    for (const QByteArray &line : lines) {
        const QByteArray bytes = char(line.size()) + line;
        if (writeLines) {
            ok = ok && write(bytes.constData(), DWORD(bytes.size()));
        } else {
            for (const char c : bytes)
                ok = ok && write(&c, 1);
        }
        ok = ok && readAnswer();
        if (!ok)
            break;
    }
    return ok && write(&endMark, 1);
}

} // namespace

std::optional<double> bareExchange(const std::vector<QByteArray> &lines, bool writeLines)
{
    Register reg({});
    HANDLE port = openPort(reg.devicePath());
    if (port == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const auto start = Clock::now();
    const bool ok =
        sendReceipt(port, lines, writeLines) && reg.waitForReceipt(std::chrono::seconds(5));
    const double wall = seconds(Clock::now() - start);
    CloseHandle(port);
    if (!ok)
        return std::nullopt;
    return wall;
}

bool bareSend(const QString &device, const std::vector<QByteArray> &lines)
{
    HANDLE port = openPort(device);
    if (port == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = sendReceipt(port, lines, false);
    CloseHandle(port);
    return ok;
}

} // namespace bench
