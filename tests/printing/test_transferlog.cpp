// The transfer log: what the print command tells it, checked against what the simulated
// register at the far end of a real serial line received; its text form; its bound.
#include "CommPortDriver.h"
#include "Cp1251.h"
#include "Fixtures.h"
#include "Kodirowka.h"
#include "LogRows.h"
#include "Messages.h"
#include "PrintCommand.h"
#include "Recording.h"
#include "SimPeer.h"
#include "System.h"
#include "TransferLog.h"
#include "TransferLogText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using printing::ByteRole;
using printing::LineRecord;
using printing::PrintOutcome;
using printing::PrintRecord;
using printing::TransferLog;
using Reply = LineRecord::Reply;

Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(PortSettings::Parity)
Q_DECLARE_METATYPE(PortSettings::StopBits)

using Counts = QList<int>; // answered in time, late, not waited for, none

namespace {

// The roles a stream's bytes have, worked out from its structure alone.
QList<ByteRole> rolesOf(const QByteArray &stream)
{
    QList<ByteRole> roles{ByteRole::LineCount};
    qsizetype at = 1;
    for (int line = 0; line < std::uint8_t(stream[0]); ++line) {
        roles << ByteRole::LineLength;
        const int length = std::uint8_t(stream[at++]);
        for (int i = 0; i < length; ++i, ++at)
            roles << ByteRole::Character;
    }
    return roles << ByteRole::EndMark;
}

QByteArray values(const PrintRecord &print)
{
    QByteArray bytes;
    for (const printing::SentByte &byte : print.bytes)
        bytes += char(byte.value);
    return bytes;
}

// Ends the waiting for the answer to one line, the first time it is asked then.
class EscapingReporter : public RecordingReporter
{
public:
    explicit EscapingReporter(int atLine) : m_atLine(atLine) {}
    bool endWaiting() override
    {
        if (m_pressed || lastProgress.first != m_atLine)
            return false;
        m_pressed = true;
        if (onPress)
            onPress();
        return true;
    }
    void progress(int line, int lines, printing::Waiting waiting) override
    {
        RecordingReporter::progress(line, lines, waiting);
        shown << printing::text::progress(line, lines, waiting);
    }
    QStringList shown;
    std::function<void()> onPress;

private:
    int m_atLine;
    bool m_pressed = false;
};

// A full print of 254 lines of 18 characters, told to the log without a port: for the bound.
void feedFullPrint(TransferLog &log, const QString &name)
{
    auto at = printing::Clock::now();
    log.started(name, QDateTime::currentDateTime(), at);
    log.opened(QStringLiteral("/dev/null"), PortSettings{});
    log.sent({printing::MaxLines, printing::MaxLines, ByteRole::LineCount, 0}, at);
    for (int line = 1; line <= printing::MaxLines; ++line) {
        log.sent({printing::MaxLineLength, printing::MaxLineLength, ByteRole::LineLength,
                  std::int16_t(line)},
                 at);
        for (int i = 0; i < printing::MaxLineLength; ++i)
            log.sent({0x08, 0xC8, ByteRole::Character, std::int16_t(line)}, at);
        log.replied(line, 0x06, at += std::chrono::milliseconds(10));
    }
    log.sent({0xFF, 0xFF, ByteRole::EndMark, 0}, at);
    log.finished(PrintOutcome::Printed, printing::text::sent(), at);
}

Counts countsOf(const PrintRecord &print)
{
    const printing::AnswerCounts c = print.answers();
    return {c.inTime, c.late, c.notAwaited, c.none};
}

QList<Reply> repliesOf(const PrintRecord &print)
{
    QList<Reply> replies;
    for (const LineRecord &line : print.lines)
        replies << line.reply;
    return replies;
}

// The count byte and the lines up to and including line, as they go on the wire.
qsizetype bytesThrough(const QStringList &lines, int line)
{
    qsizetype bytes = 1;
    for (int i = 0; i < line; ++i)
        bytes += 1 + printing::lineLengthOnWire(cp1251::encode(lines[i]).size());
    return bytes;
}

} // namespace

class TestTransferLog : public QObject
{
    Q_OBJECT

private slots:
    void logMatchesWire_data();
    void logMatchesWire();
    void failures_data();
    void failures();
    void escape_data();
    void escape();
    void lateAnswers();
    void credits_data();
    void credits();
    void userTextInSummary_data();
    void userTextInSummary();
    void lineSettings_data();
    void lineSettings();
    void textForm();
    void bound();
};

void TestTransferLog::logMatchesWire_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("replyDelayMs"); // -1: the register never answers
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("baud"); // the register's pace; 0: as fast as the pseudo-terminal
    QTest::newRow("initial specimen: capitals, a line cut to 18, empty lines")
        << fixtures::initialSpecimenLines() << 0 << Reply::Answered << 0;
    QTest::newRow("a line of 22 characters, cut")
        << QStringList{"ABCDEFGHIJKLMNOPQRSTUV"} << 0 << Reply::Answered << 0;
    QTest::newRow("only an empty line") << QStringList{QString()} << 0 << Reply::Answered << 0;
    QTest::newRow("answers 150 ms late") << QStringList{"1", "ИТОГ"} << 150 << Reply::Answered << 0;
    QTest::newRow("no answers") << QStringList{"ИТОГ", QString()} << -1 << Reply::None << 0;
    // An answer as soon as a real line allows is never taken for another line's.
    QTest::newRow("a register at the pace of 19200 bit/s")
        << fixtures::initialSpecimenLines() << 0 << Reply::Answered << 19200;
}

// Byte for byte and role for role what the register received, with the editor's letters, the
// answers and their delays.
void TestTransferLog::logMatchesWire()
{
    QFETCH(QStringList, lines);
    QFETCH(int, replyDelayMs);
    QFETCH(Reply, reply);
    QFETCH(int, baud);
    SimPeer sim(replyDelayMs < 0
                    ? registersim::Options{.noReply = true}
                    : registersim::Options{.replyDelayMs = replyDelayMs, .baud = baud});
    TCommPortDriver port;
    ListLines specimen = ListLines::fromText(lines);
    RecordingReporter reporter;
    TransferLog log;
    const PrintOutcome outcome =
        printing::printReceipt(port, sim.devicePath(), specimen, reporter, &log);
    QVERIFY(sim.waitForReceipts(1));

    QCOMPARE(log.size(), 1);
    const PrintRecord &print = log.print(0);
    QCOMPARE(values(print).toHex(' '), sim.bytes().toHex(' '));
    QList<ByteRole> roles;
    for (const printing::SentByte &byte : print.bytes)
        roles << byte.role;
    QCOMPARE(roles, rolesOf(sim.bytes()));
    // Each character with the editor's letter it came from, and its line.
    QCOMPARE(print.lines.size(), std::size_t(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray editor = cp1251::encode(lines[i]).left(printing::MaxLineLength);
        const LineRecord &line = print.lines[std::size_t(i)];
        QCOMPARE(line.length, editor.size());
        for (int c = 0; c < line.length; ++c) {
            const printing::SentByte &byte = print.bytes[std::size_t(line.firstByte + 1 + c)];
            QCOMPARE(byte.line, i + 1);
            QCOMPARE(byte.source, std::uint8_t(editor[c]));
            QCOMPARE(byte.value, printing::kodirowka(std::uint8_t(editor[c])));
        }
        QCOMPARE(line.reply, reply);
        QVERIFY(!line.doubtful);
        if (reply == Reply::Answered)
            QCOMPARE(line.replyByte, std::uint8_t(0x06)); // what the simulated register says
        // The register's delay runs from when it read the line's last byte, the log's from
        // when the port had taken it, which on a busy machine (and under Wine) can be a few
        // milliseconds later; the timeout runs from then, so it is there in full.
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(line.delay);
        constexpr int HandOverMs = 20;
        QVERIFY2(waited.count() >= (reply == Reply::None ? TCommPortDriver::InputTimeoutMs
                                                         : std::max(replyDelayMs - HandOverMs, 0)),
                 qUtf8Printable(QString::number(waited.count())));
    }

    QCOMPARE(print.portName, sim.devicePath());
    QVERIFY2(print.device.endsWith(sim.devicePath()), qUtf8Printable(print.device));
    QVERIFY(print.opened);
    QVERIFY(print.settings.known);
    QCOMPARE(print.settings.baudRate, 19200);
    QCOMPARE(print.settings.dataBits, 8);
    QCOMPARE(print.settings.parity, PortSettings::Parity::None);
    QCOMPARE(print.settings.stopBits, PortSettings::StopBits::One);
    QVERIFY(!print.settings.hardwareFlow && !print.settings.softwareFlow);
    QVERIFY(print.finished);
    QCOMPARE(print.outcome, outcome);
    QCOMPARE(print.status, reporter.message);
    QCOMPARE(print.answers().none, reply == Reply::None ? lines.size() : 0);
    QVERIFY(print.finishedAt >= print.startedAt);
    // The text form shows the same bytes.
    QCOMPARE(hexRowBytes(printing::transferlog::text(print)).toHex(' '), sim.bytes().toHex(' '));
}

void TestTransferLog::failures_data()
{
    QTest::addColumn<QString>("port"); // %sim: the simulated register's device
    QTest::addColumn<qint64>("hangUpAfter");
    QTest::addColumn<PrintOutcome>("outcome");
    QTest::newRow("a port that does not open")
        << missingPortName() << qint64(-1) << PrintOutcome::PortNotOpen;
    // The register goes away in the middle of line 2 (bytes 1..19 are the count and line 1).
    QTest::newRow("the far end hangs up mid-receipt")
        << "%sim" << qint64(25) << PrintOutcome::TransferFailed;
}

// What failed, with the reason: where the port did not open, the window's words for it; where
// the line broke, the system's.
void TestTransferLog::failures()
{
    QFETCH(QString, port);
    QFETCH(qint64, hangUpAfter);
    QFETCH(PrintOutcome, outcome);
    SimPeer sim({.hangUpAfter = hangUpAfter});
    port.replace(QLatin1String("%sim"), sim.devicePath());
    TCommPortDriver driver;
    ListLines specimen = ListLines::repeated(254, QByteArray(18, 'W'));
    RecordingReporter reporter;
    TransferLog log(
        [](const OpenFailure &failure, const QString &name) {
            return QStringLiteral("%1 said: %2").arg(name, failure.reason);
        },
        [](const QString &said) { return QStringLiteral("in other words: ") + said; });
    QCOMPARE(printing::printReceipt(driver, port, specimen, reporter, &log), outcome);

    const PrintRecord &print = log.print(0);
    QCOMPARE(print.outcome, outcome);
    QCOMPARE(print.status, reporter.message);
    const QString details = printing::transferlog::details(print).join(QLatin1Char('\n'));
    if (outcome == PrintOutcome::PortNotOpen) {
        QVERIFY(!print.opened);
        QVERIFY(print.bytes.empty());
        QVERIFY2(print.device.endsWith(port), qUtf8Printable(print.device));
        QCOMPARE(print.openFailure,
                 QStringLiteral("%1 said: %2").arg(port, driver.lastOpenFailure().reason));
        QVERIFY2(details.contains(print.openFailure), qUtf8Printable(details));
        return;
    }
    // The port took more than the register read before it went; what it read is the start.
    QVERIFY(sim.waitForHangUp());
    QVERIFY(print.bytes.size() >= std::size_t(hangUpAfter));
    QCOMPARE(values(print).left(hangUpAfter), sim.bytes().left(hangUpAfter));
    const QString reason = print.notTaken ? print.notTakenReason : print.readFailure;
    QVERIFY2(reason.startsWith(QStringLiteral("in other words: ")) &&
                 reason.size() > QStringLiteral("in other words: ").size(),
             qUtf8Printable(details));
    QVERIFY2(details.contains(reason), qUtf8Printable(details));
    QVERIFY(print.lines.size() <= 3); // it stopped where the line broke
}

void TestTransferLog::escape_data()
{
    QTest::addColumn<int>("answerGapMs"); // -1: the register never answers
    QTest::addColumn<QList<Reply>>("replies");
    QTest::addColumn<Counts>("counts");
    const QList<Reply> lateAnswers = {Reply::Answered, Reply::LateAnswered, Reply::LateAnswered,
                                      Reply::LateAnswered};
    // The lines not waited for are not counted as unanswered.
    QTest::newRow("a register that never answers")
        << -1 << QList<Reply>{Reply::None, Reply::NotAwaited, Reply::NotAwaited, Reply::NotAwaited}
        << Counts{0, 0, 3, 1};
    // It answers line 1 at once and the rest only once the user has ended the waiting: every
    // answer that comes then is read, none left in the port's queue. The answers are let go by
    // the Escape itself, so that no clock decides on which side of it they fall.
    QTest::newRow("a register that answers after the Escape")
        << 0 << lateAnswers << Counts{1, 3, 0, 0};
    // Each answer 300 ms after the one before: past the rest's wire time and the gap after it,
    // but within a read timeout of the answer before, for as long as the register answers;
    // the first of them comes while the rest is still being sent.
    QTest::newRow("a register that goes on answering, slowly")
        << 300 << lateAnswers << Counts{1, 3, 0, 0};
}

// The user ends the waiting at line 2: the register still gets the whole stream, well formed.
void TestTransferLog::escape()
{
    QFETCH(int, answerGapMs);
    QFETCH(QList<Reply>, replies);
    QFETCH(Counts, counts);
    SimPeer sim(registersim::Options{.noReply = answerGapMs < 0});
    TCommPortDriver port;
    const QStringList text = {"ИТОГ", "2", "ККМ С [\\  00123456  ", QString()};
    ListLines specimen = ListLines::fromText(text);
    EscapingReporter reporter(2);
    TransferLog log;
    std::thread answering;
    if (answerGapMs >= 0) {
        sim.holdReplies();
        sim.releaseReply(1);
        reporter.onPress = [&] {
            answering = std::thread([&sim, answerGapMs, lines = int(text.size())] {
                for (int line = 2; line <= lines; ++line) {
                    if (line > 2)
                        std::this_thread::sleep_for(std::chrono::milliseconds(answerGapMs));
                    sim.releaseReply(line);
                }
            });
        };
    }
    if (answerGapMs > 0) {
        // Line 4 is read once line 3 has gone: the answer to line 2 comes meanwhile.
        specimen.onRead = [](int index) {
            if (index == 3)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        };
    }
    const PrintOutcome outcome =
        printing::printReceipt(port, sim.devicePath(), specimen, reporter, &log);
    if (answering.joinable())
        answering.join();
    QCOMPARE(outcome, PrintOutcome::PrintedWithoutWaiting);
    QVERIFY(sim.waitForReceipts(1));
    QCOMPARE(
        sim.bytes().toHex(' '),
        QByteArray::fromHex("04 04 08120E03 01 32 12 0A0A0C 20 11 20 5B5C 2020 303031323334 3536 "
                            "00 FF")
            .toHex(' '));
    QVERIFY(sim.errors().isEmpty());
    QCOMPARE(reporter.message, QStringLiteral("Чек направлен на печать, ответа не ждали."));
    QVERIFY(!port.isOpen());

    const PrintRecord &print = log.print(0);
    QCOMPARE(print.waitingEndedAt, 2);
    QList<Reply> logged;
    for (const LineRecord &line : print.lines)
        logged << line.reply;
    QCOMPARE(logged, replies);
    QCOMPARE(countsOf(print), counts);
    const QString summary = printing::transferlog::summary(print);
    const QString notWaitedFor = printing::text::transferlog::answersNotAwaited().arg(counts[2]);
    QVERIFY2(summary.contains(notWaitedFor) == (counts[2] > 0), qUtf8Printable(summary));
    QVERIFY2(summary.contains(QStringLiteral("без ответа")) == (counts[3] > 0),
             qUtf8Printable(summary));
    const QString notWaiting = printing::text::progressNotWaiting(3, 4);
    QVERIFY2(reporter.shown.contains(notWaiting), qUtf8Printable(reporter.shown.join('\n')));
    if (answerGapMs < 0) {
        // Once line 1 went unanswered, the progress told about Escape.
        QVERIFY2(reporter.shown.contains(printing::text::progressUnanswered(1, 4)),
                 qUtf8Printable(reporter.shown.join('\n')));
    }
    // Waiting on for a slow register's answers is told, so that the window does not look hung.
    // (Whether answers let go at once come before the end mark is the machine's to decide.)
    if (answerGapMs != 0) {
        QCOMPARE(reporter.shown.contains(printing::text::progressLateReplies()), answerGapMs > 0);
    }
    QVERIFY(printing::transferlog::details(print).join('\n').contains(QStringLiteral("Esc")));
}

// A register that answers each line only after its wait has run out: each answer is already
// waiting when the next line's wait begins. It is that earlier line's late answer, and the line
// whose wait it ended was not waited for. The register lets each answer go as the next line is
// with the port, and the next line's bytes reach it only once the answer is written.
void TestTransferLog::lateAnswers()
{
    const QStringList text = {"ИТОГ", "2", "ККМ С [\\  00123456  ", QString()};
    SimPeer sim;
    sim.holdReplies();
    TCommPortDriver port;
    ListLines specimen = ListLines::fromText(text);
    RecordingReporter reporter;
    int lineSeen = 0;
    bool wireSeen = true;
    reporter.onProgress = [&](int line, int) {
        if (line <= lineSeen)
            return; // the same line again, once it went unanswered
        lineSeen = line;
        if (line > 1)
            sim.releaseReply(line - 1);
        wireSeen = sim.waitForBytes(bytesThrough(text, line)) && wireSeen;
    };
    TransferLog log;
    const PrintOutcome outcome =
        printing::printReceipt(port, sim.devicePath(), specimen, reporter, &log);
    sim.releaseReply(int(text.size()));
    QVERIFY(wireSeen);
    QVERIFY(sim.waitForReceipts(1));
    // What the register got is the whole receipt, as ever; line 1 went unanswered.
    QCOMPARE(outcome, PrintOutcome::PrintedWithoutReply);
    QCOMPARE(sim.bytes().toHex(' '),
             QByteArray::fromHex("04 04 08120E03 01 32 12 0A0A0C 20 11 20 5B5C 2020 303031323334 "
                                 "3536 00 FF")
                 .toHex(' '));
    QVERIFY(sim.errors().isEmpty());

    const PrintRecord &print = log.print(0);
    QCOMPARE(repliesOf(print), (QList<Reply>{Reply::LateAnswered, Reply::LateAnswered,
                                             Reply::LateAnswered, Reply::NotAwaited}));
    QCOMPARE(countsOf(print), (Counts{0, 3, 1, 0}));
    // Line 1's answer went only once its wait had run out.
    QVERIFY(print.lines[0].delay >= std::chrono::milliseconds(TCommPortDriver::InputTimeoutMs));
    for (int i = 1; i < 4; ++i)
        QCOMPARE(print.lines[std::size_t(i)].waitEndedBy, i);
    QCOMPARE(printing::transferlog::row(print, 1).reply, QStringLiteral("06 поздно"));
    QCOMPARE(printing::transferlog::row(print, 4).reply, QStringLiteral("не ждали"));
    QVERIFY2(printing::transferlog::row(print, 4).delay.endsWith(QStringLiteral(" мс")),
             qUtf8Printable(printing::transferlog::row(print, 4).delay));
    const QString summary = printing::transferlog::summary(print);
    QVERIFY2(summary.contains(QStringLiteral("строк: 4  в срок: 0  поздно: 3  не ждали: 1  «")),
             qUtf8Printable(summary));
    const QString details = printing::transferlog::details(print).join('\n');
    QVERIFY2(details.contains(
                 printing::text::transferlog::waitEndedByLate(true).arg(QStringLiteral("2–4"))),
             qUtf8Printable(details));
}

void TestTransferLog::credits_data()
{
    // For each line, when a byte is read in its wait, in microseconds after its last byte went
    // to the port; Unanswered: none within the wait; Waiting: one was there when it began.
    QTest::addColumn<QList<int>>("readAtUs");
    QTest::addColumn<QList<Reply>>("replies");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<Counts>("counts");
    constexpr int Unanswered = -1, Waiting = -2;
    // A line of 18 characters is 19 bytes: 9.9 ms at 19200 bit/s.
    QTest::newRow("sooner than the line crosses the wire: an earlier line's late answer")
        << QList<int>{Unanswered, 1000} << QList<Reply>{Reply::LateAnswered, Reply::NotAwaited}
        << QStringList{"06 поздно", "не ждали"} << Counts{0, 1, 1, 0};
    QTest::newRow("already waiting: an earlier line's late answer")
        << QList<int>{Unanswered, Waiting, 20000}
        << QList<Reply>{Reply::LateAnswered, Reply::NotAwaited, Reply::Answered}
        << QStringList{"06 поздно", "не ждали", "06 ?"} << Counts{1, 1, 1, 0};
    QTest::newRow("the late answers go to the earliest lines first")
        << QList<int>{Unanswered, Unanswered, 500, Waiting}
        << QList<Reply>{Reply::LateAnswered, Reply::LateAnswered, Reply::NotAwaited,
                        Reply::NotAwaited}
        << QStringList{"06 поздно", "06 поздно", "не ждали", "не ждали"} << Counts{0, 2, 2, 0};
    // Its own answer or an earlier line's: the log cannot tell, and says so.
    QTest::newRow("after an unanswered line, in time for its own")
        << QList<int>{Unanswered, 20000} << QList<Reply>{Reply::None, Reply::Answered}
        << QStringList{"нет", "06 ?"} << Counts{1, 0, 0, 1};
    // With no earlier line to take it, the byte is the line's own (a register that is not a
    // UART at 19200, such as a pseudo-terminal, answers that soon).
    QTest::newRow("sooner than the wire, with every earlier line answered")
        << QList<int>{100, Waiting, 20000}
        << QList<Reply>{Reply::Answered, Reply::Answered, Reply::Answered}
        << QStringList{"06", "06", "06"} << Counts{3, 0, 0, 0};
}

// Which line a byte answers, from when it was read against when each line can have crossed the
// wire; told to the log as the print command tells it, with the times chosen.
void TestTransferLog::credits()
{
    QFETCH(QList<int>, readAtUs);
    QFETCH(QList<Reply>, replies);
    QFETCH(QStringList, shown);
    QFETCH(Counts, counts);
    using namespace std::chrono;
    TransferLog log;
    auto at = printing::Clock::now();
    log.started(QStringLiteral("COM1"), QDateTime::currentDateTime(), at);
    log.opened(QStringLiteral("COM1"), PortSettings{});
    const auto lines = std::uint8_t(readAtUs.size());
    log.sent({lines, lines, ByteRole::LineCount, 0}, at);
    for (int i = 0; i < readAtUs.size(); ++i) {
        const auto line = std::int16_t(i + 1);
        const std::uint8_t length = printing::MaxLineLength;
        log.sent({length, length, ByteRole::LineLength, line}, at);
        for (int c = 0; c < length; ++c)
            log.sent({0x31, 0x31, ByteRole::Character, line}, at);
        if (readAtUs[i] == -1) {
            log.noReply(line, at += milliseconds(TCommPortDriver::InputTimeoutMs));
        } else if (readAtUs[i] == -2) {
            log.repliedBeforeWait(line, 0x06, at += microseconds(20));
        } else {
            log.replied(line, 0x06, at += microseconds(readAtUs[i]));
        }
    }
    log.sent({printing::EndMark, printing::EndMark, ByteRole::EndMark, 0}, at);
    log.finished(PrintOutcome::PrintedWithoutReply, printing::text::sentWithoutReply(), at);

    const PrintRecord &print = log.print(0);
    QCOMPARE(repliesOf(print), replies);
    QStringList texts;
    for (int i = 1; i <= readAtUs.size(); ++i)
        texts << printing::transferlog::row(print, i).reply;
    QCOMPARE(texts, shown);
    QCOMPARE(countsOf(print), counts);
    const QString details = printing::transferlog::details(print).join('\n');
    const bool doubt = shown.join(' ').contains('?');
    QCOMPARE(details.contains(QStringLiteral("«?»")), doubt);
    QCOMPARE(printing::transferlog::summary(print).contains(QStringLiteral("(из них «?»: 1)")),
             doubt);
    QCOMPARE(details.contains(QStringLiteral("Ожидание ответа")),
             replies.contains(Reply::NotAwaited));
}

void TestTransferLog::userTextInSummary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("link"); // a link by that name to the simulated register
    QTest::newRow("a missing port named with %1") << missingPortName() + "q%1x" << false;
    QTest::newRow("a link to the register named with %1 and %2") << "q%1x%2" << true;
}

// A port name is shown as typed, whatever it holds: each placeholder of the summary is filled
// once.
void TestTransferLog::userTextInSummary()
{
    QFETCH(QString, name);
    QFETCH(bool, link);
    SimPeer sim;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (link) {
        if (!QFileInfo(sim.devicePath()).isAbsolute())
            QSKIP("the register's port is no file that a link can point to here");
        name = dir.filePath(name);
        QVERIFY(QFile::link(sim.devicePath(), name));
    }
    TCommPortDriver port;
    ListLines specimen = ListLines::fromText({"1"});
    RecordingReporter reporter;
    TransferLog log;
    const PrintOutcome outcome = printing::printReceipt(port, name, specimen, reporter, &log);
    QCOMPARE(outcome, link ? PrintOutcome::Printed : PrintOutcome::PortNotOpen);
    const PrintRecord &print = log.print(0);
    const QString summary = printing::transferlog::summary(print);
    const QString lines =
        link ? QStringLiteral("  строк: 1  в срок: 1  «") : QStringLiteral("  строк: 0  «");
    QVERIFY2(summary.contains(QStringLiteral("  порт ") + name + lines + reporter.message +
                              QStringLiteral("»  ")),
             qUtf8Printable(summary));
    QVERIFY2(summary.endsWith(QStringLiteral(" с")), qUtf8Printable(summary));
    QVERIFY2(printing::transferlog::details(print).join('\n').contains(name),
             qUtf8Printable(printing::transferlog::details(print).join('\n')));
}

void TestTransferLog::lineSettings_data()
{
    QTest::addColumn<PortSettings::Parity>("parity");
    QTest::addColumn<PortSettings::StopBits>("stopBits");
    QTest::addColumn<QString>("named");

    using P = PortSettings::Parity;
    using S = PortSettings::StopBits;
    QTest::newRow("8N1") << P::None << S::One << "без контроля чётности, 1 стоповый бит";
    QTest::newRow("even, 1.5") << P::Even << S::OneAndHalf << "чётность: чётная, 1,5 стоповых бита";
    QTest::newRow("odd, 2") << P::Odd << S::Two << "чётность: нечётная, 2 стоповых бита";
    QTest::newRow("mark") << P::Mark << S::One << "чётность: всегда 1 (mark), 1 стоповый бит";
    QTest::newRow("space") << P::Space << S::Two << "чётность: всегда 0 (space), 2 стоповых бита";
}

// The line's settings as the system told them, each named by what it is.
void TestTransferLog::lineSettings()
{
    QFETCH(PortSettings::Parity, parity);
    QFETCH(PortSettings::StopBits, stopBits);
    QFETCH(QString, named);
    TransferLog log;
    log.started(QStringLiteral("COM1"), QDateTime::currentDateTime(), printing::Clock::now());
    PortSettings settings;
    settings.known = true;
    settings.baudRate = TCommPortDriver::BaudRate;
    settings.dataBits = 8;
    settings.parity = parity;
    settings.stopBits = stopBits;
    log.opened(QStringLiteral("/dev/ttyS0"), settings);
    const QString details = printing::transferlog::details(log.print(0)).join('\n');
    QVERIFY2(details.contains(QStringLiteral("Линия: 19200 бит/с, 8 бит данных, ") + named +
                              QStringLiteral(", без управления потоком")),
             qUtf8Printable(details));
}

// The text a technician reads: a summary line, the rows of the lines, every byte with its
// offset; and the file it is mailed in.
void TestTransferLog::textForm()
{
    SimPeer sim({.noReply = true});
    TCommPortDriver port;
    ListLines specimen = ListLines::fromText({"ИТОГ  =1.11", "0123456789ABCDEFGHIJ"});
    RecordingReporter reporter;
    TransferLog log;
    printing::printReceipt(port, sim.devicePath(), specimen, reporter, &log);
    QVERIFY(sim.waitForReceipts(1));
    const PrintRecord &print = log.print(0);

    const QString summary = printing::transferlog::summary(print);
    for (const QString &part : {print.started.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                QStringLiteral("порт ") + sim.devicePath(),
                                QStringLiteral("строк: 2"), QStringLiteral("без ответа: 2"),
                                QStringLiteral("«Чек направлен на печать, но ККМ не ответила.»")})
        QVERIFY2(summary.contains(part), qUtf8Printable(summary + " / " + part));

    QCOMPARE(printing::transferlog::rowCount(print), 4);
    const printing::transferlog::Row count = printing::transferlog::row(print, 0);
    QCOMPARE(count.bytes, QStringLiteral("02"));
    const printing::transferlog::Row first = printing::transferlog::row(print, 1);
    QCOMPARE(first.number, QStringLiteral("1"));
    QCOMPARE(first.text, QStringLiteral("«ИТОГ  =1.11»"));
    QCOMPARE(first.bytes, QStringLiteral("0B 08 12 0E 03 20 20 3D 31 2E 31 31"));
    QCOMPARE(first.reply, QStringLiteral("нет"));
    QVERIFY2(first.delay.endsWith(QStringLiteral(" мс")), qUtf8Printable(first.delay));
    QCOMPARE(printing::transferlog::row(print, 2).text, QStringLiteral("«0123456789ABCDEFGH»"));
    QCOMPARE(printing::transferlog::row(print, 3).bytes, QStringLiteral("FF"));
    QCOMPARE(printing::transferlog::hexRowCount(print), 3); // 33 bytes
    QCOMPARE(printing::transferlog::hexRow(print, 0),
             QStringLiteral("0000: 02 0B 08 12 0E 03 20 20 3D 31 2E 31 31 12 30 31"));
    QCOMPARE(printing::transferlog::hexRow(print, 2), QStringLiteral("0020: FF"));

    // UTF-8 with a byte order mark and CR LF breaks, the same text.
    const QByteArray file = log.fileBytes();
    QVERIFY(file.startsWith("\xEF\xBB\xBF"));
    const QByteArray body = file.mid(3);
    QCOMPARE(QString::fromUtf8(body).toUtf8(), body);              // no invalid sequence
    QVERIFY(!QByteArray(body).replace("\r\n", "").contains('\n')); // every break is CR LF
    QCOMPARE(QString::fromUtf8(file.mid(3)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
             log.text());
    QCOMPARE(hexRowBytes(log.text()), sim.bytes());
}

// However much is printed, the log keeps at most its bound, the newest prints, in order.
void TestTransferLog::bound()
{
    TransferLog log;
    QCOMPARE(log.text(), QStringLiteral("Печатей ещё не было.\n"));
    feedFullPrint(log, QStringLiteral("print 0"));
    // A full print is far below its share of the bytes: the count is what binds.
    QVERIFY2(log.footprint() < TransferLog::MaxBytes / TransferLog::MaxPrints,
             qUtf8Printable(QString::number(log.footprint())));
    for (int i = 1; i < 3 * TransferLog::MaxPrints; ++i) {
        feedFullPrint(log, QStringLiteral("print %1").arg(i));
        QVERIFY(log.size() <= TransferLog::MaxPrints);
        QVERIFY(log.footprint() <= TransferLog::MaxBytes);
    }
    QCOMPARE(log.size(), TransferLog::MaxPrints);
    QCOMPARE(log.print(0).portName, QStringLiteral("print %1").arg(3 * TransferLog::MaxPrints - 1));
    QCOMPARE(log.print(TransferLog::MaxPrints - 1).portName,
             QStringLiteral("print %1").arg(2 * TransferLog::MaxPrints));
    QCOMPARE(log.print(0).bytes.size(), std::size_t(2 + 254 * 19));
}

QTEST_GUILESS_MAIN(TestTransferLog)
#include "test_transferlog.moc"
