/*
 * Keeps the lines as bytes and hands them out by index; neither their number nor their length is
 * limited here.
 */
#include "LineList.h"

#include "Cp1251.h"

namespace printing {

LineList LineList::fromText(const QStringList &lines)
{
    QByteArrayList bytes;
    for (const QString &line : lines)
        bytes << cp1251::encode(line);
    return LineList(bytes);
}

LineList LineList::repeated(int count, const QByteArray &line)
{
    QByteArrayList lines;
    for (int i = 0; i < count; ++i)
        lines << line;
    return LineList(lines);
}

int LineList::count()
{
    return int(m_lines.size());
}

// index must be within 0..count() - 1, as at() requires.
QByteArray LineList::line(int index)
{
    return m_lines.at(index);
}

} // namespace printing
