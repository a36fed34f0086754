#pragma once

#include "QtCompat.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The specimen's bytes as the editor holds them, and back. Windows-1251 throughout, except
// for what text widgets would change on their own: the control bytes 0x00..0x1F (but CR and
// LF) and 0x7F are shown as the Unicode control pictures ␀..␟ and ␡, so a NUL, a tab or a
// form feed stays visible and comes back as the same byte.
namespace specimen {

QChar charForByte(std::uint8_t byte);
char byteForChar(QChar c); // '?' for a character that has no byte

// One line, without line breaks.
QString decodeLine(QByteArrayView bytes);
QByteArray encodeLine(QStringView text);

// A file's bytes as editor text: every CR LF, lone CR and lone LF is one '\n'.
QString fromFileBytes(QByteArrayView bytes);
// Editor text ('\n' between lines) as a file's bytes: CR LF between lines, nothing added.
QByteArray toFileBytes(QStringView text);

// A file that is plainly UTF-8 with Russian letters, and not Windows-1251: valid UTF-8 from
// end to end, with a Cyrillic letter and without the C1 controls (U+0080..U+009F) that no text
// has but Windows-1251 letters before its symbols give. Its text, as typed text becomes
// (anything without a Windows-1251 byte is '?'); nullopt for any other file.
std::optional<QString> fromUtf8CyrillicBytes(QByteArrayView bytes);

// What the editor accepts from typing and pasting: line breaks stay line breaks, control
// characters become their pictures, anything without a byte becomes '?'.
QString sanitize(QStringView typed);

} // namespace specimen
