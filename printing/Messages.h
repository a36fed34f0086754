#pragma once

#include "CommPortDriver.h"
#include "PrintCommand.h"

#include <QString>
#include <QStringList>

// The texts that the print command shows. "СОМ" is written in Cyrillic letters, as the
// register's own documentation has it. They show in the window's narrow status panel: our own
// are kept short enough for it.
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
// After the line-limit dialog: the port is closed again and nothing went out.
inline QString notSentTooManyLines()
{
    return QStringLiteral("Чек не отправлен: в нём больше 254 строк.");
}
inline QString sentWithoutWaiting()
{
    return QStringLiteral("Чек направлен на печать, ответа не ждали.");
}
inline QString progress(int line, int lines)
{
    return QStringLiteral("Печать: строка %1 из %2").arg(line).arg(lines);
}
// Once a line has gone unanswered: Escape ends the waiting.
inline QString progressUnanswered(int line, int lines)
{
    return QStringLiteral("Строка %1 из %2 без ответа, Esc — не ждать").arg(line).arg(lines);
}
inline QString progressNotWaiting(int line, int lines)
{
    return QStringLiteral("Строка %1 из %2, ответа не ждём").arg(line).arg(lines);
}
inline QString progressLateReplies()
{
    return QStringLiteral("Чек передан, ККМ ещё отвечает, Esc — не ждать");
}
inline QString progress(int line, int lines, Waiting waiting)
{
    switch (waiting) {
    case Waiting::Unanswered:
        return progressUnanswered(line, lines);
    case Waiting::NotWaiting:
        return progressNotWaiting(line, lines);
    case Waiting::LateAnswers:
        return progressLateReplies();
    case Waiting::Answers:
        break;
    }
    return progress(line, lines);
}

// The transfer log, as the technician reads it and mails it.
namespace transferlog {

// Time, port, lines, the counts of answers (each after two spaces), outcome, duration.
inline QString summary()
{
    return QStringLiteral("%1  порт %2  строк: %3%4  «%5»  %6 с");
}
// The counts of answers: in time always, the others where there are any.
inline QString answeredInTime()
{
    return QStringLiteral("в срок: %1");
}
inline QString doubtfulCount()
{
    return QStringLiteral("(из них «?»: %1)");
}
inline QString answeredLate()
{
    return QStringLiteral("поздно: %1");
}
inline QString answersNotAwaited()
{
    return QStringLiteral("не ждали: %1");
}
inline QString answersNone()
{
    return QStringLiteral("без ответа: %1");
}
inline QString portOpened()
{
    return QStringLiteral("Порт: «%1», открыт %2");
}
inline QString portNotOpened()
{
    return QStringLiteral("Порт: «%1» (%2) не открылся: %3");
}
inline QString settings()
{
    return QStringLiteral("Линия: %1 бит/с, %2 бит данных, %3, %4, %5");
}
inline QString settingsUnknown()
{
    return QStringLiteral("Линия: система не сообщила настроек порта");
}
// The port opened with no other program found at it, where the look could not see everyone.
inline QString othersHidden()
{
    return QStringLiteral("Другие программы у порта: процессы других пользователей система "
                          "скрывает (/proc смонтирован с hidepid), и держит ли порт открытым "
                          "одна из них, узнать не удалось");
}
inline QString othersUnseen()
{
    // Root may be refused some processes too (another user namespace): no "only the
    // administrator" here.
    return QStringLiteral("Другие программы у порта: открытые файлы части процессов (%1) "
                          "программе не видны (без прав администратора — всех процессов других "
                          "пользователей), и держит ли порт открытым один из них, узнать не "
                          "удалось");
}
inline QString parity(PortSettings::Parity parity)
{
    switch (parity) {
    case PortSettings::Parity::None:
        break;
    case PortSettings::Parity::Even:
        return QStringLiteral("чётность: чётная");
    case PortSettings::Parity::Odd:
        return QStringLiteral("чётность: нечётная");
    case PortSettings::Parity::Mark:
        return QStringLiteral("чётность: всегда 1 (mark)");
    case PortSettings::Parity::Space:
        return QStringLiteral("чётность: всегда 0 (space)");
    }
    return QStringLiteral("без контроля чётности");
}
inline QString stopBits(PortSettings::StopBits stopBits)
{
    switch (stopBits) {
    case PortSettings::StopBits::One:
        break;
    case PortSettings::StopBits::OneAndHalf:
        return QStringLiteral("1,5 стоповых бита");
    case PortSettings::StopBits::Two:
        return QStringLiteral("2 стоповых бита");
    }
    return QStringLiteral("1 стоповый бит");
}
inline QString flow(bool hardware, bool software)
{
    if (hardware && software)
        return QStringLiteral("управление потоком RTS/CTS и XON/XOFF");
    if (hardware)
        return QStringLiteral("управление потоком RTS/CTS");
    if (software)
        return QStringLiteral("управление потоком XON/XOFF");
    return QStringLiteral("без управления потоком");
}
inline QString refused()
{
    return QStringLiteral("В чеке %1 строк, больше 254: ничего не отправлено.");
}
inline QString notTaken() // offset, which byte, the system's reason
{
    return QStringLiteral("Байт по смещению %1 (%2) не принят портом: %3");
}
inline QString notTakenInTime()
{
    return QStringLiteral("Байт по смещению %1 (%2) не принят портом за ") +
           QString::number(TCommPortDriver::OutputTimeoutMs) + QStringLiteral(" мс.");
}
inline QString readFailed()
{
    return QStringLiteral("Ответ на строку %1 не прочитан: %2");
}
// What was sent did not leave the port before its close.
inline QString notDrained()
{
    return QStringLiteral("Конец чека не ушёл в линию: %1");
}
// The line went at the end, when nothing was known to be queued.
inline QString drainDoubtful()
{
    return QStringLiteral("Чек передан порту целиком, но линия сразу оборвалась (%1): ушёл ли в "
                          "неё конец чека, узнать не удалось.");
}
inline QString waitingEnded()
{
    return QStringLiteral("Esc: ожидание ответа на строку %1 прервано через %2 с от начала; "
                          "остаток чека отправлен без ожидания ответов.");
}
// Lines, as "4" or "2, 5, 7–9".
inline QString waitEndedByLate(bool many)
{
    return many ? QStringLiteral("Ожидание ответа на строки %1 прервали поздние ответы на "
                                 "прежние строки.")
                : QStringLiteral("Ожидание ответа на строку %1 прервал поздний ответ на "
                                 "прежнюю строку.");
}
inline QString doubtfulAnswers(bool many)
{
    return many ? QStringLiteral("«?»: ответы на строки %1 пришли, когда на прежние строки "
                                 "ответа ещё не было, — возможно, это поздние ответы на них.")
                : QStringLiteral("«?»: ответ на строку %1 пришёл, когда на прежнюю строку "
                                 "ответа ещё не было, — возможно, это поздний ответ на неё.");
}
inline QString outcome()
{
    return QStringLiteral("Итог: «%1», за %2 с.");
}
inline QString unfinished()
{
    return QStringLiteral("Печать ещё идёт.");
}
// The rows of a print: number, text as sent, bytes sent, reply, its delay.
inline QStringList columns()
{
    return {QStringLiteral("Строка"), QStringLiteral("Текст"), QStringLiteral("Байты к ККМ (hex)"),
            QStringLiteral("Ответ"), QStringLiteral("Задержка")};
}
inline QString bytesHeading()
{
    return QStringLiteral("Байты к ККМ (смещение hex: байты hex):");
}
// What a byte is: in its row, and in a failure's line.
inline QString countByte()
{
    return QStringLiteral("число строк");
}
inline QString lengthByte(int line)
{
    return QStringLiteral("строка %1, длина").arg(line);
}
inline QString characterByte(int line, int column)
{
    return QStringLiteral("строка %1, символ %2").arg(line).arg(column);
}
inline QString endByte()
{
    return QStringLiteral("конец чека");
}
// A line's reply.
inline QString noReply()
{
    return QStringLiteral("нет");
}
inline QString notAwaited()
{
    return QStringLiteral("не ждали");
}
inline QString afterEscape()
{
    return QStringLiteral("%1 после Esc");
}
inline QString lateReply() // once the line's wait was over
{
    return QStringLiteral("%1 поздно");
}
inline QString doubtfulReply()
{
    return QStringLiteral("%1 ?");
}
inline QString readError()
{
    return QStringLiteral("ошибка");
}
inline QString milliseconds()
{
    return QStringLiteral("%1 мс");
}
inline QString noPrints()
{
    return QStringLiteral("Печатей ещё не было.");
}

// The log's head: the program, the system, and the line as the system describes it.
inline QString program()
{
    return QStringLiteral(
        "Программа: zeltis-print %1, Qt %2 (собрана с Qt %3), %4-разрядная сборка");
}
inline QString system()
{
    return QStringLiteral("Система: %1, ядро %2 %3");
}
inline QString pseudoTerminal()
{
    return QStringLiteral("Устройство: псевдотерминал, сведений о драйвере и адаптере нет");
}
inline QString deviceUnknown()
{
    return QStringLiteral("Устройство: система не сообщила, чей это порт");
}
inline QString deviceOnly() // the bus or the enumerator, where nothing else is known
{
    return QStringLiteral("Устройство: %1, другого система не сообщила");
}
inline QString driver()
{
    return QStringLiteral("Драйвер порта: %1");
}
inline QString driverUnknown()
{
    return QStringLiteral("не сообщён");
}
inline QString usbAdapter() // its maker and product, VID:PID, serial number
{
    return QStringLiteral("USB-адаптер: %1");
}
inline QString adapterUnnamed()
{
    return QStringLiteral("изготовитель и изделие не сообщены");
}
inline QString vendorAndProduct()
{
    return QStringLiteral("VID:PID %1:%2");
}
inline QString serialNumber()
{
    return QStringLiteral("серийный номер %1");
}
inline QString latencyTimer()
{
    return QStringLiteral("Таймер задержки адаптера (latency timer): %1 мс");
}
// Above 2 ms, how to lower it: in Windows' Device Manager, or in sysfs on Linux.
inline QString latencyTimerInDeviceManager()
{
    return QStringLiteral(" — больше 2 мс: каждый ответ ККМ может задерживаться до %1 мс. "
                          "Уменьшить: Диспетчер устройств → свойства порта → «Параметры порта» → "
                          "«Дополнительно» → «Время задержки» (Latency Timer), 1 мс");
}
inline QString latencyTimerInSysfs()
{
    return QStringLiteral(" — больше 2 мс: каждый ответ ККМ может задерживаться до %1 мс. "
                          "Уменьшить (от root): echo 1 > "
                          "/sys/bus/usb-serial/devices/<порт>/latency_timer");
}
inline QString lowLatencySet()
{
    return QStringLiteral("Режим малой задержки (low_latency): включён на время печати, после "
                          "неё возвращён как был");
}
inline QString lowLatencyAlreadySet()
{
    return QStringLiteral("Режим малой задержки (low_latency): был включён до печати");
}
inline QString lowLatencyRefused()
{
    return QStringLiteral("Режим малой задержки (low_latency): драйвер порта его не "
                          "поддерживает");
}
inline QString modemLinesAbsent()
{
    return QStringLiteral("DTR и RTS: у устройства нет этих линий");
}
inline QString modemLinesOn()
{
    return QStringLiteral("DTR и RTS: включены на время печати");
}
inline QString modemLinesDropAtClose()
{
    return QStringLiteral("DTR и RTS: включены на время печати, при закрытии порта система их "
                          "снимает");
}
inline QString modemLinesStayOn()
{
    return QStringLiteral("DTR и RTS: включены на время печати и остаются включены после "
                          "закрытия порта");
}
inline QString modemLinesUnknown()
{
    return QStringLiteral("DTR и RTS: система не сообщила их состояния");
}

} // namespace transferlog

} // namespace printing::text
