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
    for (QByteArray line : lines) {
        line.truncate(Columns);
        for (char &c : line)
            c = char(printing::kodirowka(std::uint8_t(c)));
        wire.push_back(line);
    }
    return wire;
}

Register::~Register()
{
    m_sim.stop();
    if (m_thread.joinable())
        m_thread.join();
}

bool Register::start(QString *error)
{
    if (!m_sim.open(error))
        return false;
    m_sim.onReceipt = [this](const registersim::Receipt &receipt) {
        const auto now = Clock::now();
        std::lock_guard lock(m_mutex);
        m_receipt = receipt;
        m_receivedAt = now;
        m_changed.notify_all();
    };
    m_sim.onError = [this](const QString &message) {
        std::lock_guard lock(m_mutex);
        m_errors << message;
    };
    m_thread = std::thread([this] { m_sim.run(); });
    return true;
}

bool Register::waitForReceipt(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_receipt.has_value(); });
}

registersim::Receipt Register::receipt() const
{
    std::lock_guard lock(m_mutex);
    return *m_receipt;
}

Clock::time_point Register::receivedAt() const
{
    std::lock_guard lock(m_mutex);
    return m_receivedAt;
}

QStringList Register::errors() const
{
    std::lock_guard lock(m_mutex);
    return m_errors;
}

} // namespace bench
