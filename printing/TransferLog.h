#pragma once

#include "TransferObserver.h"

#include <QObject>
#include <QStringList>

#include <cstddef>
#include <deque>
#include <functional>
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
    QString openFailure;         // why it did not open, in the words the window shows
    int refusedLines = 0;        // a specimen of too many lines: how many it had
    std::vector<SentByte> bytes; // every byte the port took, in order
    std::vector<LineRecord> lines;
    std::optional<SentByte> notTaken; // the byte the port did not take
    QString notTakenReason;           // empty: it ran out of time
    int readFailedLine = 0;
    QString readFailure;
    QString drainFailure;   // what was sent did not leave the port before its close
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

// The record's text, as the log window shows it and a technician mails it.
namespace transferlog {

struct Row
{
    QString number, text, bytes, reply, delay;
};

QString summary(const PrintRecord &print);
QStringList details(const PrintRecord &print);
// The line count, each line sent, the end mark.
int rowCount(const PrintRecord &print);
Row row(const PrintRecord &print, int index);
QString formatRow(const Row &row);
Row headings(); // the columns' names
// Every byte sent, 16 a row, with its offset.
int hexRowCount(const PrintRecord &print);
QString hexRow(const PrintRecord &print, int index);
QString text(const PrintRecord &print);

} // namespace transferlog

// The last prints, kept in memory only and dropped oldest first: at most MaxPrints of them and
// at most MaxBytes of memory. A print holds at most 254 lines of 18 characters, about 50 KiB
// at most, so the count is what bounds it in practice; the byte bound holds whatever a print
// keeps.
class TransferLog : public QObject, public TransferObserver
{
    Q_OBJECT

public:
    static constexpr int MaxPrints = 20;
    static constexpr std::size_t MaxBytes = 2 * 1024 * 1024;

    // How a failed open is told: the window's own words for it; and the system's words for a
    // failed send or read, in Russian where they are known. As the system said them without.
    using OpenFailureText = std::function<QString(const OpenFailure &, const QString &portName)>;
    using ReasonText = std::function<QString(const QString &said)>;
    explicit TransferLog(OpenFailureText openFailureText = {}, ReasonText reasonText = {},
                         QObject *parent = nullptr);

    int size() const { return int(m_prints.size()); }
    const PrintRecord &print(int newest) const; // 0 is the newest
    std::size_t footprint() const;
    QString text() const; // every print, newest first
    // The text as a file to mail: UTF-8 with a byte order mark and CR LF line breaks, which
    // Notepad reads as it should on every Windows.
    QByteArray fileBytes() const;

    void started(const QString &portName, const QDateTime &wallClock,
                 Clock::time_point at) override;
    void opened(const QString &device, const PortSettings &settings) override;
    void openFailed(const QString &device, const OpenFailure &failure) override;
    void described(const PortDescription &port) override;
    void refused(int lines) override;
    void sent(const SentByte &byte, Clock::time_point at) override;
    void sendFailed(const SentByte &byte, const QString &reason, Clock::time_point at) override;
    void replied(int line, std::uint8_t reply, Clock::time_point at) override;
    void repliedBeforeWait(int line, std::uint8_t reply, Clock::time_point at) override;
    void noReply(int line, Clock::time_point at) override;
    void readFailed(int line, const QString &reason, Clock::time_point at) override;
    void waitingEnded(int line, Clock::time_point at) override;
    void drainFailed(const QString &reason, Clock::time_point at) override;
    void finished(PrintOutcome outcome, const QString &status, Clock::time_point at) override;

signals:
    void changed(); // a print has ended; older ones may have been dropped

private:
    PrintRecord &current() { return m_prints.back(); }
    LineRecord *line(int number);
    // A byte read for the line: its own answer, or an earlier line's late one.
    void credit(int number, std::uint8_t reply, Clock::time_point at, bool beforeWait);

    QString reason(const QString &said) const;

    std::deque<PrintRecord> m_prints; // oldest first
    OpenFailureText m_openFailureText;
    ReasonText m_reasonText;
};

} // namespace printing
