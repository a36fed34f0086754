// Holds a serial port open, as another program would, until its standard input closes.
// Prints "open" or "failed: <reason>" first.
#include "CommPortDriver.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    TCommPortDriver port;
    port.setPortName(QString::fromLocal8Bit(argv[1]));
    if (!port.open()) {
        std::printf("failed: %s\n", qPrintable(port.lastOpenError()));
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
