#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace registersim {

struct Receipt
{
    std::vector<QByteArray> lines; // as they came over the wire, still translated
    qsizetype bytes = 0;           // every byte of the stream, count and end mark included
};

// The register's side of the transfer as a state machine fed one byte at a time.
class RegisterProtocol
{
public:
    enum class Step {
        More,        // nothing to do yet
        LineDone,    // a line is complete: the register answers now
        ReceiptDone, // the end mark came: receipt() holds the whole receipt
        Malformed,   // error() says what; bytes are ignored until streamStopped()
    };

    Step feed(std::uint8_t byte);
    // The sender has gone quiet. Mid-receipt that is a malformed stream; after an error it
    // ends the discarding.
    Step streamStopped();
    bool idle() const { return m_state == State::Count; }

    const Receipt &receipt() const { return m_receipt; }
    QString error() const { return m_error; }

private:
    enum class State { Count, Length, Chars, EndMark, Discard };
    Step malformed(const QString &message);

    State m_state = State::Count;
    int m_lines = 0;
    int m_length = 0;
    Receipt m_receipt;
    QString m_error;
};

// How the register shows a line: 0x00..0x1F are the capitals А..Я, the rest Windows-1251;
// anything a terminal would act on is shown as '·'.
QString decodeLine(const QByteArray &wire);
// The receipt in an 18-column frame and a summary line.
QStringList formatReceipt(const Receipt &receipt);

} // namespace registersim
