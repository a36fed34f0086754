#pragma once

#include "CommPortDriver.h"

#include <QMetaType>
#include <QString>

// A column of the tests' data (Qt 6 needs no declaration; Qt 5 does).
Q_DECLARE_METATYPE(OpenFailure::Kind)

// What the serial tests expect of the system they run on, one implementation a system
// (SerialSystem_linux.cpp, SerialSystem_win.cpp).
namespace thisSystem {

// Odd files in folder to name as ports, where the system has them.
void makeOddPorts(const QString &folder);
// The rows of openFails: names that do not open, each with the kind of failure.
void addOpenFailureRows(const QString &folder);
// Whether the machine has what the row names, where the failure needs it there.
bool canTryToOpen(const QString &name, OpenFailure::Kind kind);
// The rows of portName: what is typed, and the device opened for it.
void addPortNameRows();
// Whether a port held by another program says which process holds it.
bool failureNamesTheHolder();

} // namespace thisSystem
