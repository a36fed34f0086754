#pragma once

#include "RegisterSim.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Another opener can take the port at once: whoever had it left it closed.
bool portIsFree(const QString &device);

// The simulated register running in a thread of the test, at the master end of a real
// pseudo-terminal. The test opens devicePath() through the program's own serial layer.
class SimPeer
{
public:
    explicit SimPeer(registersim::Options options = {});
    ~SimPeer();

    QString devicePath() const { return m_sim.devicePath(); }

    // Waits until at least count receipts have come, or the timeout passes.
    bool waitForReceipts(int count, int timeoutMs = 5000);
    // Waits until the register has received at least count bytes.
    bool waitForBytes(qsizetype count, int timeoutMs = 5000);
    bool waitForErrors(int count, int timeoutMs = 5000);
    bool waitForHangUp(int timeoutMs = 5000);

    // From now on the answer to each line of a receipt waits until releaseReply() was called
    // for that line (or a few seconds passed), so that a test sees what the sender does
    // before its answer can come. Lines are counted from 1 in one receipt.
    void holdReplies();
    void releaseReply(int line);

    QByteArray bytes() const;
    std::vector<registersim::Receipt> receipts() const;
    QStringList errors() const;
    // Stops the thread; afterwards the getters hold what came before.
    void stop();

private:
    registersim::RegisterSim m_sim;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QByteArray m_bytes;
    std::vector<registersim::Receipt> m_receipts;
    QStringList m_errors;
    bool m_hungUp = false;
    bool m_holdReplies = false;
    int m_released = 0; // answers up to this line may go
    bool m_stopping = false;
    std::thread m_thread;
};
