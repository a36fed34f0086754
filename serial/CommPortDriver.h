#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QSerialPort;

// The serial port that the receipt goes through, used in blocking fashion: every call returns
// when its work is done or its timeout has passed, and no event loop is needed.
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

    // Opens the named port exclusively with 19200 8N1, no flow control, RTS and DTR on.
    // Never throws; on any failure the port stays closed and lastOpenError() says why.
    bool open();
    bool isOpen() const;
    void close();

    // Hands one byte to the system's driver. False when it was not taken within
    // OutputTimeoutMs, or the device failed (after that every send fails at once).
    bool sendByte(std::uint8_t byte);
    // Waits up to InputTimeoutMs for one byte.
    bool readByte(std::uint8_t &byte);

    // The system's reason for the last failed open, empty after a successful one.
    QString lastOpenError() const { return m_lastOpenError; }
    // True once a send or read found the device gone (a pulled adapter, a closed far end).
    bool deviceFailed() const { return m_deviceFailed; }

private:
    void noteError();

    std::unique_ptr<QSerialPort> m_port;
    QString m_portName;
    QString m_lastOpenError;
    bool m_deviceFailed = false;
};
