#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Texts and files in the shapes that matter to the editor and the file layer, made the same
// way every time, for the tests and for the benchmark. No widgets: only the specimen's text
// conversions.
namespace shapes {

// pattern over and over, cut to size bytes.
QByteArray repeated(const QByteArray &pattern, qsizetype size);

// size bytes of noise, the same on every run.
QByteArray randomBytes(qsizetype size);

// 'A' to 'Z' over and over: what limited-save writes.
QByteArray alphabet(qsizetype size);

// An old specimen file of size bytes, unlike anything alphabet() gives.
QByteArray oldSpecimen(qsizetype size);

// Every byte value that is no line break, in order.
QByteArray everyTextByte();

// Text that looks like many receipts: words of Cyrillic capitals, digits and spaces in lines
// of up to 20 characters, and one line in ten of 30 to 60 characters that the editor wraps.
QString receiptText(qsizetype size);
// The same as a file of size bytes.
QByteArray receiptFile(qsizetype size);

// The shapes of file that cost the editor most, size bytes each: what a power cut leaves (NUL
// bytes), one character held down, digits (no break between them either), noise, lines of
// words with no line break, words just too long for a line, ordinary receipts, and the most
// lines a file can hold (nothing but line breaks, or lines of one letter).
struct Shape
{
    const char *name;  // short, for a command line
    const char *title; // what it is, for a test's row
    QByteArray file;
};
std::vector<Shape> worstShapes(qsizetype size);

} // namespace shapes
