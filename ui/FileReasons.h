#pragma once

#include <QString>

// Why a file was not read or written, for the error codes that only this system has beside
// POSIX's (FileReasons_posix.cpp): in SystemFileReasons_<system>.cpp; empty for one without
// words of ours.
QString systemFileReasonInRussian(int systemError);
