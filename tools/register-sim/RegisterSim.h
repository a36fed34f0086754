#pragma once

#include "RegisterProtocol.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace registersim {

struct Options
{
    bool noReply = false;      // never answer a line
    int answeredLines = -1;    // answer only this many lines of a receipt, then no more; -1: all
    int replyDelayMs = 0;      // wait this long before each answer
    int baud = 0;              // pace reading and answering like a line of this speed; 0: no pacing
    qint64 hangUpAfter = -1;   // close our end after this many received bytes; -1: never
    int count = 0;             // stop after this many receipts; 0: never
    std::uint8_t reply = 0x06; // the answer byte; the sender does not look at its value
};

// The line settings of a serial device as its driver holds them.
struct LineSettings
{
    int baud = 0; // output and input speed, when they agree; -1 otherwise
    int dataBits = 0;
    bool parity = false; // generated or checked
    int stopBits = 0;
    bool hardwareFlow = false; // RTS/CTS
    bool softwareFlow = false; // XON/XOFF either way
    bool raw = false;          // no echo, no line editing
};

// Reads them from a terminal device such as a pseudo-terminal's slave.
bool readLineSettings(const QString &device, LineSettings &settings, QString *error);

// A simulated register at the master end of a pseudo-terminal. The slave end is the serial
// device that the program opens. We keep the slave open ourselves, so that the program
// closing and opening it again between receipts does not hang up the line.
class RegisterSim
{
public:
    // Quiet time after which a receipt that has begun is taken as broken off.
    static constexpr std::chrono::milliseconds StreamGap{1000};

    explicit RegisterSim(Options options = {});
    ~RegisterSim();
    RegisterSim(const RegisterSim &) = delete;
    RegisterSim &operator=(const RegisterSim &) = delete;

    bool open(QString *error);
    QString devicePath() const { return m_devicePath; }

    // Serves receipts until stop(), the receipt count, or the hang-up. The callbacks are
    // called on the thread that runs this.
    void run();
    void stop() { m_stop = true; }
    void hangUp();

    std::function<void(const QByteArray &)> onBytes; // every chunk received
    std::function<void(const Receipt &)> onReceipt;
    std::function<void(const QString &)> onError; // a malformed stream
    std::function<void(const QString &)> onHangUp;
    // Before each answer, with the line's number in its receipt (from 1); it may hold the
    // answer back.
    std::function<void(int line)> beforeAnswer;

private:
    void handleByte(std::uint8_t byte, std::chrono::steady_clock::time_point arrival);
    std::chrono::nanoseconds byteTime() const;
    void waitForWire(); // until the last byte handled is in, when paced
    void answer();

    Options m_options;
    int m_master = -1;
    int m_slave = -1;
    QString m_devicePath;
    std::atomic<bool> m_stop{false};
    bool m_done = false;
    qint64 m_received = 0;
    int m_receipts = 0;
    RegisterProtocol m_protocol;
    std::chrono::steady_clock::time_point m_wireFree{}; // when the incoming line is idle again
    std::chrono::steady_clock::time_point m_lastByte{};
};

} // namespace registersim
