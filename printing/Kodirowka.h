#pragma once

#include <cstdint>

namespace printing {

inline constexpr int MaxLines = 254;     // a count byte of 255 would read as the end mark
inline constexpr int MaxLineLength = 18; // printed characters a line; the rest is not sent
inline constexpr std::uint8_t EndMark = 0xFF;

// The register's character set: the Windows-1251 capitals А..Я (0xC0..0xDF) travel as
// 0x00..0x1F; every other byte goes out as it is. So я (0xFF) goes out as the end mark's value:
// the register tells them apart by their place in the stream.
constexpr std::uint8_t kodirowka(std::uint8_t byte) noexcept
{
    return (byte >= 0xC0 && byte <= 0xDF) ? static_cast<std::uint8_t>(byte - 0xC0) : byte;
}

// The length byte of a line of the given size in bytes.
constexpr std::uint8_t lineLengthOnWire(long long bytes) noexcept
{
    return static_cast<std::uint8_t>(bytes > MaxLineLength ? MaxLineLength : bytes);
}

} // namespace printing
