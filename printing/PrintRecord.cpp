/*
 * Works out figures from one print's record as it stands at the call: how its lines were answered,
 * how long it took, what memory it holds.
 */
#include "PrintRecord.h"

namespace printing {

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
        // In no count, so the counts can add up to fewer than the lines.
        case LineRecord::Reply::Pending:
            break;
        }
    }
    return counts;
}

// Zero until finished() has moved finishedAt on from the start.
double PrintRecord::seconds() const
{
    return std::chrono::duration<double>(finishedAt - startedAt).count();
}

std::size_t PrintRecord::footprint() const
{
    const auto chars = [](const QString &s) {
        return std::size_t(s.capacity()) * sizeof(QChar);
    };
    // Capacity, not size: room reserved but unused is held too, and it counts towards the log's
    // memory limit.
    return sizeof(PrintRecord) + bytes.capacity() * sizeof(SentByte) +
           lines.capacity() * sizeof(LineRecord) + chars(portName) + chars(device) +
           chars(openFailure) + chars(notTakenReason) + chars(readFailure) + chars(drainFailure) +
           chars(drainDoubt) + chars(status) + chars(port.driver) + chars(port.busName) +
           chars(port.maker) + chars(port.product) + chars(port.serialNumber);
}

} // namespace printing
