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

QString decode(QByteArrayView bytes);
// Characters that Windows-1251 lacks become '?'; a surrogate pair gives one '?'.
QByteArray encode(QStringView text);

} // namespace cp1251
