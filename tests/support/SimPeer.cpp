/*
 * Keeps what the far end reports and lets the test wait for it. The reporting methods store their
 * news under m_mutex and wake the waiters on m_changed, and the waitFor methods sleep there until
 * their own condition holds. The getters return copies made under the same lock, so a test can
 * read them while more comes in.
 */
#include "SimPeer.h"

#include <algorithm>
#include <chrono>

void SimPeer::received(const QByteArray &chunk)
{
    std::lock_guard lock(m_mutex);
    m_bytes += chunk;
    // All are woken, because one condition variable serves waits for different things.
    m_changed.notify_all();
}

void SimPeer::receiptDone(const registersim::Receipt &receipt)
{
    // Taken before the lock, so that waiting for the mutex does not make the receipt look later.
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    m_receipts.push_back(receipt);
    m_lastReceiptAt = now;
    m_changed.notify_all();
}

void SimPeer::streamError(const QString &message)
{
    std::lock_guard lock(m_mutex);
    m_errors << message;
    m_changed.notify_all();
}

void SimPeer::hungUp()
{
    std::lock_guard lock(m_mutex);
    m_hungUp = true;
    m_changed.notify_all();
}

void SimPeer::waitForRelease(int line)
{
    std::unique_lock lock(m_mutex);
    if (m_holdReplies)
        m_changed.wait_for(lock, std::chrono::seconds(3),
                           [&] { return m_released >= line || m_stopping; });
}

namespace {

template <typename Pred>
bool waitFor(std::mutex &mutex, std::condition_variable &changed, int timeoutMs, Pred pred)
{
    std::unique_lock lock(mutex);
    // The condition is checked before sleeping and once more at the timeout, so news that came
    // earlier counts.
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

} // namespace

bool SimPeer::waitForReceipts(int count, int timeoutMs)
{
    return waitFor(m_mutex, m_changed, timeoutMs, [&] { return int(m_receipts.size()) >= count; });
}

bool SimPeer::waitForBytes(qsizetype count, int timeoutMs)
{
    return waitFor(m_mutex, m_changed, timeoutMs, [&] { return m_bytes.size() >= count; });
}

bool SimPeer::waitForErrors(int count, int timeoutMs)
{
    return waitFor(m_mutex, m_changed, timeoutMs, [&] { return m_errors.size() >= count; });
}

bool SimPeer::waitForHangUp(int timeoutMs)
{
    return waitFor(m_mutex, m_changed, timeoutMs, [&] { return m_hungUp; });
}

QByteArray SimPeer::bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

std::vector<registersim::Receipt> SimPeer::receipts() const
{
    std::lock_guard lock(m_mutex);
    return m_receipts;
}

std::chrono::steady_clock::time_point SimPeer::lastReceiptAt() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReceiptAt;
}

QStringList SimPeer::errors() const
{
    std::lock_guard lock(m_mutex);
    return m_errors;
}
