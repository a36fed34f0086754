#pragma once

#include "CommPortDriver.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstdint>

namespace printing {

using Clock = std::chrono::steady_clock;

enum class PrintOutcome {
    PortNotOpen,
    TooManyLines,
    Printed,
    PrintedWithoutReply,   // every byte went out, but at least one line got no answer
    PrintedWithoutWaiting, // every byte went out; the user ended the waiting for answers
    TransferFailed,        // a byte was not taken, or the device went away; it stopped there
};

// What a byte of the stream is for.
enum class ByteRole : std::uint8_t { LineCount, LineLength, Character, EndMark };

struct SentByte
{
    std::uint8_t value = 0;  // as it went on the wire
    std::uint8_t source = 0; // a character's byte in the editor, before translation; else value
    ByteRole role = ByteRole::LineCount;
    std::int16_t line = 0; // from 1, for a line's length and characters; 0 otherwise
};

// What the print command tells of a transfer as it goes: what was sent and what for, what came
// back and when, what failed. Lines are counted from 1; the times are the command's own.
class TransferObserver
{
public:
    virtual ~TransferObserver() = default;

    virtual void started(const QString &portName, const QDateTime &wallClock,
                         Clock::time_point at) = 0;
    virtual void opened(const QString &device, const PortSettings &settings) = 0;
    virtual void openFailed(const QString &device, const OpenFailure &failure) = 0;
    // What the system told of the opened port's device, right after opened().
    virtual void described(const PortDescription &) {}
    // After opened: no other program was found at the port, but not every process could be
    // looked at: unseen ones whose open files are not ours to see, or, hidden, every other
    // user's, which the system does not show at all.
    virtual void holdersUnseen(int /*unseen*/, bool /*hidden*/) {}
    virtual void refused(int lines) = 0; // more lines than the register takes; nothing sent
    virtual void sent(const SentByte &byte, Clock::time_point at) = 0;
    // Not taken: the transfer ends here. An empty reason: it ran out of time.
    virtual void sendFailed(const SentByte &byte, const QString &reason, Clock::time_point at) = 0;
    virtual void replied(int line, std::uint8_t reply, Clock::time_point at) = 0;
    // A byte that had already come when the wait for this line's answer began: it ends the
    // wait as an answer does, but it answers an earlier line.
    virtual void repliedBeforeWait(int line, std::uint8_t reply, Clock::time_point at) = 0;
    virtual void noReply(int line, Clock::time_point at) = 0; // none within the read timeout
    virtual void readFailed(int line, const QString &reason, Clock::time_point at) = 0;
    // The user ended the waiting for this line's answer; the rest goes out without waiting.
    virtual void waitingEnded(int line, Clock::time_point at) = 0;
    // What was sent did not leave the port before its close: the transfer ends here.
    // Everything was handed on, but the line went before it could be told that it left.
    virtual void drainDoubtful(const QString &) {}
    virtual void drainFailed(const QString &, Clock::time_point) {}
    virtual void finished(PrintOutcome outcome, const QString &status, Clock::time_point at) = 0;
};

} // namespace printing
