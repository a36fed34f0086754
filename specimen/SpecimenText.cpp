/*
 * Converts between the specimen's bytes and the editor's text, one QChar for each byte. The line,
 * file and typed-text conversions all go through charForByte and byteForChar, so they agree on
 * what a byte looks like. Line breaks are dealt with before that pair is reached: they are '\n' in
 * the text and CR LF in the bytes.
 */
#include "SpecimenText.h"

#include "Cp1251.h"
#include "QtCompat.h"

#include <algorithm>

namespace specimen {
namespace {

bool isLineBreak(char16_t c)
{
    // U+2028 and U+2029 have no Windows-1251 byte: without them here, sanitize would make them '?'
    // and join the lines.
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// The bytes as UTF-8, nullopt where they are not: a bad or cut-off sequence. A byte order mark
// at the start is left out. The one place that needs Qt 6's decoder.
std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString does the decoding, so hasError() has an answer only after it.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QChar charForByte(std::uint8_t byte)
{
    return QChar(cp1251::toPictured(byte));
}

char byteForChar(QChar c)
{
    const int byte = cp1251::fromPictured(c.unicode());
    // Compared as an int: once narrowed to char, bytes from 0x80 up may be negative too.
    return byte < 0 ? '?' : char(byte);
}

QString decodeLine(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes)
        *out++ = charForByte(std::uint8_t(b));
    return text;
}

QByteArray encodeLine(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (cp1251::surrogatePairAt(text, i))
            ++i; // one character, one '?'
        bytes.append(byteForChar(text[i]));
    }
    return bytes;
}

QString fromFileBytes(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char b = bytes[i];
        if (b == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            text.append(QLatin1Char('\n'));
        } else if (b == '\n') {
            text.append(QLatin1Char('\n'));
        } else {
            text.append(charForByte(std::uint8_t(b)));
        }
    }
    return text;
}

QByteArray toFileBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size() + text.count(u'\n'));
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        // "a\n" gives "a\r\n" and then an empty last piece, so a final break is kept and none is
        // added.
        bytes += encodeLine(text.mid(start, end < 0 ? -1 : end - start));
        if (end < 0)
            break;
        bytes += "\r\n";
        start = end + 1;
    }
    return bytes;
}

std::optional<QString> fromUtf8CyrillicBytes(QByteArrayView bytes)
{
    const std::optional<QString> text = decodeUtf8(bytes);
    if (!text)
        return std::nullopt;
    const auto cyrillicLetter = [](QChar c) {
        return c.script() == QChar::Script_Cyrillic && c.isLetter();
    };
    const auto c1Control = [](QChar c) {
        return c.unicode() >= 0x80 && c.unicode() <= 0x9F;
    };
    // Plain ASCII stops at the first test. The bytes 0xC2 0x85, "В…" in Windows-1251, are also
    // valid UTF-8 for U+0085, and stop at the second.
    if (std::none_of(text->cbegin(), text->cend(), cyrillicLetter) ||
        std::any_of(text->cbegin(), text->cend(), c1Control))
        return std::nullopt;
    return sanitize(*text);
}

QString sanitize(QStringView typed)
{
    QString text;
    text.reserve(typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        if (isLineBreak(c.unicode())) {
            if (c == u'\r' && i + 1 < typed.size() && typed[i + 1] == u'\n')
                ++i;
            text.append(QLatin1Char('\n'));
            continue;
        }
        if (cp1251::surrogatePairAt(typed, i))
            ++i;
        // Through the byte and back: a tab becomes its picture, a picture stays as it is, and 'é'
        // becomes '?'.
        text.append(charForByte(std::uint8_t(byteForChar(typed[i]))));
    }
    return text;
}

} // namespace specimen
