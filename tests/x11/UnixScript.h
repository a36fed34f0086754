#pragma once

#include <QString>

// A shell script of the Linux host, run beside the test and not waited for: the X tools
// (xdotool, xprop, xwininfo) that drive the window. Under Wine the test is a Windows program,
// and Wine starts a Unix program itself when it is named by its path on drive Z:.
namespace unixscript {

// A folder that both the test and the script reach, as the test names it.
QString folderTemplate();
// The same path as the script sees it.
QString unixPath(const QString &path);
// Starts /bin/sh with the script file; false when it could not be started.
bool start(const QString &scriptPath);

} // namespace unixscript
