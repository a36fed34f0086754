#pragma once

#include "TransferObserver.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace printing {

// One line of a print as it went out, and what came back for it.
struct LineRecord
{
    enum class Reply : std::uint8_t {
        Pending,      // not awaited: the print stopped before
        Answered,     // within its wait
        None,         // nothing within the read timeout
        NotAwaited,   // not waited for (Escape, or a late answer to an earlier line ended its
                      // wait), and nothing came for it afterwards either
        LateAnswered, // came once its wait was over: past the read timeout, or after Escape
        Failed,       // the device went away while the answer was awaited
    };
    int firstByte = -1; // where its length byte is in PrintRecord::bytes
    int length = 0;     // characters sent
    Clock::time_point lastByteAt{};
    // The soonest its last byte can have reached the register at the line's speed: an answer
    // read before then is not its own.
    Clock::time_point acrossAt{};
    Reply reply = Reply::Pending;
    std::uint8_t replyByte = 0;
    bool doubtful = false;        // answered while an earlier line had none: may be that one's
    std::int16_t waitEndedBy = 0; // the earlier line whose late answer ended its wait
    Clock::duration delay{};      // from the line's last byte to its answer, or to giving up on it
};

// How a print's lines were answered.
struct AnswerCounts
{
    int inTime = 0;     // within their wait
    int doubtful = 0;   // of those, the ones that may be an earlier line's late answer
    int late = 0;       // once their wait was over
    int notAwaited = 0; // not waited for, and no answer came
    int none = 0;       // none within the read timeout, or the device went away
};

// Everything one print did, from the press of the button to its outcome.
struct PrintRecord
{
    QDateTime started;
    Clock::time_point startedAt{};
    Clock::time_point finishedAt{};
    QString portName; // as typed
    QString device;   // the system's name of what was opened, or tried
    bool opened = false;
    PortSettings settings;
    PortDescription port;        // what the system told of the device
    int unseenProcesses = 0;     // not looked at for holding the port: their files are not ours
    bool othersHidden = false;   // other users' processes hidden altogether
    QString openFailure;         // why it did not open, in the words the window shows
    int refusedLines = 0;        // a specimen of too many lines: how many it had
    std::vector<SentByte> bytes; // every byte the port took, in order
    std::vector<LineRecord> lines;
    std::optional<SentByte> notTaken; // the byte the port did not take
    QString notTakenReason;           // empty: it ran out of time
    int readFailedLine = 0;
    QString readFailure;
    QString drainFailure;   // what was sent did not leave the port before its close
    QString drainDoubt;     // the line went at the end: whether all of it left is not known
    int waitingEndedAt = 0; // the line whose waiting the user ended; 0: none
    Clock::time_point waitingEndedTime{};
    bool finished = false;
    PrintOutcome outcome = PrintOutcome::Printed;
    QString status; // the outcome as the status bar showed it
    // The last moment told (no byte can go out before it), and when every byte sent so far can
    // have crossed the line at the soonest.
    Clock::time_point lastEventAt{};
    Clock::time_point wireFreeAt{};

    AnswerCounts answers() const;
    double seconds() const;
    std::size_t footprint() const; // bytes of memory it holds, near enough
};

} // namespace printing
