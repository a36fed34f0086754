#pragma once

#include "PortDescription.h"

#include <QString>

namespace serial {

// Fills in what the system tells of the device behind a port: its driver and, for a USB
// adapter, its maker, product, ids, serial number and latency timer. device is the system's
// name of what was opened (on Linux the path with links followed, on Windows the COM name).
// Reads only; changes nothing.
void describeDevice(const QString &device, PortDescription &description);

} // namespace serial
