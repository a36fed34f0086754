/*
 * Builds log lines by filling the %1, %2 places of the templates in Messages.h. describePort()
 * picks which facts to show and in what order, and the helpers above it each word one of them. The
 * port is not queried here: what is said of it comes from the PortDescription passed in, where a
 * negative number or an empty string counts as not told. Only programAndSystem() keeps its result
 * between calls.
 */
#include "LineDescription.h"

#include "Messages.h"

#include <QSysInfo>
#include <QtGlobal>

namespace printing::transferlog {
namespace {

namespace texts = text::transferlog;

// Four digits is a minimum width: 1027 gives "0403", and a larger number would keep its extra
// digits. adapter() keeps negative ids out.
QString hex4(int id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

QString adapter(const PortDescription &port)
{
    QStringList parts;
    // With one name missing the join leaves a space at the edge, with both a lone space; trimming
    // lets isEmpty() catch the second case.
    const QString name = QStringList({port.maker, port.product}).join(QLatin1Char(' ')).trimmed();
    parts << (name.isEmpty() ? texts::adapterUnnamed() : name);
    if (port.vendorId >= 0 && port.productId >= 0)
        parts << texts::vendorAndProduct().arg(hex4(port.vendorId), hex4(port.productId));
    if (!port.serialNumber.isEmpty())
        parts << texts::serialNumber().arg(port.serialNumber);
    return texts::usbAdapter().arg(parts.join(QStringLiteral(", ")));
}

QString latency(const PortDescription &port)
{
    QString line = texts::latencyTimer().arg(port.latencyTimerMs);
    switch (port.latencyAdvice) {
    case PortDescription::LatencyAdvice::None:
        break;
    case PortDescription::LatencyAdvice::DeviceManager:
        line += texts::latencyTimerInDeviceManager().arg(port.latencyTimerMs);
        break;
    case PortDescription::LatencyAdvice::Sysfs:
        line += texts::latencyTimerInSysfs().arg(port.latencyTimerMs);
        break;
    }
    return line;
}

// Unknown gives an empty string, on which describePort() leaves the line out; modemLines() has a
// text for its unknown case.
QString lowLatency(PortDescription::LowLatency state)
{
    switch (state) {
    case PortDescription::LowLatency::Set:
        return texts::lowLatencySet();
    case PortDescription::LowLatency::AlreadySet:
        return texts::lowLatencyAlreadySet();
    case PortDescription::LowLatency::Refused:
        return texts::lowLatencyRefused();
    case PortDescription::LowLatency::Unknown:
        break;
    }
    return QString();
}

QString modemLines(const PortDescription &port)
{
    switch (port.modemLines) {
    case PortDescription::ModemLines::None:
        return texts::modemLinesAbsent();
    case PortDescription::ModemLines::On:
        // linesDropAtClose is read only when closeKnown is set.
        if (!port.closeKnown)
            return texts::modemLinesOn();
        return port.linesDropAtClose ? texts::modemLinesDropAtClose() : texts::modemLinesStayOn();
    case PortDescription::ModemLines::Unknown:
        break;
    }
    return texts::modemLinesUnknown();
}

} // namespace

const QStringList &programAndSystem()
{
    // The three-string arg() fills %1 to %3 in one pass, leaving %4 for the word size.
    static const QStringList lines = {
        texts::program()
            .arg(QStringLiteral(ZELTIS_VERSION), QString::fromLatin1(qVersion()),
                 QStringLiteral(QT_VERSION_STR))
            .arg(QSysInfo::WordSize),
        texts::system().arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                            QSysInfo::kernelVersion()),
    };
    return lines;
}

QStringList describePort(const PortDescription &port)
{
    QStringList out;
    // Tested before known, which then has no effect. The low-latency and modem lines below follow
    // in all three cases.
    if (port.pseudoTerminal) {
        out << texts::pseudoTerminal();
    } else if (!port.known) {
        out << (port.busName.isEmpty() ? texts::deviceUnknown()
                                       : texts::deviceOnly().arg(port.busName));
    } else {
        QString driver = port.driver.isEmpty() ? texts::driverUnknown() : port.driver;
        if (!port.busName.isEmpty())
            driver += QStringLiteral(" (%1)").arg(port.busName);
        out << texts::driver().arg(driver);
        if (port.usb)
            out << adapter(port);
        if (port.latencyTimerMs >= 0)
            out << latency(port);
    }
    if (const QString state = lowLatency(port.lowLatency); !state.isEmpty())
        out << state;
    out << modemLines(port);
    return out;
}

} // namespace printing::transferlog
