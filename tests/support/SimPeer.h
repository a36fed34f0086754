#pragma once

#include "RegisterSim.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// Another opener can take the port at once: whoever had it left it closed.
bool portIsFree(const QString &device);
// The Windows build runs under Wine, which differs from Windows in places.
bool runningUnderWine();

// The simulated register at the far end of a real serial line, which the test opens through
// the program's own serial layer by devicePath(). On Linux it runs in a thread of the test, at
// the master end of a pseudo-terminal. Under Wine it runs in sim-hub, a Linux program beside
// the test, and the line is a COM port that Wine maps to the pseudo-terminal.
class SimPeer
{
public:
    explicit SimPeer(registersim::Options options = {});
    ~SimPeer();
    SimPeer(const SimPeer &) = delete;
    SimPeer &operator=(const SimPeer &) = delete;

    QString devicePath() const { return m_devicePath; }
    // The line settings the device has now, as the far end sees them.
    registersim::LineSettings lineSettings() const;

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
    // When the last receipt was complete at the far end (as it is told here).
    std::chrono::steady_clock::time_point lastReceiptAt() const;
    QStringList errors() const;
    // Stops the register; the line stays open, but nothing reads it any more. Afterwards the
    // getters hold what came before.
    void stop();

    // What the far end reports, from its own thread.
    void received(const QByteArray &chunk);
    void receiptDone(const registersim::Receipt &receipt);
    void streamError(const QString &message);
    void hungUp();
    // Before the answer to a line: returns once the test let it go, if it holds the answers.
    void waitForRelease(int line);

    struct FarEnd; // the register and its thread, or the connection to sim-hub

private:
    QString m_devicePath;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QByteArray m_bytes;
    std::vector<registersim::Receipt> m_receipts;
    std::chrono::steady_clock::time_point m_lastReceiptAt{};
    QStringList m_errors;
    bool m_hungUp = false;
    bool m_holdReplies = false;
    int m_released = 0; // answers up to this line may go
    bool m_stopping = false;
    std::unique_ptr<FarEnd> m_far; // last: goes first, and its thread with it
};
