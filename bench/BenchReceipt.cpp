/*
 * Builds the receipt to print and the bytes expected at the far end, and passes questions about
 * what arrived on to SimPeer. specimenLines gives the text before translation, and onWire turns
 * that into what a received receipt is compared with.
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
        // Filled with dashes or cut to exactly Columns characters; the number has three digits, so
        // i = 5 gives 006 in the first pattern again.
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
    for (QByteArray line : lines) {
        line.truncate(Columns);
        // Through uint8_t, since a char above 0x7F may be negative.
        for (char &c : line)
            c = char(printing::kodirowka(std::uint8_t(c)));
        wire.push_back(line);
    }
    return wire;
}

bool Register::waitForReceipt(std::chrono::milliseconds timeout)
{
    return m_peer->waitForReceipts(1, int(timeout.count()));
}

registersim::Receipt Register::receipt() const
{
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
