#pragma once

#include "PrintRecord.h"
#include "TransferObserver.h"

#include <QObject>

#include <cstddef>
#include <deque>
#include <functional>

namespace printing {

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
    void holdersUnseen(int unseen, bool hidden) override;
    void refused(int lines) override;
    void sent(const SentByte &byte, Clock::time_point at) override;
    void sendFailed(const SentByte &byte, const QString &reason, Clock::time_point at) override;
    void replied(int line, std::uint8_t reply, Clock::time_point at) override;
    void repliedBeforeWait(int line, std::uint8_t reply, Clock::time_point at) override;
    void noReply(int line, Clock::time_point at) override;
    void readFailed(int line, const QString &reason, Clock::time_point at) override;
    void waitingEnded(int line, Clock::time_point at) override;
    void drainFailed(const QString &reason, Clock::time_point at) override;
    void drainDoubtful(const QString &reason) override;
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
