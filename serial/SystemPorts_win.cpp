/*
 * Lists the serial ports by walking the values of one registry key until the enumeration stops,
 * then sorts them by COM number. A key that cannot be opened gives an empty list, not an error,
 * and a failure part way keeps the ports read so far.
 */
#include "SystemPorts.h"

#include <QRegularExpression>

#include <windows.h>

#include <algorithm>

namespace serial {

namespace {

// Gives -1 for a name of another form, which therefore sorts ahead of the COM ports.
int comNumber(const QString &name)
{
    static const QRegularExpression com(QStringLiteral("^COM([0-9]+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = com.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

// Every serial port driver enters its ports here while they are present: value name the
// kernel's device ("\Device\Serial0", "\Device\VCP0" for an FTDI adapter), data the COM name.
QList<SystemPort> systemPorts()
{
    QList<SystemPort> ports;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        wchar_t device[256];
        wchar_t name[256];
        DWORD deviceLength = DWORD(std::size(device));
        // One character is held back because a registry string need not end in a zero: even with
        // 510 bytes filled, the zero added below lands at index 255, inside the array.
        DWORD nameBytes = DWORD(sizeof name - sizeof(wchar_t));
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, index, device, &deviceLength, nullptr, &type,
                                          reinterpret_cast<BYTE *>(name), &nameBytes);
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS)
            break;
        if (type != REG_SZ)
            continue;
        name[nameBytes / sizeof(wchar_t)] = L'\0';
        const QString portName = QString::fromWCharArray(name).trimmed();
        if (!portName.isEmpty())
            ports.append({portName, QString::fromWCharArray(device, int(deviceLength))});
    }
    RegCloseKey(key);
    std::sort(ports.begin(), ports.end(), [](const SystemPort &a, const SystemPort &b) {
        // By number, so that COM2 comes before COM10, which plain text order would reverse.
        const int na = comNumber(a.name), nb = comNumber(b.name);
        return na != nb ? na < nb : a.name < b.name;
    });
    return ports;
}

} // namespace serial
