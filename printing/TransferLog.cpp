#include "TransferLog.h"

#include "Cp1251.h"
#include "Kodirowka.h"
#include "LineDescription.h"
#include "Messages.h"

#include <QLocale>

#include <algorithm>

namespace printing {
namespace {

constexpr int HexRowBytes = 16;
// Start bit, 8 data bits, stop bit.
constexpr auto ByteOnWire = std::chrono::duration_cast<Clock::duration>(
    std::chrono::nanoseconds(10'000'000'000LL / TCommPortDriver::BaudRate));

const QLocale &russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

QString millis(Clock::duration d)
{
    return text::transferlog::milliseconds().arg(russian().toString(ms(d), 'f', 1));
}

QString secs(double seconds)
{
    return russian().toString(seconds, 'f', 2);
}

QString hex(std::uint8_t byte)
{
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

// A byte of the editor as the log shows it: control bytes as their pictures, as the editor
// shows them, so that a NUL or a tab in a line is seen.
QChar shown(std::uint8_t byte)
{
    if (byte < 0x20)
        return QChar(0x2400 + byte);
    if (byte == 0x7F)
        return QChar(0x2421);
    if (byte == 0x98)
        return QChar(0xFFFD); // the code page has no character there
    return QChar(cp1251::toUnicode(byte));
}

QString byteWhat(const SentByte &byte, const PrintRecord &print)
{
    switch (byte.role) {
    case ByteRole::LineCount:
        return text::transferlog::countByte();
    case ByteRole::LineLength:
        return text::transferlog::lengthByte(byte.line);
    case ByteRole::Character: {
        const LineRecord &line = print.lines[std::size_t(byte.line - 1)];
        return text::transferlog::characterByte(byte.line, line.length + 1);
    }
    case ByteRole::EndMark:
        break;
    }
    return text::transferlog::endByte();
}

QString settingsText(const PortSettings &s)
{
    if (!s.known)
        return text::transferlog::settingsUnknown();
    return text::transferlog::settings()
        .arg(s.baudRate)
        .arg(s.dataBits)
        .arg(text::transferlog::parity(int(s.parity)), text::transferlog::stopBits(int(s.stopBits)),
             text::transferlog::flow(s.hardwareFlow, s.softwareFlow));
}

QString replyText(const LineRecord &line, bool afterEscape)
{
    switch (line.reply) {
    case LineRecord::Reply::Pending:
        return QString();
    case LineRecord::Reply::Answered:
        return line.doubtful ? text::transferlog::doubtfulReply().arg(hex(line.replyByte))
                             : hex(line.replyByte);
    case LineRecord::Reply::None:
        return text::transferlog::noReply();
    case LineRecord::Reply::NotAwaited:
        return text::transferlog::notAwaited();
    case LineRecord::Reply::LateAnswered:
        return afterEscape ? text::transferlog::afterEscape().arg(hex(line.replyByte))
                           : text::transferlog::lateReply().arg(hex(line.replyByte));
    case LineRecord::Reply::Failed:
        return text::transferlog::readError();
    }
    return QString();
}

QString delayText(const LineRecord &line, int number, const PrintRecord &print)
{
    switch (line.reply) {
    case LineRecord::Reply::Answered:
    case LineRecord::Reply::None:
    case LineRecord::Reply::LateAnswered:
    case LineRecord::Reply::Failed:
        return millis(line.delay);
    case LineRecord::Reply::NotAwaited:
        // Only a line whose waiting was ended, by Escape or by a late answer, was waited for.
        return number == print.waitingEndedAt || line.waitEndedBy > 0 ? millis(line.delay)
                                                                      : QStringLiteral("—");
    case LineRecord::Reply::Pending:
        break;
    }
    return QString();
}

QString padded(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}

QString offset(std::size_t at)
{
    return QStringLiteral("%1").arg(at, 4, 16, QLatin1Char('0')).toUpper();
}

// "2, 5, 7–9"
QString lineList(const std::vector<int> &numbers)
{
    QStringList parts;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t last = i;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1)
            ++last;
        parts << (last == i ? QString::number(numbers[i])
                            : QString::number(numbers[i]) + QChar(0x2013) +
                                  QString::number(numbers[last]));
        i = last + 1;
    }
    return parts.join(QStringLiteral(", "));
}

QString answersText(const PrintRecord &print)
{
    if (print.lines.empty())
        return QString();
    const AnswerCounts counts = print.answers();
    const QString gap = QStringLiteral("  ");
    QString out = gap + text::transferlog::answeredInTime().arg(counts.inTime);
    if (counts.doubtful > 0)
        out += QLatin1Char(' ') + text::transferlog::doubtfulCount().arg(counts.doubtful);
    if (counts.late > 0)
        out += gap + text::transferlog::answeredLate().arg(counts.late);
    if (counts.notAwaited > 0)
        out += gap + text::transferlog::answersNotAwaited().arg(counts.notAwaited);
    if (counts.none > 0)
        out += gap + text::transferlog::answersNone().arg(counts.none);
    return out;
}

} // namespace

AnswerCounts PrintRecord::answers() const
{
    AnswerCounts counts;
    for (const LineRecord &line : lines) {
        switch (line.reply) {
        case LineRecord::Reply::Answered:
            ++counts.inTime;
            counts.doubtful += line.doubtful ? 1 : 0;
            break;
        case LineRecord::Reply::LateAnswered:
            ++counts.late;
            break;
        case LineRecord::Reply::NotAwaited:
            ++counts.notAwaited;
            break;
        case LineRecord::Reply::None:
        case LineRecord::Reply::Failed:
            ++counts.none;
            break;
        case LineRecord::Reply::Pending:
            break;
        }
    }
    return counts;
}

double PrintRecord::seconds() const
{
    return std::chrono::duration<double>(finishedAt - startedAt).count();
}

std::size_t PrintRecord::footprint() const
{
    const auto chars = [](const QString &s) {
        return std::size_t(s.capacity()) * sizeof(QChar);
    };
    return sizeof(PrintRecord) + bytes.capacity() * sizeof(SentByte) +
           lines.capacity() * sizeof(LineRecord) + chars(portName) + chars(device) +
           chars(openFailure) + chars(notTakenReason) + chars(readFailure) + chars(drainFailure) +
           chars(status) + chars(port.driver) + chars(port.busName) + chars(port.maker) +
           chars(port.product) + chars(port.serialNumber);
}

namespace transferlog {

QString summary(const PrintRecord &print)
{
    // One arg() for all: a port name or a reason may hold a "%1" of its own.
    return text::transferlog::summary().arg(
        print.started.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), print.portName,
        QString::number(print.lines.size()), answersText(print),
        print.finished ? print.status : text::transferlog::unfinished(), secs(print.seconds()));
}

QStringList details(const PrintRecord &print)
{
    QStringList out = programAndSystem();
    if (print.opened) {
        out << text::transferlog::portOpened().arg(print.portName, print.device)
            << settingsText(print.settings) << describePort(print.port);
    } else {
        out << text::transferlog::portNotOpened().arg(print.portName, print.device,
                                                      print.openFailure);
    }
    if (print.refusedLines > 0)
        out << text::transferlog::refused().arg(print.refusedLines);
    if (print.waitingEndedAt > 0) {
        out << text::transferlog::waitingEnded()
                   .arg(print.waitingEndedAt)
                   .arg(secs(std::chrono::duration<double>(print.waitingEndedTime - print.startedAt)
                                 .count()));
    }
    if (print.notTaken) {
        const QString where = byteWhat(*print.notTaken, print);
        const QString at = offset(print.bytes.size());
        out << (print.notTakenReason.isEmpty()
                    ? text::transferlog::notTakenInTime().arg(at, where)
                    : text::transferlog::notTaken().arg(at, where, print.notTakenReason));
    }
    if (print.readFailedLine > 0)
        out << text::transferlog::readFailed().arg(QString::number(print.readFailedLine),
                                                   print.readFailure);
    if (!print.drainFailure.isEmpty())
        out << QStringLiteral("Конец чека не ушёл в линию: %1").arg(print.drainFailure);
    std::vector<int> cut, doubtful;
    for (std::size_t i = 0; i < print.lines.size(); ++i) {
        if (print.lines[i].waitEndedBy > 0)
            cut.push_back(int(i) + 1);
        if (print.lines[i].reply == LineRecord::Reply::Answered && print.lines[i].doubtful)
            doubtful.push_back(int(i) + 1);
    }
    if (!cut.empty())
        out << text::transferlog::waitEndedByLate(cut.size() > 1).arg(lineList(cut));
    if (!doubtful.empty())
        out << text::transferlog::doubtfulAnswers(doubtful.size() > 1).arg(lineList(doubtful));
    out << (print.finished ? text::transferlog::outcome().arg(print.status, secs(print.seconds()))
                           : text::transferlog::unfinished());
    return out;
}

int rowCount(const PrintRecord &print)
{
    if (print.bytes.empty())
        return 0;
    const bool ended = print.bytes.back().role == ByteRole::EndMark;
    return 1 + int(print.lines.size()) + (ended ? 1 : 0);
}

Row row(const PrintRecord &print, int index)
{
    Row row;
    if (index == 0) {
        row.text = text::transferlog::countByte();
        row.bytes = hex(print.bytes.front().value);
        return row;
    }
    if (index > int(print.lines.size())) {
        row.text = text::transferlog::endByte();
        row.bytes = hex(EndMark);
        return row;
    }
    const LineRecord &line = print.lines[std::size_t(index - 1)];
    row.number = QString::number(index);
    QString chars, bytes;
    for (int i = 0; i <= line.length; ++i) {
        const SentByte &byte = print.bytes[std::size_t(line.firstByte + i)];
        if (i > 0) {
            chars += shown(byte.source);
            bytes += QLatin1Char(' ');
        }
        bytes += hex(byte.value);
    }
    row.text = QStringLiteral("«%1»").arg(chars);
    row.bytes = bytes;
    row.reply = replyText(line, print.waitingEndedAt > 0 && index >= print.waitingEndedAt);
    row.delay = delayText(line, index, print);
    return row;
}

QString formatRow(const Row &row)
{
    QString line = row.number.rightJustified(6) + QStringLiteral("  ") + padded(row.text, 22) +
                   padded(row.bytes, 58) + padded(row.reply, 14) + row.delay;
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

Row headings()
{
    const QStringList names = text::transferlog::columns();
    return {names[0], names[1], names[2], names[3], names[4]};
}

int hexRowCount(const PrintRecord &print)
{
    return int((print.bytes.size() + HexRowBytes - 1) / HexRowBytes);
}

QString hexRow(const PrintRecord &print, int index)
{
    const std::size_t first = std::size_t(index) * HexRowBytes;
    const std::size_t last = std::min(first + HexRowBytes, print.bytes.size());
    QString row = offset(first) + QLatin1Char(':');
    for (std::size_t i = first; i < last; ++i)
        row += QLatin1Char(' ') + hex(print.bytes[i].value);
    return row;
}

QString text(const PrintRecord &print)
{
    QStringList out;
    out << QStringLiteral("=== ") + summary(print);
    out << details(print);
    if (rowCount(print) > 0) {
        out << QString() << formatRow(headings());
        for (int i = 0; i < rowCount(print); ++i)
            out << formatRow(row(print, i));
        out << QString() << text::transferlog::bytesHeading();
        for (int i = 0; i < hexRowCount(print); ++i)
            out << hexRow(print, i);
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace transferlog

TransferLog::TransferLog(OpenFailureText openFailureText, ReasonText reasonText, QObject *parent)
    : QObject(parent), m_openFailureText(std::move(openFailureText)),
      m_reasonText(std::move(reasonText))
{}

QString TransferLog::reason(const QString &said) const
{
    return m_reasonText && !said.isEmpty() ? m_reasonText(said.trimmed()) : said;
}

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
    return QByteArrayLiteral("\xEF\xBB\xBF") +
           text().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toUtf8();
}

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
    print.lastEventAt = at;
    switch (byte.role) {
    case ByteRole::LineCount:
        // Room for the whole stream at once: no reallocation while it goes out.
        print.bytes.reserve(2 + std::size_t(byte.value) * (1 + MaxLineLength));
        print.lines.reserve(byte.value);
        break;
    case ByteRole::LineLength:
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
    if (!escaped) {
        waited->reply = LineRecord::Reply::NotAwaited;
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
        l->reply = LineRecord::Reply::NotAwaited;
        l->delay = at - l->lastByteAt;
    }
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
    print.bytes.shrink_to_fit();
    while (m_prints.size() > 1 && (int(m_prints.size()) > MaxPrints || footprint() > MaxBytes))
        m_prints.pop_front();
    emit changed();
}

} // namespace printing
