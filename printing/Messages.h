#pragma once

#include <QString>

// The texts that the print command shows. "СОМ" is written in Cyrillic letters, as the
// register's own documentation has it.
namespace printing::text {

inline QString connected()
{
    return QStringLiteral("СОМ подключен.");
}
inline QString connectFailed()
{
    return QStringLiteral("Ошибка подключения СОМ порта.");
}
inline QString sent()
{
    return QStringLiteral("Чек направлен на печать.");
}
inline QString sentWithoutReply()
{
    return QStringLiteral("Чек направлен на печать, но ККМ не ответила.");
}
inline QString transferFailed()
{
    return QStringLiteral("Ошибка передачи чека в СОМ порт.");
}
// 254, not 255, and «строки !» with its space, as the operators know the message.
inline QString tooManyLines()
{
    return QStringLiteral("В чеке должно быть не более 254 строки !");
}
inline QString progress(int line, int lines)
{
    return QStringLiteral("Печать: строка %1 из %2").arg(line).arg(lines);
}

} // namespace printing::text
