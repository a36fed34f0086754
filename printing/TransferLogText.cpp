#include "TransferLogText.h"

#include "Cp1251.h"
#include "Kodirowka.h"
#include "LineDescription.h"
#include "Messages.h"

#include <QLocale>

#include <algorithm>

namespace printing {
namespace {

constexpr int HexRowBytes = 16;
// A row as a line of text: the number right-aligned under its heading, each field as wide as
// the most it holds and a gap after it, the delay last.
constexpr int NumberWidth = 6;
constexpr int ColumnGap = 2;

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
    if (byte == 0x98)
        return QChar(0xFFFD); // the code page has no character there
    return QChar(cp1251::toPictured(byte));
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
        .arg(text::transferlog::parity(s.parity), text::transferlog::stopBits(s.stopBits),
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
        if (print.othersHidden)
            out << text::transferlog::othersHidden();
        else if (print.unseenProcesses > 0)
            out << text::transferlog::othersUnseen().arg(print.unseenProcesses);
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
    if (!print.drainFailure.isEmpty())
        out << text::transferlog::notDrained().arg(print.drainFailure);
    if (!print.drainDoubt.isEmpty())
        out << text::transferlog::drainDoubtful().arg(print.drainDoubt);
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
    const auto column = [](const QString &text, int column) {
        return padded(text, transferlog::FieldWidths[column] + ColumnGap);
    };
    QString line = row.number.rightJustified(NumberWidth) + QString(ColumnGap, QLatin1Char(' ')) +
                   column(row.text, 1) + column(row.bytes, 2) + column(row.reply, 3) + row.delay;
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

QStringList hexDump(const PrintRecord &print)
{
    QStringList out;
    if (hexRowCount(print) == 0)
        return out;
    out << QString() << text::transferlog::bytesHeading();
    for (int i = 0; i < hexRowCount(print); ++i)
        out << hexRow(print, i);
    return out;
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
        out << hexDump(print);
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace transferlog

} // namespace printing
