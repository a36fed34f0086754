#pragma once

#include "CommPortDriver.h"
#include "SpecimenFile.h"

#include <QString>

// What the window tells the user when a port or a file lets it down: the cause in Russian,
// what to do about it, and the system's own words.
QString openFailureHint(const OpenFailure &failure, const QString &portName);
QString loadFailureText(const QString &path, const specimen::ReadResult &file);
QString saveFailureText(const QString &path, const specimen::WriteResult &saved);

// The system's part, in FailureTexts_<system>.cpp: what to check, in the port names and rights
// of this system; empty where it has nothing to add.
QString systemPortAdvice(OpenFailure::Kind kind);
