#pragma once

// What the benchmarks send: a full receipt of 254 lines of 18 characters, the time the
// register's line needs for it, and the simulated register that takes it: the tests' SimPeer,
// in a thread of the benchmark at the far end of a pseudo-terminal, or under Wine in sim-hub.
#include "CommPortDriver.h"
#include "Kodirowka.h"
#include "RegisterSim.h"
#include "SimPeer.h"
#include "TransferObserver.h"

#include <QByteArrayList>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

constexpr int Lines = printing::MaxLines;
constexpr int Columns = printing::MaxLineLength;
// Count byte, each line's length and characters, end mark; and one answer a line.
constexpr int BytesOut = 1 + Lines * (1 + Columns) + 1;
constexpr int BytesBack = Lines;
constexpr int BitsPerByte = 10; // start, 8 data, stop
constexpr double LineSeconds =
    double(BytesOut + BytesBack) * BitsPerByte / TCommPortDriver::BaudRate;

double seconds(Clock::duration d);

// Full lines of capitals (translated on the way), lower case, digits and signs, in
// Windows-1251.
QByteArrayList specimenLines();
// The lines as the register receives them: cut to 18 and translated.
std::vector<QByteArray> onWire(const QByteArrayList &lines);

// An outcome as the rig's programs print it, one word.
QString outcomeName(printing::PrintOutcome outcome);

// The simulated register at the far end of a serial line of its own, ready once made. There is
// no failure to report: SimPeer ends the program, saying why, when it cannot make the line.
class Register
{
public:
    explicit Register(registersim::Options options) : m_peer(std::make_unique<SimPeer>(options)) {}
    Register(const Register &) = delete;
    Register &operator=(const Register &) = delete;

    QString devicePath() const { return m_peer->devicePath(); }

    bool waitForReceipt(std::chrono::milliseconds timeout);
    bool waitForBytes(qsizetype count, std::chrono::milliseconds timeout);
    qsizetype bytesReceived() const;
    // Valid after waitForReceipt() said true.
    registersim::Receipt receipt() const;
    Clock::time_point receivedAt() const;
    QStringList errors() const;

private:
    std::unique_ptr<SimPeer> m_peer;
};

} // namespace bench
