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
        Answered,     // within the read timeout
        None,         // nothing within the read timeout
        NotAwaited,   // the user ended the waiting, and nothing came afterwards either
        LateAnswered, // came after the user had ended the waiting
        Failed,       // the device went away while the answer was awaited
    };
    int firstByte = -1; // where its length byte is in PrintRecord::bytes
    int length = 0;     // characters sent
    Clock::time_point lastByteAt{};
    Reply reply = Reply::Pending;
    std::uint8_t replyByte = 0;
    Clock::duration delay{}; // from the line's last byte to its answer, or to giving up on it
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

    int unanswered() const; // lines sent that got no answer
    double seconds() const;
    std::size_t footprint() const; // bytes of memory it holds, near enough
};

// The record's text, as the log window shows it and a technician mails it.
namespace journal {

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

} // namespace journal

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

    QString reason(const QString &said) const;

    std::deque<PrintRecord> m_prints; // oldest first
    OpenFailureText m_openFailureText;
    ReasonText m_reasonText;
};

} // namespace printing
