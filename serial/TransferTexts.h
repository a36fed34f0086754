#pragma once

#include <QString>

// Why a send or a read failed, where the port layer itself knows it: the same words under
// every locale and on every system.
namespace serial::text {

inline QString hungUp()
{
    return QStringLiteral("линия разорвана: устройство порта отключено от компьютера или закрыто "
                          "на другом конце");
}
inline QString deviceRemoved()
{
    return QStringLiteral("устройство порта отключено от компьютера");
}
inline QString deviceInputOutputError()
{
    return QStringLiteral("ошибка ввода-вывода: устройство порта отключено или неисправно");
}
// Bytes that the port took but did not send out before it was to close.
inline QString notDrained(int bytes, int ms)
{
    return QStringLiteral("порт не передал в линию последние %1 байт за %2 мс").arg(bytes).arg(ms);
}

} // namespace serial::text
