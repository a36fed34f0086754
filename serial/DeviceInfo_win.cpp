// The registry, read only: HARDWARE\DEVICEMAP\SERIALCOMM maps the driver's device name to the
// COM name; under SYSTEM\CurrentControlSet\Enum the device whose "Device Parameters" have that
// PortName tells its service, maker, product, ids and, for FTDI's driver, the latency timer.
// All of it is readable without administrator's rights.
#include "DeviceInfo.h"

#include <QRegularExpression>
#include <QStringList>

#include <iterator>

#include <windows.h>

namespace serial {
namespace {

constexpr int MaxGoodLatencyMs = 2; // beyond this an answer byte waits noticeably

class Key
{
public:
    Key(HKEY parent, const QString &path)
    {
        if (RegOpenKeyExW(parent, reinterpret_cast<const wchar_t *>(path.utf16()), 0, KEY_READ,
                          &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~Key()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;

    explicit operator bool() const { return m_key != nullptr; }
    HKEY handle() const { return m_key; }

    QStringList children() const
    {
        QStringList names;
        wchar_t name[256];
        for (DWORD i = 0; m_key; ++i) {
            DWORD length = DWORD(std::size(name));
            if (RegEnumKeyExW(m_key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            names << QString::fromWCharArray(name, int(length));
        }
        return names;
    }

    QString text(const wchar_t *value) const
    {
        wchar_t data[512];
        DWORD size = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        if (!m_key ||
            RegQueryValueExW(m_key, value, nullptr, &type, reinterpret_cast<BYTE *>(data), &size) !=
                ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return QString();
        data[size / sizeof(wchar_t)] = 0;
        return QString::fromWCharArray(data).trimmed();
    }

    int number(const wchar_t *value) const
    {
        DWORD data = 0, size = sizeof data, type = 0;
        if (!m_key ||
            RegQueryValueExW(m_key, value, nullptr, &type, reinterpret_cast<BYTE *>(&data),
                             &size) != ERROR_SUCCESS ||
            type != REG_DWORD)
            return -1;
        return int(data);
    }

private:
    HKEY m_key = nullptr;
};

// "@oem12.inf,%ftdi%;FTDI": what follows the last semicolon is the text itself.
QString plainText(const QString &value)
{
    const int semicolon = int(value.lastIndexOf(QLatin1Char(';')));
    return value.startsWith(QLatin1Char('@')) && semicolon >= 0 ? value.mid(semicolon + 1) : value;
}

// The device's name in the system's list of ports: \Device\VCP0 (FTDI), \Device\Serial0.
QString listedName(const QString &comName)
{
    const Key map(HKEY_LOCAL_MACHINE, QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM"));
    if (!map)
        return QString();
    wchar_t name[256];
    wchar_t data[64];
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = DWORD(std::size(name));
        DWORD size = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        if (RegEnumValueW(map.handle(), i, name, &nameLength, nullptr, &type,
                          reinterpret_cast<BYTE *>(data), &size) != ERROR_SUCCESS)
            break;
        if (type != REG_SZ)
            continue;
        data[size / sizeof(wchar_t)] = 0;
        if (QString::fromWCharArray(data).trimmed().compare(comName, Qt::CaseInsensitive) == 0)
            return QString::fromWCharArray(name, int(nameLength));
    }
    return QString();
}

// VID_0403+PID_6001+A1B2C3D4A (FTDI's bus: the serial number and the channel's letter) or
// VID_0403&PID_6001 with the serial number as the instance's name.
void readIds(const QString &bus, const QString &id, const QString &instance,
             PortDescription &description)
{
    static const QRegularExpression ids(
        QStringLiteral("VID_([0-9A-F]{4})[&+]PID_([0-9A-F]{4})(?:\\+([^\\\\]+))?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = ids.match(id);
    if (!match.hasMatch())
        return;
    description.usb = true;
    description.vendorId = match.captured(1).toInt(nullptr, 16);
    description.productId = match.captured(2).toInt(nullptr, 16);
    QString serial = match.captured(3);
    if (bus.compare(QLatin1String("FTDIBUS"), Qt::CaseInsensitive) == 0 && serial.size() > 1 &&
        serial.back() >= QLatin1Char('A') && serial.back() <= QLatin1Char('D'))
        serial.chop(1);
    // An instance name that Windows made up has '&' in it; a device's own serial number not.
    if (serial.isEmpty() && !instance.contains(QLatin1Char('&')))
        serial = instance;
    description.serialNumber = serial;
}

} // namespace

void describeDevice(const QString &device, PortDescription &description)
{
    const QString comName = device;
    description.busName = listedName(comName);
    // The buses a serial port is found on; the rest of the tree holds no ports.
    static const char *const buses[] = {"FTDIBUS", "USB", "ACPI", "PCI", "Root", "Serenum"};
    const QString enumPath = QStringLiteral("SYSTEM\\CurrentControlSet\\Enum\\");
    for (const char *bus : buses) {
        const QString busPath = enumPath + QLatin1String(bus);
        const Key busKey(HKEY_LOCAL_MACHINE, busPath);
        for (const QString &id : busKey.children()) {
            const Key idKey(busKey.handle(), id);
            for (const QString &instance : idKey.children()) {
                const Key parameters(idKey.handle(),
                                     instance + QStringLiteral("\\Device Parameters"));
                if (parameters.text(L"PortName").compare(comName, Qt::CaseInsensitive) != 0)
                    continue;
                const Key device(idKey.handle(), instance);
                description.known = true;
                description.driver = device.text(L"Service");
                description.maker = plainText(device.text(L"Mfg"));
                description.product = plainText(device.text(L"DeviceDesc"));
                readIds(QLatin1String(bus), id, instance, description);
                description.latencyTimerMs = parameters.number(L"LatencyTimer");
                if (description.latencyTimerMs > MaxGoodLatencyMs)
                    description.latencyAdvice = PortDescription::LatencyAdvice::DeviceManager;
                return;
            }
        }
    }
}

} // namespace serial
