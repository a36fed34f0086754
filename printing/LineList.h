#pragma once

#include "PrintCommand.h"

#include <QByteArrayList>
#include <QStringList>

namespace printing {

// The specimen as a list of lines at hand, for a command that has them all before the print
// (a receipt sent again, a tool, a test) rather than reading them from the editor.
class LineList : public SpecimenLines
{
public:
    explicit LineList(QByteArrayList lines) : m_lines(std::move(lines)) {}
    // Each line of text in Windows-1251.
    static LineList fromText(const QStringList &lines);
    static LineList repeated(int count, const QByteArray &line);

    int count() override;
    QByteArray line(int index) override;

private:
    QByteArrayList m_lines;
};

} // namespace printing
