#include "PrintCommand.h"

#include "CommPortDriver.h"
#include "Kodirowka.h"
#include "Messages.h"

namespace printing {
namespace {

// Sends the line's length and its first characters; false as soon as a byte is not taken.
// One send a byte, never the line or the stream at once: so the register expects it.
bool sendLine(TCommPortDriver &port, const QByteArray &line)
{
    const std::uint8_t length = lineLengthOnWire(line.size());
    if (!port.sendByte(length))
        return false;
    for (int i = 0; i < length; ++i) {
        if (!port.sendByte(kodirowka(static_cast<std::uint8_t>(line[i]))))
            return false;
    }
    return true;
}

} // namespace

PrintOutcome printReceipt(TCommPortDriver &port, const QString &portName, SpecimenLines &lines,
                          PrintReporter &reporter)
{
    port.setPortName(portName);
    port.open();
    // «СОМ подключен.» before the open is checked, on purpose: a failed open overwrites it at
    // once, a refused specimen leaves it standing. Panel 0 is written again with the failure.
    reporter.setStatusPanel(0, portName);
    reporter.setStatusPanel(1, text::connected());
    if (!port.isOpen()) {
        reporter.setStatusPanel(0, portName);
        reporter.setStatusPanel(1, text::connectFailed());
        return PrintOutcome::PortNotOpen;
    }

    const int count = lines.count();
    if (count > MaxLines) {
        reporter.showLineLimitError(text::tooManyLines());
        port.close();
        return PrintOutcome::TooManyLines;
    }

    auto fail = [&] {
        port.close();
        reporter.setStatusPanel(1, text::transferFailed());
        return PrintOutcome::TransferFailed;
    };

    if (!port.sendByte(static_cast<std::uint8_t>(count)))
        return fail();
    bool everyLineAnswered = true;
    QByteArray line = count > 0 ? lines.line(0) : QByteArray();
    for (int i = 0; i < count; ++i) {
        if (!sendLine(port, line))
            return fail();
        // A line takes about 10 ms on the wire: show its progress and fetch the next one
        // meanwhile, so that the answer finds the next line ready to go.
        reporter.progress(i + 1, count);
        if (i + 1 < count)
            line = lines.line(i + 1);
        std::uint8_t reply = 0;
        if (!port.readByte(reply)) {
            // A gone device fails the next send at once; a silent register only costs time.
            if (port.deviceFailed())
                return fail();
            everyLineAnswered = false;
        }
    }
    if (!port.sendByte(EndMark))
        return fail();

    reporter.setStatusPanel(1, everyLineAnswered ? text::sent() : text::sentWithoutReply());
    port.close();
    return everyLineAnswered ? PrintOutcome::Printed : PrintOutcome::PrintedWithoutReply;
}

} // namespace printing
