#pragma once

// What the check for other programs at a port costs by itself, where the system has one.
#include <QString>

#include <optional>

namespace bench {

// The check on device, already opened and not held by anyone else, in seconds; empty where
// the system has no such check (Windows refuses a held port by itself, and says nothing of who).
std::optional<double> holderCheckSeconds(const QString &device);

} // namespace bench
