#pragma once

#include "CommPortDriver.h"

// The line settings of a terminal device as its driver holds them, read back from the system:
// what the port tells the log after its open, and what the simulated register sees the program
// set at the far end.
struct TerminalSettings
{
    PortSettings line;             // the output speed among them
    int inputBaudRate = 0;         // a terminal keeps it apart; 0 where it is none we name
    bool inputParityCheck = false; // INPCK: parity checked on what comes in
    bool raw = false;              // no echo, no line editing
};

namespace serial {

// False where fd is no terminal (errno says why).
bool readTerminalSettings(int fd, TerminalSettings &settings);

} // namespace serial
