#pragma once

#include "Kodirowka.h"
#include "PrintRecord.h"

#include <QStringList>

namespace printing {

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
// The most characters each field of a row holds: the line's number, its text in quotes, its
// bytes in hex, the reply ("06 после Esc"), the delay.
inline constexpr int FieldWidths[] = {3, MaxLineLength + 2, 3 * (1 + MaxLineLength) - 1, 12, 12};
QString formatRow(const Row &row);
Row headings(); // the columns' names
// Every byte sent, 16 a row, with its offset.
int hexRowCount(const PrintRecord &print);
QString hexRow(const PrintRecord &print, int index);
// A blank line, the heading and the hex rows; nothing where no byte was sent.
QStringList hexDump(const PrintRecord &print);
QString text(const PrintRecord &print);

} // namespace transferlog

} // namespace printing
