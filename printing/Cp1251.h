#pragma once

#include "QtCompat.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Windows-1251, the register's and the specimen files' character set. Our own table, so that
// the program does not depend on which codecs the Qt build carries. 0x98, undefined in the
// code page, maps to U+0098 so that every byte value survives a round trip.
namespace cp1251 {

char16_t toUnicode(std::uint8_t byte) noexcept;
// The byte for a UTF-16 unit, or -1 when Windows-1251 has none.
int fromUnicode(char16_t unit) noexcept;

// A byte as a text widget can show it: the control bytes 0x00..0x1F and 0x7F as the Unicode
// control pictures ␀..␟ and ␡, so that a NUL, a tab or a form feed stays visible; and back,
// -1 for a unit that has no byte.
char16_t toPictured(std::uint8_t byte) noexcept;
int fromPictured(char16_t unit) noexcept;

// A surrogate pair at i: one character in two units, which has no byte.
inline bool surrogatePairAt(QStringView text, qsizetype i) noexcept
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

QString decode(QByteArrayView bytes);
// Characters that Windows-1251 lacks become '?'; a surrogate pair gives one '?'.
QByteArray encode(QStringView text);

} // namespace cp1251
