/*
 * Runs the simulated register in a thread of the test, over a pseudo-terminal. The constructor
 * opens the terminal, points the register's callbacks at this object and only then starts the
 * thread. Stopping wakes a held answer first, then stops the register and joins its thread.
 */
#include "SimPeer.h"

#include "CommPortDriver.h"

#include <algorithm>
#include <thread>

bool portIsFree(const QString &device)
{
    TCommPortDriver other;
    other.setPortName(device);
    return other.open();
}

bool runningUnderWine()
{
    return false;
}

struct SimPeer::FarEnd
{
    explicit FarEnd(registersim::Options options) : sim(options) {}
    ~FarEnd() { stop(); }
    void stop()
    {
        sim.stop();
        // False once joined, so the repeated stops from the destructors skip the join.
        if (thread.joinable())
            thread.join();
    }

    registersim::RegisterSim sim;
    std::thread thread;
};

SimPeer::SimPeer(registersim::Options options) : m_far(std::make_unique<FarEnd>(options))
{
    registersim::RegisterSim &sim = m_far->sim;
    QString error;
    if (!sim.open(&error))
        qFatal("cannot open a pseudo-terminal: %s", qUtf8Printable(error));
    m_devicePath = sim.devicePath();
    sim.onBytes = [this](const QByteArray &chunk) {
        received(chunk);
    };
    sim.onReceipt = [this](const registersim::Receipt &receipt) {
        receiptDone(receipt);
    };
    sim.onError = [this](const QString &message) {
        streamError(message);
    };
    sim.onHangUp = [this](const QString &) {
        hungUp();
    };
    sim.beforeAnswer = [this](int line) {
        waitForRelease(line);
    };
    // Started last: the callbacks are set without a lock, so the thread must not run before them.
    m_far->thread = std::thread([&sim] { sim.run(); });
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
    // Outside the lock: a thread waiting on m_changed must take m_mutex again before it can end.
    m_far->stop();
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

registersim::LineSettings SimPeer::lineSettings() const
{
    registersim::LineSettings settings;
    QString error;
    if (!registersim::readLineSettings(m_devicePath, settings, &error))
        qWarning("cannot read the line settings: %s", qUtf8Printable(error));
    return settings;
}
