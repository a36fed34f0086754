#pragma once

#include "PortDescription.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// Another process that has a port open.
struct PortHolder
{
    qint64 pid = 0;
    QString name;              // its command name as the system shows it: "ModemManager", "python3"
    bool fromLockFile = false; // only the port's lock file names it, with no open file seen
};

// Why a port did not open, so that the window can say what to do about it.
struct OpenFailure
{
    enum Kind {
        None,
        NoName,       // the port field is empty
        NoSuchDevice, // nothing by that name
        Busy,         // another program holds the port
        AccessDenied, // the user may not open it
        NotSerial,    // it exists, but is no serial line
        Refused,      // a terminal or console that a receipt must never go to
        Other,
    };
    Kind kind = None;
    QString reason;                 // the system's own words
    QList<PortHolder> holders = {}; // every other process found holding the port
    int unseenProcesses = 0;        // processes whose open files we were not allowed to look at
    bool othersHidden = false;      // the system hides other users' processes altogether (hidepid)
};

// The line settings that a port holds, as read back from the system after they were applied.
struct PortSettings
{
    enum class Parity { None, Even, Odd, Mark, Space };
    enum class StopBits { One, OneAndHalf, Two };
    bool known = false; // false where the system would not tell
    int baudRate = 0;
    int dataBits = 0;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    bool hardwareFlow = false; // RTS/CTS
    bool softwareFlow = false; // XON/XOFF
};

// The serial port that the receipt goes through, used in blocking fashion: every call returns
// when its work is done or its timeout has passed, and no event loop is needed. One
// implementation a system, chosen by the build.
class TCommPortDriver
{
public:
    static constexpr int BaudRate = 19200;
    static constexpr int QueueSize = 2048;      // bytes, receive and send
    static constexpr int OutputTimeoutMs = 500; // a send may go this long without progress
    static constexpr int InputTimeoutMs = 500;  // a read may wait this long for data

    TCommPortDriver();
    ~TCommPortDriver();
    TCommPortDriver(const TCommPortDriver &) = delete;
    TCommPortDriver &operator=(const TCommPortDriver &) = delete;

    // Takes effect at the next open; ignored while the port is open.
    void setPortName(const QString &name);
    QString portName() const { return m_portName; }

    // Opens the named port exclusively with 19200 8N1, no flow control, RTS and DTR on, and a
    // USB adapter in its low-latency mode where the system has one. Never throws; on any
    // failure the port stays closed and lastOpenFailure() says why.
    bool open();
    bool isOpen() const;
    // Lets what was sent leave the port (as drain() does), then puts the port back as it was
    // before the open and closes it.
    void close();
    // Waits until the bytes sent have left the port, at most their time on the wire and a
    // margin; false, with lastTransferError(), when they did not or the device went with bytes
    // still queued. A line that went once nothing was known to be queued is no failure: what
    // was sent had been handed on, and drainDoubt() says why it could not be told for sure.
    bool drain();
    QString drainDoubt() const { return m_drainDoubt; }

    // Hands one byte to the system's driver. False when it was not taken within
    // OutputTimeoutMs, or the device failed (after that every send fails at once).
    bool sendByte(std::uint8_t byte);
    // Waits up to InputTimeoutMs for one byte.
    bool readByte(std::uint8_t &byte) { return readByte(byte, InputTimeoutMs); }
    // Waits up to timeoutMs for one byte; 0 takes only a byte that has come already.
    bool readByte(std::uint8_t &byte, int timeoutMs);

    // The device that the last open opened or tried, by the system's name for it (on Linux
    // the path with links followed).
    QString device() const { return m_device; }
    // What the open port holds now, read back from the system.
    PortSettings settings() const;
    // Why the last send or read that failed did so, in the system's words; empty when it only
    // ran out of time.
    QString lastTransferError() const { return m_transferError; }

    // What the system tells of the device opened, gathered at the open.
    const PortDescription &description() const { return m_description; }
    // How many times the port has waited on the system since it opened: a gone line must be
    // noticed at once, not polled until a timeout.
    int systemWaits() const { return m_systemWaits; }

    // Why the last open failed; kind None after a successful one, where unseenProcesses and
    // othersHidden still tell how far the look for other programs at the port could go.
    const OpenFailure &lastOpenFailure() const { return m_openFailure; }
    // The system's reason for the last failed open, empty after a successful one.
    QString lastOpenError() const { return m_openFailure.reason; }
    // True once a send or read found the device gone (a pulled adapter, a closed far end).
    bool deviceFailed() const { return m_deviceFailed; }

private:
    struct Private; // the system's handle and what goes with it
    bool fail(OpenFailure::Kind kind, const QString &reason);
    bool lineGone(const QString &reason); // the device failed: every later call fails at once
    bool goneAfterHandover(const QString &reason); // gone at the drain, nothing known queued
    // The system's part of open(): the device exclusively, with every line setting, or false
    // with m_openFailure filled.
    bool openDevice(const QString &location);

    std::unique_ptr<Private> d;
    QString m_portName;
    QString m_device;
    OpenFailure m_openFailure;
    QString m_transferError;
    bool m_deviceFailed = false;
    bool m_drained = true; // nothing sent since the last drain
    QString m_drainDoubt;  // the line went at the drain with nothing known to be queued
    PortDescription m_description;
    int m_systemWaits = 0;
};
