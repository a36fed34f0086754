#pragma once

// Linux: who else has a serial device open, and whether it is the kernel's own console. Used by
// the driver before it configures the port or sends a byte.
#include "CommPortDriver.h"

#include <sys/stat.h>

namespace serial {

// The devices that the kernel writes its console to (console=ttyS0 makes COM1 one of them), as
// /sys/class/tty/console/active names them.
bool isKernelConsole(dev_t device);

// Every other process known to have the device open: its descriptors in /proc, as fuser finds
// them (our own process and the far end of a pseudo-terminal left out); the locks on it in
// /proc/locks and the processes whose controlling terminal it is (/proc/PID/stat), which every
// user may read. Fills failure's holders, and unseenProcesses with the processes whose
// descriptors we may not look at.
void findHolders(const struct stat &device, OpenFailure &failure);

// fd is the device, just opened by us and not yet configured. Takes a non-blocking exclusive
// flock on it, which the programs that lock a port (pyserial's exclusive mode among them) see
// while fd stays open, and looks for other holders: a flock (its holder from /proc/locks), a
// record lock (F_GETLK), and the processes of findHolders. False, with failure Busy, when
// anyone else has it.
bool claimDevice(int fd, const struct stat &device, OpenFailure &failure);

} // namespace serial
