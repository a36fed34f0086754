#pragma once

#include "CommPortDriver.h"
#include "SpecimenFile.h"

#include <QString>

// What the window tells the user when a port or a file lets it down: the cause in Russian,
// what to do about it, and the system's own words.
QString openFailureHint(const OpenFailure &failure, const QString &portName);
QString loadFailureText(const QString &path, const specimen::ReadResult &file);
QString saveFailureText(const QString &path, const specimen::WriteResult &saved);
// A port's failure in Russian, where its words are known; anything else as it was said. The
// transfer log tells a port's failures in these words too.
QString systemReasonInRussian(const QString &said);

// The system's part, in FailureTexts_<system>.cpp: what to check, in the port names and rights
// of this system; empty where it has nothing to add.
QString systemPortAdvice(OpenFailure::Kind kind);
// What to do about the programs that hold a port, and what could not be found out about them.
QString systemHolderAdvice(const OpenFailure &failure, const QString &portName);
// Why a file was not read or written, in Russian, from the error code that the file layer
// gave; empty for one without words of ours, which is then told in the system's own.
QString fileReasonInRussian(int systemError);
