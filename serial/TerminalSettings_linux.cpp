/*
 * Takes one tcgetattr snapshot of a terminal and translates its flag bits and speed codes into
 * plain numbers and enums, changing nothing on the device.
 */
#include "TerminalSettings.h"

#include <termios.h>

namespace serial {
namespace {

// On Linux speed_t holds a code, not a rate (B9600 is 13), hence the lookup; a speed outside the
// table, such as B460800, gives 0.
int baudRate(speed_t speed)
{
    static const struct
    {
        speed_t speed;
        int rate;
    } rates[] = {{B50, 50},         {B75, 75},        {B110, 110},     {B134, 134},
                 {B150, 150},       {B200, 200},      {B300, 300},     {B600, 600},
                 {B1200, 1200},     {B1800, 1800},    {B2400, 2400},   {B4800, 4800},
                 {B9600, 9600},     {B19200, 19200},  {B38400, 38400}, {B57600, 57600},
                 {B115200, 115200}, {B230400, 230400}};
    for (const auto &r : rates) {
        if (r.speed == speed)
            return r.rate;
    }
    return 0;
}

} // namespace

bool readTerminalSettings(int fd, TerminalSettings &terminal)
{
    termios tio{};
    // Leaves before terminal is touched, so on failure the caller's values stay as they were.
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    PortSettings &settings = terminal.line;
    settings.known = true;
    settings.baudRate = baudRate(::cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        settings.dataBits = 5;
        break;
    case CS6:
        settings.dataBits = 6;
        break;
    case CS7:
        settings.dataBits = 7;
        break;
    default:
        settings.dataBits = 8;
        break;
    }
    if (tio.c_cflag & PARENB) {
        const bool odd = tio.c_cflag & PARODD;
        // CMSPAR makes the parity bit constant: PARODD then picks 1 (mark) over 0 (space).
        if (tio.c_cflag & CMSPAR)
            settings.parity = odd ? PortSettings::Parity::Mark : PortSettings::Parity::Space;
        else
            settings.parity = odd ? PortSettings::Parity::Odd : PortSettings::Parity::Even;
    }
    settings.stopBits =
        (tio.c_cflag & CSTOPB) ? PortSettings::StopBits::Two : PortSettings::StopBits::One;
    settings.hardwareFlow = tio.c_cflag & CRTSCTS;
    // Either direction alone counts as software flow control.
    settings.softwareFlow = tio.c_iflag & (IXON | IXOFF);
    terminal.inputBaudRate = baudRate(::cfgetispeed(&tio));
    terminal.inputParityCheck = tio.c_iflag & INPCK;
    // Both must be off: ICANON cleared with ECHO still set gives false.
    terminal.raw = !(tio.c_lflag & (ECHO | ICANON));
    return true;
}

} // namespace serial
