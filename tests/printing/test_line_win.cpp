// The line on Windows: what the registry tells of an FTDI adapter's port, its latency timer
// among it, read and never changed. The adapter's keys are made in the test's own Wine prefix
// (or on a Windows machine, where the test may write HKLM) and removed again.
#include "CommPortDriver.h"
#include "PrintCommand.h"
#include "Recording.h"
#include "SimPeer.h"
#include "TransferLog.h"
#include "TransferLogText.h"

#include <QCoreApplication>
#include <QTest>

#include <windows.h>

using printing::PrintOutcome;

namespace {

// Both the hardware numbers and the serial number travel in the key's name. Process 1234 gets
// VID_0403+PID_6001+ZT001234A, so two test runs at once keep their keys apart.
const QString DeviceId = QStringLiteral("VID_0403+PID_6001+ZT%1A");
const QString BusKey = QStringLiteral("SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS\\");

// Writes one REG_SZ value and tells whether the registry took it. The size is in bytes and counts
// the closing zero: "FTDI" is (4 + 1) * 2 = 10 bytes.
bool setText(HKEY key, const wchar_t *name, const QString &value)
{
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.utf16()),
                          DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// The keys that FTDI's driver makes for an adapter's port.
class FtdiAdapter
{
public:
    // comName becomes the key's PortName, which ties these keys to the simulated register's port.
    // The object must therefore exist before the print and outlive it.
    FtdiAdapter(const QString &comName, DWORD latencyMs)
        : m_id(DeviceId.arg(QCoreApplication::applicationPid() % 1000000, 6, 10, QLatin1Char('0')))
    {
        const QString instance = BusKey + m_id + QStringLiteral("\\0000");
        HKEY device = nullptr, parameters = nullptr;
        m_made = RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                                 reinterpret_cast<const wchar_t *>(instance.utf16()), 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, &device, nullptr) == ERROR_SUCCESS;
        if (!m_made)
            return;
        // The chain stops at its first failure, and the subkey is opened last. So m_made true here
        // means that parameters is an open handle, and false means there is none to close.
        m_made = setText(device, L"Service", QStringLiteral("FTDIBUS")) &&
                 setText(device, L"Mfg", QStringLiteral("@oem12.inf,%ftdi%;FTDI")) &&
                 setText(device, L"DeviceDesc",
                         QStringLiteral("@oem12.inf,%usbserialport.devicedesc%;USB Serial Port")) &&
                 RegCreateKeyExW(device, L"Device Parameters", 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &parameters, nullptr) == ERROR_SUCCESS;
        if (m_made) {
            m_made = setText(parameters, L"PortName", comName) &&
                     RegSetValueExW(parameters, L"LatencyTimer", 0, REG_DWORD,
                                    reinterpret_cast<const BYTE *>(&latencyMs),
                                    sizeof latencyMs) == ERROR_SUCCESS;
            RegCloseKey(parameters);
        }
        RegCloseKey(device);
    }
    // Runs on a skip or a failed check too, since both return from the test function. The deletion
    // takes the adapter's own key with everything below it, so a half-made set of keys goes as
    // well.
    ~FtdiAdapter()
    {
        const QString key = BusKey + m_id;
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t *>(key.utf16()));
    }
    bool made() const { return m_made; }
    // The third part of the name without its last letter: ZT001234A gives ZT001234. The port's
    // description is expected to drop that letter too.
    QString serialNumber() const { return m_id.section(QLatin1Char('+'), 2).chopped(1); }
    // Reads the timer afresh from the registry. A missing value, or one of another type, leaves 0,
    // which equals none of the rows' numbers.
    DWORD latency() const
    {
        const QString key = BusKey + m_id + QStringLiteral("\\0000\\Device Parameters");
        DWORD value = 0, size = sizeof value;
        RegGetValueW(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t *>(key.utf16()),
                     L"LatencyTimer", RRF_RT_REG_DWORD, nullptr, &value, &size);
        return value;
    }

private:
    QString m_id;
    bool m_made = false;
};

} // namespace

class TestLineWin : public QObject
{
    Q_OBJECT

private slots:
    void ftdiAdapter_data();
    void ftdiAdapter();
};

void TestLineWin::ftdiAdapter_data()
{
    // Only the 16 ms row expects advice; 1 and 2 ms are both low enough to go without it.
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<bool>("advised");
    QTest::newRow("the driver's default 16 ms: how to lower it") << 16 << true;
    QTest::newRow("lowered to 1 ms") << 1 << false;
    QTest::newRow("2 ms") << 2 << false;
}

void TestLineWin::ftdiAdapter()
{
    QFETCH(int, latencyMs);
    QFETCH(bool, advised);
    SimPeer sim;
    FtdiAdapter adapter(sim.devicePath(), DWORD(latencyMs));
    if (!adapter.made())
        QSKIP("the test may not write HKLM here, where the adapter's keys would go");
    ListLines specimen = ListLines::fromText({QStringLiteral("ИТОГ")});
    RecordingReporter reporter;
    printing::TransferLog log;
    TCommPortDriver port;
    QCOMPARE(printing::printReceipt(port, sim.devicePath(), specimen, reporter, &log),
             PrintOutcome::Printed);
    QVERIFY(sim.waitForReceipts(1));
    const PortDescription &line = log.print(0).port;
    QVERIFY(line.known);
    QCOMPARE(line.driver, QStringLiteral("FTDIBUS"));
    QVERIFY(line.usb);
    // The key's name spells the numbers in hexadecimal, so 0403 must be read as 0x0403 (1027), not
    // as decimal 403.
    QCOMPARE(line.vendorId, 0x0403);
    QCOMPARE(line.productId, 0x6001);
    QCOMPARE(line.serialNumber, adapter.serialNumber());
    // The registry holds "@oem12.inf,%ftdi%;FTDI"; only the text after the semicolon is the
    // maker's name. The product is cut from DeviceDesc in the same way.
    QCOMPARE(line.maker, QStringLiteral("FTDI"));
    QCOMPARE(line.product, QStringLiteral("USB Serial Port"));
    QCOMPARE(line.latencyTimerMs, latencyMs);
    QCOMPARE(adapter.latency(), DWORD(latencyMs)); // read, never changed

    const QString details = printing::transferlog::details(log.print(0)).join('\n');
    QVERIFY2(details.contains(QStringLiteral("Драйвер порта: FTDIBUS")), qUtf8Printable(details));
    QVERIFY2(details.contains(QStringLiteral("USB-адаптер: FTDI USB Serial Port, VID:PID "
                                             "0403:6001, серийный номер ") +
                              adapter.serialNumber()),
             qUtf8Printable(details));
    QVERIFY2(details.contains(
                 QStringLiteral("Таймер задержки адаптера (latency timer): %1 мс").arg(latencyMs)),
             qUtf8Printable(details));
    // Checked in both directions: the Device Manager hint must be there at 16 ms and must be
    // absent at 1 and 2 ms.
    QCOMPARE(details.contains(QStringLiteral("Диспетчер устройств")), advised);
}

QTEST_GUILESS_MAIN(TestLineWin)
#include "test_line_win.moc"
