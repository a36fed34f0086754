/*
 * Builds the benchmarks' receipt, gives the bytes expected at the register, and passes questions
 * about arrival to the simulated peer. specimenLines() makes the Windows-1251 text that onWire()
 * turns into the form compared with what the register received. The Register methods hold no state
 * beyond the peer.
 */
#include "BenchReceipt.h"

#include "Cp1251.h"

namespace bench {

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

QByteArrayList specimenLines()
{
    const QStringList patterns = {
        QStringLiteral("ТОВАР %1 ЦЕНА 9,99"),  QStringLiteral("Сумма № %1 итого:"),
        QStringLiteral("НДС 20% = %1 руб."),   QStringLiteral("Кассир ЁЖИК %1 ***"),
        QStringLiteral("ЗЕЛТИС %1 «Спасибо»"),
    };
    QByteArrayList lines;
    for (int i = 0; i < Lines; ++i) {
        const QString text = patterns[i % patterns.size()]
                                 .arg(i + 1, 3, 10, QLatin1Char('0'))
                                 .leftJustified(Columns, QLatin1Char('-'), true);
        lines << cp1251::encode(text);
    }
    return lines;
}

std::vector<QByteArray> onWire(const QByteArrayList &lines)
{
    std::vector<QByteArray> wire;
    // Taken by value, so cutting and translating leave the caller's list as it was. No length byte
    // is added here.
    for (QByteArray line : lines) {
        line.truncate(Columns);
        for (char &c : line)
            c = char(printing::kodirowka(std::uint8_t(c)));
        wire.push_back(line);
    }
    return wire;
}

QString outcomeName(printing::PrintOutcome outcome)
{
    using printing::PrintOutcome;
    switch (outcome) {
    case PrintOutcome::PortNotOpen:
        return QStringLiteral("port-not-open");
    case PrintOutcome::TooManyLines:
        return QStringLiteral("too-many-lines");
    case PrintOutcome::Printed:
        return QStringLiteral("printed");
    case PrintOutcome::PrintedWithoutReply:
        return QStringLiteral("printed-without-reply");
    case PrintOutcome::PrintedWithoutWaiting:
        return QStringLiteral("printed-without-waiting");
    case PrintOutcome::TransferFailed:
        // Leaves the switch for the return below, which also catches a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("transfer-failed");
}

bool Register::waitForReceipt(std::chrono::milliseconds timeout)
{
    return m_peer->waitForReceipts(1, int(timeout.count()));
}

bool Register::waitForBytes(qsizetype count, std::chrono::milliseconds timeout)
{
    return m_peer->waitForBytes(count, int(timeout.count()));
}

qsizetype Register::bytesReceived() const
{
    return m_peer->bytes().size();
}

registersim::Receipt Register::receipt() const
{
    // The latest receipt; back() on an empty list is undefined, hence the wait beforehand.
    return m_peer->receipts().back();
}

Clock::time_point Register::receivedAt() const
{
    return m_peer->lastReceiptAt();
}

QStringList Register::errors() const
{
    return m_peer->errors();
}

} // namespace bench
