#include "PrintCommand.h"

#include "CommPortDriver.h"
#include "Kodirowka.h"
#include "Messages.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace printing {
namespace {

using std::chrono::milliseconds;

// A long wait for an answer looks for the user's Escape this often. The first look comes
// after the time in which a register that answers has answered, so that a print to one never
// looks at all.
constexpr int PollMs = 40;
// Once the user has ended the waiting: how long past the rest's own time on the wire the
// answers to the last lines may take.
constexpr milliseconds LateGap{100};
// Start bit, 8 data bits, stop bit.
constexpr std::chrono::microseconds ByteOnWire{10 * 1000 * 1000 / TCommPortDriver::BaudRate};

class NoLog final : public TransferObserver
{
public:
    void started(const QString &, const QDateTime &, Clock::time_point) override {}
    void opened(const QString &, const PortSettings &) override {}
    void openFailed(const QString &, const OpenFailure &) override {}
    void refused(int) override {}
    void sent(const SentByte &, Clock::time_point) override {}
    void sendFailed(const SentByte &, const QString &, Clock::time_point) override {}
    void replied(int, std::uint8_t, Clock::time_point) override {}
    void repliedBeforeWait(int, std::uint8_t, Clock::time_point) override {}
    void noReply(int, Clock::time_point) override {}
    void readFailed(int, const QString &, Clock::time_point) override {}
    void waitingEnded(int, Clock::time_point) override {}
    void finished(PrintOutcome, const QString &, Clock::time_point) override {}
};

int sliceMs(Clock::duration left)
{
    const auto ms = std::chrono::ceil<milliseconds>(left).count();
    return int(std::clamp<decltype(ms)>(ms, 0, PollMs));
}

// One run of the command.
class Transfer
{
public:
    Transfer(TCommPortDriver &port, SpecimenLines &lines, PrintReporter &reporter,
             TransferObserver &log)
        : m_port(port), m_lines(lines), m_reporter(reporter), m_log(log)
    {}

    PrintOutcome run(const QString &portName);

private:
    enum class Answer { Came, None, Ended, Failed };

    bool send(std::uint8_t value, ByteRole role, int line = 0, std::uint8_t source = 0);
    bool sendLine(const QByteArray &text, int line);
    Answer awaitAnswer(int line);
    bool takeArrivedAnswers();
    bool takeLateAnswers();
    void showProgress(int line) { m_reporter.progress(line, m_count, m_waiting); }
    PrintOutcome finish(PrintOutcome outcome, const QString &status);
    PrintOutcome fail();

    TCommPortDriver &m_port;
    SpecimenLines &m_lines;
    PrintReporter &m_reporter;
    TransferObserver &m_log;
    int m_count = 0;
    Waiting m_waiting = Waiting::Answers;
    std::deque<int> m_awaited; // once the waiting has ended: lines whose answers have not come
    Clock::time_point m_endedAt{};
    long long m_sentSinceEnded = 0;
    std::optional<Clock::time_point> m_lastAnswerAt; // once the waiting has ended
};

bool Transfer::send(std::uint8_t value, ByteRole role, int line, std::uint8_t source)
{
    const SentByte byte{value, role == ByteRole::Character ? source : value, role,
                        std::int16_t(line)};
    if (!m_port.sendByte(value)) {
        m_log.sendFailed(byte, m_port.lastTransferError(), Clock::now());
        return false;
    }
    m_log.sent(byte, Clock::now());
    if (m_waiting != Waiting::Answers && m_waiting != Waiting::Unanswered)
        ++m_sentSinceEnded;
    return true;
}

// Sends the line's length and its first characters; false as soon as a byte is not taken.
// One send a byte, never the line or the stream at once: so the register expects it.
bool Transfer::sendLine(const QByteArray &text, int line)
{
    const std::uint8_t length = lineLengthOnWire(text.size());
    if (!send(length, ByteRole::LineLength, line))
        return false;
    for (int i = 0; i < length; ++i) {
        const auto source = static_cast<std::uint8_t>(text[i]);
        if (!send(kodirowka(source), ByteRole::Character, line, source))
            return false;
    }
    return true;
}

// Up to the read timeout; in slices, so that the user's Escape is seen meanwhile.
Transfer::Answer Transfer::awaitAnswer(int line)
{
    const auto deadline = Clock::now() + milliseconds(TCommPortDriver::InputTimeoutMs);
    std::uint8_t reply = 0;
    // A byte already here ends the wait as any answer does, but it answers an earlier line:
    // the log is told so.
    if (m_port.readByte(reply, 0)) {
        m_log.repliedBeforeWait(line, reply, Clock::now());
        return Answer::Came;
    }
    for (;;) {
        if (m_port.readByte(reply, sliceMs(deadline - Clock::now()))) {
            m_log.replied(line, reply, Clock::now());
            return Answer::Came;
        }
        const auto now = Clock::now();
        if (m_port.deviceFailed()) {
            m_log.readFailed(line, m_port.lastTransferError(), now);
            return Answer::Failed;
        }
        if (now >= deadline) {
            m_log.noReply(line, now);
            return Answer::None;
        }
        if (m_reporter.endWaiting()) {
            m_log.waitingEnded(line, now);
            return Answer::Ended;
        }
    }
}

// Once the waiting has ended: the answers that have come meanwhile, without waiting.
bool Transfer::takeArrivedAnswers()
{
    std::uint8_t reply = 0;
    while (!m_awaited.empty() && m_port.readByte(reply, 0)) {
        m_lastAnswerAt = Clock::now();
        m_log.replied(m_awaited.front(), reply, *m_lastAnswerAt);
        m_awaited.pop_front();
    }
    if (m_port.deviceFailed()) {
        m_log.readFailed(m_awaited.empty() ? 0 : m_awaited.front(), m_port.lastTransferError(),
                         Clock::now());
        return false;
    }
    return true;
}

// Once everything is sent: the answers to the lines sent without waiting, for as long as the
// rest takes on the wire and a little more, and for as long as a register that answers goes
// on answering. Escape ends this too.
bool Transfer::takeLateAnswers()
{
    const Clock::time_point onWire =
        m_endedAt + std::chrono::duration_cast<Clock::duration>(m_sentSinceEnded * ByteOnWire);
    Clock::time_point deadline = std::max(Clock::now(), onWire) + LateGap;
    // A register that answers is heard for a read timeout past its last answer, also one that
    // came while the rest was still being sent.
    const auto heard = [&](Clock::time_point at) {
        const Clock::time_point next = at + milliseconds(TCommPortDriver::InputTimeoutMs);
        if (next > deadline && !m_awaited.empty() && m_waiting != Waiting::LateAnswers) {
            m_waiting = Waiting::LateAnswers;
            showProgress(m_count);
        }
        deadline = std::max(deadline, next);
    };
    if (m_lastAnswerAt)
        heard(*m_lastAnswerAt);
    while (!m_awaited.empty()) {
        const auto now = Clock::now();
        if (now >= deadline)
            break;
        std::uint8_t reply = 0;
        if (m_port.readByte(reply, sliceMs(deadline - now))) {
            const auto at = Clock::now();
            m_log.replied(m_awaited.front(), reply, at);
            m_awaited.pop_front();
            heard(at);
            continue;
        }
        if (m_port.deviceFailed()) {
            m_log.readFailed(m_awaited.front(), m_port.lastTransferError(), Clock::now());
            return false;
        }
        if (m_reporter.endWaiting())
            break;
    }
    return true;
}

PrintOutcome Transfer::finish(PrintOutcome outcome, const QString &status)
{
    m_log.finished(outcome, status, Clock::now());
    return outcome;
}

PrintOutcome Transfer::fail()
{
    m_port.close();
    m_reporter.setStatusPanel(1, text::transferFailed());
    return finish(PrintOutcome::TransferFailed, text::transferFailed());
}

PrintOutcome Transfer::run(const QString &portName)
{
    m_log.started(portName, QDateTime::currentDateTime(), Clock::now());
    m_port.setPortName(portName);
    m_port.open();
    // «СОМ подключен.» before the open is checked, on purpose: a failed open overwrites it at
    // once, a refused specimen leaves it standing. Panel 0 is written again with the failure.
    m_reporter.setStatusPanel(0, portName);
    m_reporter.setStatusPanel(1, text::connected());
    if (!m_port.isOpen()) {
        m_log.openFailed(m_port.device(), m_port.lastOpenFailure());
        m_reporter.setStatusPanel(0, portName);
        m_reporter.setStatusPanel(1, text::connectFailed());
        return finish(PrintOutcome::PortNotOpen, text::connectFailed());
    }
    m_log.opened(m_port.device(), m_port.settings());
    m_log.described(m_port.description());
    if (const OpenFailure &look = m_port.lastOpenFailure();
        look.unseenProcesses || look.othersHidden)
        m_log.holdersUnseen(look.unseenProcesses, look.othersHidden);

    m_count = m_lines.count();
    if (m_count > MaxLines) {
        m_log.refused(m_count);
        m_reporter.showLineLimitError(text::tooManyLines());
        m_port.close();
        // «СОМ подключен.» stood through the dialog; left standing it reads as a print under way.
        m_reporter.setStatusPanel(1, text::notSentTooManyLines());
        return finish(PrintOutcome::TooManyLines, text::notSentTooManyLines());
    }

    if (!send(static_cast<std::uint8_t>(m_count), ByteRole::LineCount))
        return fail();
    bool everyLineAnswered = true;
    QByteArray line = m_count > 0 ? m_lines.line(0) : QByteArray();
    for (int i = 0; i < m_count; ++i) {
        const int number = i + 1;
        if (!sendLine(line, number))
            return fail();
        // A line takes about 10 ms on the wire: show its progress and fetch the next one
        // meanwhile, so that the answer finds the next line ready to go.
        showProgress(number);
        if (number < m_count)
            line = m_lines.line(number);
        if (m_waiting == Waiting::NotWaiting) {
            m_awaited.push_back(number);
            if (!takeArrivedAnswers())
                return fail();
            continue;
        }
        switch (awaitAnswer(number)) {
        case Answer::Came:
            break;
        case Answer::None:
            // A silent register only costs time; the user may now choose not to wait.
            everyLineAnswered = false;
            if (m_waiting == Waiting::Answers) {
                m_waiting = Waiting::Unanswered;
                showProgress(number);
            }
            break;
        case Answer::Ended:
            m_waiting = Waiting::NotWaiting;
            m_endedAt = Clock::now();
            m_awaited.push_back(number);
            showProgress(number);
            break;
        case Answer::Failed:
            // A gone device fails the next send at once.
            return fail();
        }
    }
    if (!send(EndMark, ByteRole::EndMark))
        return fail();
    if (m_waiting == Waiting::NotWaiting && !takeLateAnswers())
        return fail();

    const bool waited = m_waiting == Waiting::Answers || m_waiting == Waiting::Unanswered;
    const PrintOutcome outcome = !waited             ? PrintOutcome::PrintedWithoutWaiting
                                 : everyLineAnswered ? PrintOutcome::Printed
                                                     : PrintOutcome::PrintedWithoutReply;
    const QString status = !waited             ? text::sentWithoutWaiting()
                           : everyLineAnswered ? text::sent()
                                               : text::sentWithoutReply();
    // The end of the receipt must have left before the close puts the port's old settings back.
    if (!m_port.drain()) {
        m_log.drainFailed(m_port.lastTransferError(), Clock::now());
        return fail();
    }
    if (!m_port.drainDoubt().isEmpty())
        m_log.drainDoubtful(m_port.drainDoubt());
    m_reporter.setStatusPanel(1, status);
    m_port.close();
    return finish(outcome, status);
}

} // namespace

PrintOutcome printReceipt(TCommPortDriver &port, const QString &portName, SpecimenLines &lines,
                          PrintReporter &reporter, TransferObserver *log)
{
    NoLog none;
    return Transfer(port, lines, reporter, log ? *log : none).run(portName);
}

} // namespace printing
