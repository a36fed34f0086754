#include "LineDescription.h"

#include <QSysInfo>
#include <QtGlobal>

namespace printing::transferlog {
namespace {

QString hex4(int id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

QString adapter(const PortDescription &port)
{
    QStringList parts;
    const QString name = QStringList({port.maker, port.product}).join(QLatin1Char(' ')).trimmed();
    parts << (name.isEmpty() ? QStringLiteral("изготовитель и изделие не сообщены") : name);
    if (port.vendorId >= 0 && port.productId >= 0)
        parts << QStringLiteral("VID:PID %1:%2").arg(hex4(port.vendorId), hex4(port.productId));
    if (!port.serialNumber.isEmpty())
        parts << QStringLiteral("серийный номер %1").arg(port.serialNumber);
    return QStringLiteral("USB-адаптер: ") + parts.join(QStringLiteral(", "));
}

QString latency(const PortDescription &port)
{
    QString line =
        QStringLiteral("Таймер задержки адаптера (latency timer): %1 мс").arg(port.latencyTimerMs);
    switch (port.latencyAdvice) {
    case PortDescription::LatencyAdvice::None:
        break;
    case PortDescription::LatencyAdvice::DeviceManager:
        line += QStringLiteral(
                    " — больше 2 мс: каждый ответ ККМ может задерживаться до %1 мс. Уменьшить: "
                    "Диспетчер устройств → свойства порта → «Параметры порта» → «Дополнительно» → "
                    "«Время задержки» (Latency Timer), 1 мс")
                    .arg(port.latencyTimerMs);
        break;
    case PortDescription::LatencyAdvice::Sysfs:
        line += QStringLiteral(" — больше 2 мс: каждый ответ ККМ может задерживаться до %1 мс. "
                               "Уменьшить (от root): echo 1 > "
                               "/sys/bus/usb-serial/devices/<порт>/latency_timer")
                    .arg(port.latencyTimerMs);
        break;
    }
    return line;
}

QString lowLatency(PortDescription::LowLatency state)
{
    switch (state) {
    case PortDescription::LowLatency::Set:
        return QStringLiteral("Режим малой задержки (low_latency): включён на время печати, "
                              "после неё возвращён как был");
    case PortDescription::LowLatency::AlreadySet:
        return QStringLiteral("Режим малой задержки (low_latency): был включён до печати");
    case PortDescription::LowLatency::Refused:
        return QStringLiteral("Режим малой задержки (low_latency): драйвер порта его не "
                              "поддерживает");
    case PortDescription::LowLatency::Unknown:
        break;
    }
    return QString();
}

QString modemLines(const PortDescription &port)
{
    switch (port.modemLines) {
    case PortDescription::ModemLines::None:
        return QStringLiteral("DTR и RTS: у устройства нет этих линий");
    case PortDescription::ModemLines::On:
        if (!port.closeKnown)
            return QStringLiteral("DTR и RTS: включены на время печати");
        return port.linesDropAtClose
                   ? QStringLiteral("DTR и RTS: включены на время печати, при закрытии порта "
                                    "система их снимает")
                   : QStringLiteral("DTR и RTS: включены на время печати и остаются включены "
                                    "после закрытия порта");
    case PortDescription::ModemLines::Unknown:
        break;
    }
    return QStringLiteral("DTR и RTS: система не сообщила их состояния");
}

} // namespace

const QStringList &programAndSystem()
{
    static const QStringList lines = {
        QStringLiteral("Программа: zeltis-print %1, Qt %2 (собрана с Qt %3), %4-разрядная сборка")
            .arg(QStringLiteral(ZELTIS_VERSION), QString::fromLatin1(qVersion()),
                 QStringLiteral(QT_VERSION_STR))
            .arg(QSysInfo::WordSize),
        QStringLiteral("Система: %1, ядро %2 %3")
            .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion()),
    };
    return lines;
}

QStringList describePort(const PortDescription &port)
{
    QStringList out;
    if (port.pseudoTerminal) {
        out << QStringLiteral("Устройство: псевдотерминал, сведений о драйвере и адаптере нет");
    } else if (!port.known) {
        out << (port.busName.isEmpty()
                    ? QStringLiteral("Устройство: система не сообщила, чей это порт")
                    : QStringLiteral("Устройство: %1, другого система не сообщила")
                          .arg(port.busName));
    } else {
        QString driver = port.driver.isEmpty() ? QStringLiteral("не сообщён") : port.driver;
        if (!port.busName.isEmpty())
            driver += QStringLiteral(" (%1)").arg(port.busName);
        out << QStringLiteral("Драйвер порта: ") + driver;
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
