// A specimen file's bytes through the editor and back: load them into a TMemo as the window
// does, take its text and turn it into file bytes again. Only the line breaks may change.
#include "SpecimenEditor.h"
#include "SpecimenText.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Written here on its own, not taken from SpecimenText: every CR LF, lone CR and lone LF
// becomes CR LF, every other byte stays.
QByteArray normalised(const std::uint8_t *data, std::size_t size)
{
    QByteArray out;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\r' || data[i] == '\n') {
            if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += char(data[i]);
        }
    }
    return out;
}

void dump(const char *what, const QByteArray &bytes)
{
    std::fprintf(stderr, "%s (%lld bytes): %s\n", what, static_cast<long long>(bytes.size()),
                 bytes.toHex(' ').constData());
}

} // namespace

// What fontconfig keeps for the life of the process once Qt has looked up a font.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives as long as the process. Only the program name: the rest are libFuzzer's flags.
    static int qtArgc = 1;
    static QApplication app(qtArgc, *argv);
    // Every character the editor can hold once, so that the fonts for them are looked up and
    // cached here, not while the first inputs run.
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    TMemo().setSpecimenText(specimen::fromFileBytes(every));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 8192)
        return -1; // a specimen is a few KiB; longer inputs only slow the search
    const QByteArrayView file(reinterpret_cast<const char *>(data), qsizetype(size));
    // A new editor each time: with a reused one an input allocates more than it frees whenever
    // its text is longer than the last, which libFuzzer takes for a leak and answers with a
    // search of the whole heap.
    TMemo memo;
    memo.setSpecimenText(specimen::fromFileBytes(file));
    const QByteArray saved = specimen::toFileBytes(memo.specimenText());
    const QByteArray expected = normalised(data, size);
    if (saved != expected) {
        dump("loaded  ", file.toByteArray());
        dump("expected", expected);
        dump("saved   ", saved);
        std::abort();
    }
    return 0;
}
