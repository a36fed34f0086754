#pragma once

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
