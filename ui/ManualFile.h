#pragma once

#include <QString>
#include <QStringList>

// The operator's manual, manual.html, that the program opens on F1: where its own installation
// or build tree keeps it. No widgets.
namespace manual {

// The manual of a program run from programDir: the first of places() that is a file, or empty
// where there is none.
QString find(const QString &programDir);

// The system's part, in ManualFile_<system>.cpp: where the manual may be, the installed place
// first, then the build tree's.
QStringList places(const QString &programDir);

} // namespace manual
