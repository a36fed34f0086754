#pragma once

#include <QString>

// What the system tells of the port that a print opened, gathered once at the open for the
// transfer log: a technician reads from it which adapter and driver carried the receipt.
struct PortDescription
{
    enum class LowLatency {
        Unknown,    // not asked: the port did not open
        Set,        // the program turned it on for the print; put back at the close
        AlreadySet, // it was on before
        Refused,    // the driver has no such setting (a pseudo-terminal) or refused it
    };
    enum class ModemLines {
        Unknown,
        On,   // DTR and RTS on while the port is open
        None, // the device has no modem control lines (a pseudo-terminal)
    };

    bool known = false; // false where the system told nothing of the device
    bool pseudoTerminal = false;
    QString driver;  // the kernel's driver or the Windows service: "serial8250", "ftdi_sio"
    QString busName; // Windows: the device's name in the system's list of ports
    bool usb = false;
    QString maker, product, serialNumber;
    int vendorId = -1, productId = -1; // -1: not told
    int latencyTimerMs = -1;           // the adapter's latency timer; -1: not told
    enum class LatencyAdvice {
        None,
        DeviceManager, // Windows: the port's properties in Device Manager
        Sysfs,         // Linux: the adapter's latency_timer file, as root
    };
    LatencyAdvice latencyAdvice = LatencyAdvice::None; // how to lower a timer above 2 ms
    LowLatency lowLatency = LowLatency::Unknown;
    ModemLines modemLines = ModemLines::Unknown;
    bool linesDropAtClose = false; // the system drops DTR and RTS when the port closes (HUPCL)
    bool closeKnown = false;       // whether the above is known
};
