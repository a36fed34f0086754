#pragma once

#include <QString>

// What the window tests expect of the system they run on, one implementation a system
// (WindowSystem_linux.cpp, WindowSystem_win.cpp).
namespace thisSystem {

// The rows of printFailsToOpen: a port name (%sim: the simulated register's device), a
// setting ("held": by another program; "nobody": opened without the rights to it), what the
// tooltip says (%pid: the other program's process id), and what it must not say.
void addPrintFailureRows();

// Whether name looks like a serial device that the system lists.
bool isListedPortName(const QString &name);

// What the window's message gives as the reason of these failures.
struct FileErrors
{
    QString fileMissing;
    QString folderMissing;
    QString fileAsFolder;
};
FileErrors fileErrors();

// How Qt's file dialog, in Russian, names a folder's type: as the system does.
QString folderType();

// Where a file dialog opens before a file was chosen, Qt itself opening a dialog in
// qtsChoice.
QString firstDialogFolder(const QString &qtsChoice);

// Whether a whole path looks as a user of this system types it.
bool typedAsUsersDo(const QString &nativePath);

} // namespace thisSystem
