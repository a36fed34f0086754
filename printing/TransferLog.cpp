/*
 * Builds a record of each print from the events the transfer tells, and gives the kept records out
 * as text. started() adds a record at the back of m_prints and the other events fill in that
 * newest one, so it must come first. The moments told with the bytes give an estimate of when each
 * line has crossed the wire, and credit() uses it to decide which line an answer belongs to.
 * finished() completes the record, drops the oldest prints over the limits and emits changed().
 */
#include "TransferLog.h"

#include "Kodirowka.h"
#include "Messages.h"
#include "TransferLogText.h"

#include <algorithm>

namespace printing {
namespace {

// Start bit, 8 data bits, stop bit.
constexpr auto ByteOnWire = std::chrono::duration_cast<Clock::duration>(
    std::chrono::nanoseconds(10'000'000'000LL / TCommPortDriver::BaudRate));

} // namespace

TransferLog::TransferLog(OpenFailureText openFailureText, ReasonText reasonText, QObject *parent)
    : QObject(parent), m_openFailureText(std::move(openFailureText)),
      m_reasonText(std::move(reasonText))
{}

// An empty reason stays empty, since in notTakenReason that means the byte ran out of time.
QString TransferLog::reason(const QString &said) const
{
    return m_reasonText && !said.isEmpty() ? m_reasonText(said.trimmed()) : said;
}

// Counts back from the newest: of three prints, print(0) is m_prints[2]. The index must be below
// the number of prints, which is not checked here.
const PrintRecord &TransferLog::print(int newest) const
{
    return m_prints[m_prints.size() - 1 - std::size_t(newest)];
}

std::size_t TransferLog::footprint() const
{
    std::size_t bytes = 0;
    for (const PrintRecord &print : m_prints)
        bytes += print.footprint();
    return bytes;
}

QString TransferLog::text() const
{
    if (m_prints.empty())
        return text::transferlog::noPrints() + QLatin1Char('\n');
    QStringList prints;
    for (int i = 0; i < size(); ++i)
        prints << transferlog::text(print(i));
    return prints.join(QLatin1Char('\n'));
}

QByteArray TransferLog::fileBytes() const
{
    // A UTF-8 byte order mark, then the text with CRLF line ends.
    return QByteArrayLiteral("\xEF\xBB\xBF") +
           text().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toUtf8();
}

// Line numbers are 1-based. Null for a number with no line, such as the 0 that readFailed() is
// given when no answer is outstanding. The pointer holds only until lines grows past its capacity.
LineRecord *TransferLog::line(int number)
{
    std::vector<LineRecord> &lines = current().lines;
    return number >= 1 && number <= int(lines.size()) ? &lines[std::size_t(number - 1)] : nullptr;
}

void TransferLog::started(const QString &portName, const QDateTime &wallClock, Clock::time_point at)
{
    m_prints.emplace_back();
    PrintRecord &print = current();
    print.portName = portName;
    print.started = wallClock;
    print.startedAt = at;
    print.finishedAt = at;
    print.lastEventAt = at;
    print.wireFreeAt = at;
}

void TransferLog::opened(const QString &device, const PortSettings &settings)
{
    current().opened = true;
    current().device = device;
    current().settings = settings;
}

void TransferLog::openFailed(const QString &device, const OpenFailure &failure)
{
    PrintRecord &print = current();
    print.device = device;
    print.openFailure =
        m_openFailureText ? m_openFailureText(failure, print.portName) : failure.reason;
}

void TransferLog::described(const PortDescription &port)
{
    current().port = port;
}

void TransferLog::holdersUnseen(int unseen, bool hidden)
{
    current().unseenProcesses = unseen;
    current().othersHidden = hidden;
}

void TransferLog::refused(int lines)
{
    current().refusedLines = lines;
}

void TransferLog::sent(const SentByte &byte, Clock::time_point at)
{
    PrintRecord &print = current();
    print.bytes.push_back(byte);
    // Its send began after whatever was told before: it crosses the line after that, and after
    // the bytes before it.
    print.wireFreeAt = std::max(print.wireFreeAt, print.lastEventAt) + ByteOnWire;
    // Only after wireFreeAt is worked out, which needs the moment before this send. With the wire
    // free at 5 ms, the last event at 8 and 1 ms a byte, this byte is across at 9 at the soonest.
    print.lastEventAt = at;
    switch (byte.role) {
    // The 2 stands for the count byte and the end mark; each line adds its length byte and at most
    // MaxLineLength characters.
    case ByteRole::LineCount:
        // Room for the whole stream at once: no reallocation while it goes out.
        print.bytes.reserve(2 + std::size_t(byte.value) * (1 + MaxLineLength));
        print.lines.reserve(byte.value);
        break;
    case ByteRole::LineLength:
        // The byte is already stored, so its index is the size less one: 1 for the first line,
        // after the count byte. Both times start from the length byte, so that a line without
        // characters has them too.
        print.lines.push_back({int(print.bytes.size()) - 1, 0, at, print.wireFreeAt});
        break;
    case ByteRole::Character:
        ++print.lines.back().length;
        print.lines.back().lastByteAt = at;
        print.lines.back().acrossAt = print.wireFreeAt;
        break;
    case ByteRole::EndMark:
        break;
    }
}

void TransferLog::sendFailed(const SentByte &byte, const QString &reason, Clock::time_point at)
{
    current().lastEventAt = at;
    current().notTaken = byte;
    current().notTakenReason = this->reason(reason);
}

void TransferLog::replied(int number, std::uint8_t reply, Clock::time_point at)
{
    credit(number, reply, at, false);
}

void TransferLog::repliedBeforeWait(int number, std::uint8_t reply, Clock::time_point at)
{
    credit(number, reply, at, true);
}

// The register answers each line once, in order. A byte that was there before the line's wait
// began, or that came sooner than the line can have crossed the wire, is not the line's own:
// it is the late answer of the earliest line still without one. After Escape nothing is waited
// for, and every byte goes to the earliest line still without an answer.
void TransferLog::credit(int number, std::uint8_t reply, Clock::time_point at, bool beforeWait)
{
    PrintRecord &print = current();
    print.lastEventAt = at;
    LineRecord *const waited = line(number);
    if (!waited)
        return;
    const auto begin = print.lines.begin();
    // Only lines before this one. Pending is included because lines sent after Escape keep that
    // mark until finished().
    const auto earlier = std::find_if(begin, begin + (number - 1), [](const LineRecord &l) {
        return l.reply == LineRecord::Reply::None || l.reply == LineRecord::Reply::NotAwaited ||
               l.reply == LineRecord::Reply::Pending;
    });
    const bool anyEarlier = earlier != begin + (number - 1);
    const bool escaped = print.waitingEndedAt > 0 && number >= print.waitingEndedAt;
    const bool itsOwn = !escaped && !beforeWait && at >= waited->acrossAt;
    // With no earlier line to take it, it can be no other line's.
    LineRecord &owner = itsOwn || !anyEarlier ? *waited : *earlier;
    owner.replyByte = reply;
    owner.delay = at - owner.lastByteAt;
    if (&owner == waited) {
        owner.reply = escaped ? LineRecord::Reply::LateAnswered : LineRecord::Reply::Answered;
        owner.doubtful = !escaped && anyEarlier;
        return;
    }
    owner.reply = LineRecord::Reply::LateAnswered;
    owner.doubtful = false;
    // The late answer used up this line's wait, so its own may still come. As NotAwaited it can be
    // found as the earlier line when the next byte is credited. After Escape the line keeps the
    // mark it has.
    if (!escaped) {
        waited->reply = LineRecord::Reply::NotAwaited;
        // The distance from the first element is a 0-based index; the 1 makes it a line number.
        waited->waitEndedBy = std::int16_t(&owner - &print.lines.front() + 1);
        waited->delay = at - waited->lastByteAt;
    }
}

void TransferLog::noReply(int number, Clock::time_point at)
{
    current().lastEventAt = at;
    if (LineRecord *l = line(number)) {
        l->reply = LineRecord::Reply::None;
        l->delay = at - l->lastByteAt;
    }
}

void TransferLog::readFailed(int number, const QString &reason, Clock::time_point at)
{
    current().lastEventAt = at;
    current().readFailedLine = number;
    current().readFailure = this->reason(reason);
    if (LineRecord *l = line(number)) {
        l->reply = LineRecord::Reply::Failed;
        l->delay = at - l->lastByteAt;
    }
}

void TransferLog::waitingEnded(int number, Clock::time_point at)
{
    current().lastEventAt = at;
    current().waitingEndedAt = number;
    current().waitingEndedTime = at;
    if (LineRecord *l = line(number)) {
        // Not final: credit() turns it into LateAnswered if a byte still comes for the line.
        l->reply = LineRecord::Reply::NotAwaited;
        l->delay = at - l->lastByteAt;
    }
}

void TransferLog::drainDoubtful(const QString &reason)
{
    current().drainDoubt = this->reason(reason);
}

void TransferLog::drainFailed(const QString &reason, Clock::time_point)
{
    current().drainFailure = this->reason(reason);
}

void TransferLog::finished(PrintOutcome outcome, const QString &status, Clock::time_point at)
{
    PrintRecord &print = current();
    print.finished = true;
    print.outcome = outcome;
    print.status = status;
    print.finishedAt = at;
    if (print.waitingEndedAt > 0) {
        for (std::size_t i = std::size_t(print.waitingEndedAt); i < print.lines.size(); ++i) {
            if (print.lines[i].reply == LineRecord::Reply::Pending)
                print.lines[i].reply = LineRecord::Reply::NotAwaited;
        }
    }
    // Before the limits are checked: footprint() counts capacity, and the room reserved was for
    // lines of full length.
    print.bytes.shrink_to_fit();
    // The newest print is kept even if it is over MaxBytes by itself.
    while (m_prints.size() > 1 && (int(m_prints.size()) > MaxPrints || footprint() > MaxBytes))
        m_prints.pop_front();
    emit changed();
}

} // namespace printing
