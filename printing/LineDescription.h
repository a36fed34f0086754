#pragma once

#include "PortDescription.h"

#include <QStringList>

namespace printing::transferlog {

// The head of a print in the transfer log, in Russian: the program and its build and the
// system, made once a run; and what the system told of the port's device.
const QStringList &programAndSystem();
QStringList describePort(const PortDescription &port);

} // namespace printing::transferlog
