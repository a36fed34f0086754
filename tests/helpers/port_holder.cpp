// Holds a serial port open, as another program would, until its standard input closes.
// Prints "open", or "failed <kind> <holder's process id>: <reason>", first.
#include "CommPortDriver.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// There is no default label, so a compiler can warn when a new kind lacks a case; Other and any
// unlisted value reach the final return.
const char *kindName(OpenFailure::Kind kind)
{
    switch (kind) {
    case OpenFailure::None:
        return "None";
    case OpenFailure::NoName:
        return "NoName";
    case OpenFailure::NoSuchDevice:
        return "NoSuchDevice";
    case OpenFailure::Busy:
        return "Busy";
    case OpenFailure::AccessDenied:
        return "AccessDenied";
    case OpenFailure::NotSerial:
        return "NotSerial";
    case OpenFailure::Refused:
        return "Refused";
    case OpenFailure::Other:
        break;
    }
    return "Other";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    TCommPortDriver port;
    port.setPortName(QString::fromLocal8Bit(argv[1]));
    if (!port.open()) {
        const OpenFailure &failure = port.lastOpenFailure();
        // Only the first holder is reported. With an empty list the id is 0, as in "failed
        // NoSuchDevice 0: ...", because constFirst() must not be called on an empty list.
        std::printf("failed %s %lld: %s\n", kindName(failure.kind),
                    static_cast<long long>(
                        failure.holders.isEmpty() ? 0 : failure.holders.constFirst().pid),
                    qPrintable(failure.reason));
        return 1;
    }
    std::printf("open\n");
    // A piped stdout is fully buffered, so without this flush the reader would not see "open"
    // while the loop below blocks.
    std::fflush(stdout);
    // Input bytes are discarded; port stays in scope until end of file.
    while (std::getchar() != EOF) {
    }
    return 0;
}
