#pragma once

#include <QString>

#include <functional>

// What the tests need to know of the system they run on, one implementation a system
// (System_posix.cpp, System_win.cpp).

// The system's words for an error code, as Qt's file classes give them: an errno value on
// POSIX systems, a Windows error code on Windows.
QString systemReason(int error);

// Whether the test runs as root, who may give files to other users and take their rights.
bool isRoot();

// Runs action with the rights of the user "nobody", as a user outside the dialout group would
// have them, and is root again afterwards. False, with action not run, where that cannot be.
bool runAsNobody(const std::function<void()> &action);

// A port name that this system has no port for, typed as a user would.
QString missingPortName();
