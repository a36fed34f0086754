#pragma once

#include <QByteArray>
#include <QString>

class TCommPortDriver;

namespace printing {

// The specimen as the print command reads it: first its number of lines, then the lines
// one at a time, in order, as the transfer goes on. Lines are Windows-1251 bytes.
class SpecimenLines
{
public:
    virtual ~SpecimenLines() = default;
    virtual int count() = 0;
    virtual QByteArray line(int index) = 0;
};

// What the print command shows. The window implements it with widgets, tests with fields.
class PrintReporter
{
public:
    virtual ~PrintReporter() = default;
    virtual void setStatusPanel(int panel, const QString &text) = 0;
    virtual void showLineLimitError(const QString &text) = 0; // modal; returns when dismissed
    // Line is 1-based; called once the line's bytes are with the port, while they go out.
    virtual void progress(int line, int lines) = 0;
};

enum class PrintOutcome {
    PortNotOpen,
    TooManyLines,
    Printed,
    PrintedWithoutReply, // every byte went out, but at least one line got no answer
    TransferFailed,      // a byte was not taken; the transfer stopped there
};

// Opens the port, sends the receipt in the register's format one byte per send, closes the
// port, and reports through the reporter. Returns with the port closed.
PrintOutcome printReceipt(TCommPortDriver &port, const QString &portName, SpecimenLines &lines,
                          PrintReporter &reporter);

} // namespace printing
