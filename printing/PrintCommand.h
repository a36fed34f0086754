#pragma once

#include "TransferObserver.h"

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

// How the print waits for the register's answers, as its progress shows.
enum class Waiting {
    Answers,     // each line waits for its answer
    Unanswered,  // a line has gone unanswered: the user may end the waiting
    NotWaiting,  // the user ended the waiting: the rest goes out at once
    LateAnswers, // everything is sent; answers that still come are read
};

// What the print command shows, and asks of the user. The window implements it with widgets,
// tests with fields.
class PrintReporter
{
public:
    virtual ~PrintReporter() = default;
    // The status bar: the port the print goes to, and the print's message.
    virtual void showPort(const QString &name) = 0;
    virtual void showMessage(const QString &text) = 0;
    virtual void showLineLimitError(const QString &text) = 0; // modal; returns when dismissed
    // Line is 1-based; called once the line's bytes are with the port, while they go out, and
    // again when the waiting changes.
    virtual void progress(int line, int lines, Waiting waiting) = 0;
    // Asked now and then while an answer is awaited: true when the user has chosen not to
    // wait (Escape), once for each time.
    virtual bool endWaiting() { return false; }
};

// Opens the port, sends the receipt in the register's format one byte per send, closes the
// port, and reports through the reporter; tells the log every byte sent and every answer.
// Returns with the port closed.
PrintOutcome printReceipt(TCommPortDriver &port, const QString &portName, SpecimenLines &lines,
                          PrintReporter &reporter, TransferObserver *log = nullptr);

} // namespace printing
