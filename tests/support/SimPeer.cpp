#include "SimPeer.h"

#include "CommPortDriver.h"

#include <QTest>

#include <algorithm>
#include <chrono>

bool portIsFree(const QString &device)
{
    TCommPortDriver other;
    other.setPortName(device);
    return other.open();
}

SimPeer::SimPeer(registersim::Options options) : m_sim(options)
{
    QString error;
    if (!m_sim.open(&error))
        qFatal("cannot open a pseudo-terminal: %s", qPrintable(error));
    m_sim.onBytes = [this](const QByteArray &chunk) {
        std::lock_guard lock(m_mutex);
        m_bytes += chunk;
        m_changed.notify_all();
    };
    m_sim.onReceipt = [this](const registersim::Receipt &receipt) {
        std::lock_guard lock(m_mutex);
        m_receipts.push_back(receipt);
        m_changed.notify_all();
    };
    m_sim.onError = [this](const QString &message) {
        std::lock_guard lock(m_mutex);
        m_errors << message;
        m_changed.notify_all();
    };
    m_sim.onHangUp = [this](const QString &) {
        std::lock_guard lock(m_mutex);
        m_hungUp = true;
        m_changed.notify_all();
    };
    m_sim.beforeAnswer = [this](int line) {
        std::unique_lock lock(m_mutex);
        if (m_holdReplies)
            m_changed.wait_for(lock, std::chrono::seconds(3),
                               [&] { return m_released >= line || m_stopping; });
    };
    m_thread = std::thread([this] { m_sim.run(); });
}

SimPeer::~SimPeer()
{
    stop();
}

void SimPeer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
    }
    m_sim.stop();
    if (m_thread.joinable())
        m_thread.join();
}

namespace {

template <typename Pred>
bool waitFor(std::mutex &mutex, std::condition_variable &changed, int timeoutMs, Pred pred)
{
    std::unique_lock lock(mutex);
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

void SimPeer::holdReplies()
{
    std::lock_guard lock(m_mutex);
    m_holdReplies = true;
}

void SimPeer::releaseReply(int line)
{
    std::lock_guard lock(m_mutex);
    m_released = std::max(m_released, line);
    m_changed.notify_all();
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

QStringList SimPeer::errors() const
{
    std::lock_guard lock(m_mutex);
    return m_errors;
}
