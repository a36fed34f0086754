#pragma once

// The floor the benchmarks measure against: the receipt's exchange in bare system calls,
// without Qt, the serial layer or the print command, with blocking reads and a write a byte
// (as the print command sends) or a write a line. What the pseudo-terminals of this machine
// cost at the least.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace bench {

// Over a pseudo-terminal of its own, with a bare peer that answers every line at once: the
// wall time in seconds, or empty if the exchange failed.
std::optional<double> bareExchange(const std::vector<QByteArray> &lines, bool writeLines);

// To whatever listens at device (the simulated register), a write a byte, from opening the
// device to closing it. False if a byte was not taken or an answer did not come in 500 ms.
bool bareSend(const QString &device, const std::vector<QByteArray> &lines);

} // namespace bench
