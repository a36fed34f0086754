// sysfs: /sys/dev/char/<major>:<minor>/device is the port's device, its driver link names the
// driver, and a USB adapter's device with its ids is a few folders up.
#include "DeviceInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace serial {
namespace {

constexpr unsigned FirstPtyMajor = 136, LastPtyMajor = 143; // Unix98 pseudo-terminal slaves

QString attribute(const QString &folder, const char *name)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(256)).trimmed();
}

int hexAttribute(const QString &folder, const char *name)
{
    bool ok = false;
    const int value = attribute(folder, name).toInt(&ok, 16);
    return ok ? value : -1;
}

} // namespace

void describeDevice(const QString &device, PortDescription &description)
{
    struct stat st;
    if (::stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return;
    const unsigned maj = major(st.st_rdev);
    if (maj >= FirstPtyMajor && maj <= LastPtyMajor) {
        description.pseudoTerminal = true;
        return;
    }
    const QString port =
        QFileInfo(QStringLiteral("/sys/dev/char/%1:%2/device").arg(maj).arg(minor(st.st_rdev)))
            .canonicalFilePath();
    if (port.isEmpty())
        return; // a device of no bus: the kernel tells nothing more
    description.known = true;
    const QString driver = QFileInfo(port + QStringLiteral("/driver")).canonicalFilePath();
    if (!driver.isEmpty())
        description.driver = QFileInfo(driver).fileName();
    bool ok = false;
    const int latency = attribute(port, "latency_timer").toInt(&ok);
    if (ok)
        description.latencyTimerMs = latency;
    // The port is an interface's child (ftdi_sio's ttyUSB0) or the interface itself (cdc_acm).
    QDir folder(port);
    for (int up = 0; up < 4 && folder.cdUp(); ++up) {
        if (!folder.exists(QStringLiteral("idVendor")))
            continue;
        const QString usb = folder.path();
        description.usb = true;
        description.vendorId = hexAttribute(usb, "idVendor");
        description.productId = hexAttribute(usb, "idProduct");
        description.maker = attribute(usb, "manufacturer");
        description.product = attribute(usb, "product");
        description.serialNumber = attribute(usb, "serial");
        break;
    }
}

} // namespace serial
