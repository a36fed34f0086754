#pragma once

#include "RegisterSim.h"

#include <QByteArray>
#include <QByteArrayList>

// The lines that the Windows tests and sim-hub exchange over their loopback connection, one
// message a line, words separated by spaces. The test asks:
//   OPEN noReply replyDelayMs baud hangUpAfter count reply  ->  PORT COMn | FAIL reason
//   LINE                                                    ->  LINE baud bits parity stop
//                                                               hardwareFlow softwareFlow raw
//   STOP                                                    ->  STOPPED
//   HELD COMn              (whether a program has it open)  ->  HELD 1 | HELD 0
//   HOLD                   (answers wait for RELEASE)       ->  HOLDING
//   RELEASE line           (the answers up to line may go)  ->  nothing
// and the hub tells, as it happens: BYTES hex, RECEIPT bytes hex,hex,... (or -), ERROR text,
// HANGUP.
namespace hub {

inline QByteArray openRequest(const registersim::Options &o)
{
    return QByteArrayLiteral("OPEN ") + QByteArray::number(int(o.noReply)) + ' ' +
           QByteArray::number(o.replyDelayMs) + ' ' + QByteArray::number(o.baud) + ' ' +
           QByteArray::number(o.hangUpAfter) + ' ' + QByteArray::number(o.count) + ' ' +
           QByteArray::number(o.reply) + '\n';
}

inline bool parseOpen(const QByteArrayList &words, registersim::Options &o)
{
    if (words.size() != 7)
        return false;
    o.noReply = words[1].toInt() != 0;
    o.replyDelayMs = words[2].toInt();
    o.baud = words[3].toInt();
    o.hangUpAfter = words[4].toLongLong();
    o.count = words[5].toInt();
    o.reply = std::uint8_t(words[6].toInt());
    return true;
}

inline QByteArray receiptMessage(const registersim::Receipt &receipt)
{
    QByteArrayList lines;
    for (const QByteArray &line : receipt.lines)
        lines << (line.isEmpty() ? QByteArray("_") : line.toHex());
    return QByteArrayLiteral("RECEIPT ") + QByteArray::number(receipt.bytes) + ' ' +
           (lines.isEmpty() ? QByteArray("-") : lines.join(',')) + '\n';
}

inline registersim::Receipt parseReceipt(const QByteArrayList &words)
{
    registersim::Receipt receipt;
    receipt.bytes = words.value(1).toLongLong();
    const QByteArray lines = words.value(2);
    if (lines != "-") {
        for (const QByteArray &line : lines.split(','))
            receipt.lines.push_back(line == "_" ? QByteArray() : QByteArray::fromHex(line));
    }
    return receipt;
}

inline QByteArray lineMessage(const registersim::LineSettings &s)
{
    return QByteArrayLiteral("LINE ") + QByteArray::number(s.baud) + ' ' +
           QByteArray::number(s.dataBits) + ' ' + QByteArray::number(int(s.parity)) + ' ' +
           QByteArray::number(s.stopBits) + ' ' + QByteArray::number(int(s.hardwareFlow)) + ' ' +
           QByteArray::number(int(s.softwareFlow)) + ' ' + QByteArray::number(int(s.raw)) + '\n';
}

inline registersim::LineSettings parseLine(const QByteArrayList &words)
{
    registersim::LineSettings s;
    s.baud = words.value(1).toInt();
    s.dataBits = words.value(2).toInt();
    s.parity = words.value(3).toInt() != 0;
    s.stopBits = words.value(4).toInt();
    s.hardwareFlow = words.value(5).toInt() != 0;
    s.softwareFlow = words.value(6).toInt() != 0;
    s.raw = words.value(7).toInt() != 0;
    return s;
}

} // namespace hub
