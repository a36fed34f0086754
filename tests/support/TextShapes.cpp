/*
 * Makes the bytes and texts that tests feed in, mostly cut to a size the caller gives. Random
 * content comes from generators with a fixed seed, so that a failure can be repeated with the same
 * data. worstShapes gathers named samples built from the other functions, all for one size.
 */
#include "TextShapes.h"

#include "SpecimenText.h"

#include <QRandomGenerator>
#include <QStringList>

namespace shapes {

QByteArray repeated(const QByteArray &pattern, qsizetype size)
{
    QByteArray bytes;
    // Room for one pattern beyond size, as the last round may overshoot: a pattern of 3 bytes for
    // size 7 grows to 9 and is cut to 7. The pattern must not be empty, or the loop would not end.
    bytes.reserve(size + pattern.size());
    while (bytes.size() < size)
        bytes += pattern;
    bytes.truncate(size);
    return bytes;
}

QByteArray randomBytes(qsizetype size)
{
    QRandomGenerator random(1251);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

QByteArray alphabet(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('A' + i % 26);
    return bytes;
}

QByteArray oldSpecimen(qsizetype size)
{
    return repeated("old specimen\r\n", size);
}

QByteArray everyTextByte()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        // Leaves out the two line-break bytes, so the 254 others stay on one line.
        if (b != '\r' && b != '\n')
            all += char(b);
    }
    return all;
}

QString receiptText(qsizetype size)
{
    static const QStringList words = {"ИТОГ",         "=1.11",   "КАССИР",   "ООО",
                                      "\"ОБРАЗЕЦ\"",  "12:00",   "ПРОДУКТЫ", "ИНН",
                                      "123456789000", "СПАСИБО", "#0004"};
    QRandomGenerator random(1251);
    QString text;
    text.reserve(size);
    while (text.size() < size) {
        // About one line in ten has 30 to 60 characters, the others 0 to 20, so empty lines occur
        // as well.
        const int length = random.bounded(10) == 0 ? 30 + random.bounded(31) : random.bounded(21);
        QString line;
        while (line.size() < length)
            line += words[random.bounded(words.size())] + QLatin1Char(' ');
        // Cut to the drawn length, often in the middle of a word.
        text += line.left(length) + QLatin1Char('\n');
    }
    text.truncate(size);
    return text;
}

QByteArray receiptFile(qsizetype size)
{
    // Cut again, because line breaks written as CR LF make more bytes than the text has
    // characters. The cut can part a CR from its LF.
    return specimen::toFileBytes(receiptText(size)).left(size);
}

std::vector<Shape> worstShapes(qsizetype size)
{
    const QByteArray receiptWords = specimen::toFileBytes(receiptText(size)).replace("\r\n", " ");
    // The word-run shape starts with four letters and a space, so its run is five bytes shorter
    // than size: 95 for 100. Size must therefore be at least 5.
    return {
        {"run", "one character held down", QByteArray(size, '\xC6')}, // Ж
        {"nul", "NUL bytes, as a power cut leaves", QByteArray(size, '\0')},
        {"digits", "digits, no break between them", repeated("1234567890", size)},
        {"word-run", "a word, then a run", "\xC8\xD2\xCE\xC3 " + repeated("=", size - 5)},
        {"random", "random bytes", randomBytes(size)},
        {"0x98", "0x98, which the layout gives no width", repeated("\x98", size)},
        {"line", "one line of words", repeated("\xC8\xD2\xCE\xC3 =1.11 #0004 ", size)},
        {"words", "receipt words, no line break", receiptWords.left(size)},
        {"long-words", "words too long for a line", repeated(QByteArray(300, 'W') + ' ', size)},
        {"receipts", "receipts", receiptFile(size)},
        {"lf", "line feeds only", QByteArray(size, '\n')},
        {"cr", "carriage returns only", QByteArray(size, '\r')},
        {"crlf", "CR LF only", repeated("\r\n", size)},
        {"a-crlf", "lines of one letter", repeated("A\r\n", size)},
    };
}

} // namespace shapes
