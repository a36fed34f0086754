// Another program at a serial device, for the tests of who holds a port. Either end waits
// until its standard input closes.
//
//   holder-probe hold none|flock|record|excl|session NAME DEVICE
//       holds DEVICE as other programs do: open with no lock, with flock (pyserial's
//       exclusive=True), with a record lock (fcntl F_SETLK), with TIOCEXCL, or as the
//       controlling terminal of a session of its own (a login on the line), under the command
//       name NAME; prints "held", or
//       "refused: <reason>" when the lock was not given
//   holder-probe open DEVICE
//       opens DEVICE through the serial layer, as the print command does, and prints one line
//       of JSON: {"kind": OpenFailure::Kind, "holders": [{"pid", "name"}],
//       "unseen", "hidden": other users' processes hidden, "hint": the window's tooltip for it}
//   holder-probe print DEVICE
//       prints a one-line receipt to DEVICE through the print command, and prints one line of
//       JSON: {"outcome": PrintOutcome, "log": the transfer log's text}
#include "CommPortDriver.h"
#include "FailureTexts.h"
#include "LineList.h"
#include "PrintCommand.h"
#include "TransferLog.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

void waitForEndOfInput()
{
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
}

int hold(const char *lock, const char *name, const char *device)
{
    const bool session = std::strcmp(lock, "session") == 0;
    if (session && ::setsid() < 0) {
        std::printf("refused: setsid: %s\n", std::strerror(errno));
        return 1;
    }
    const int fd = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::printf("refused: open: %s\n", std::strerror(errno));
        return 1;
    }
    int result = 0;
    if (std::strcmp(lock, "flock") == 0)
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    else if (std::strcmp(lock, "record") == 0) {
        struct flock record = {};
        record.l_type = F_WRLCK;
        record.l_whence = SEEK_SET;
        result = ::fcntl(fd, F_SETLK, &record);
    } else if (std::strcmp(lock, "excl") == 0)
        result = ::ioctl(fd, TIOCEXCL);
    else if (session)
        result = ::ioctl(fd, TIOCSCTTY, 0);
    else if (std::strcmp(lock, "none") != 0)
        return 2;
    if (result != 0) {
        std::printf("refused: %s: %s\n", lock, std::strerror(errno));
        return 1;
    }
    ::prctl(PR_SET_NAME, name, 0, 0, 0);
    std::printf("held\n");
    waitForEndOfInput();
    // The last close of a real port clears the flag; the simulated register keeps its line
    // open, so it is cleared here.
    if (std::strcmp(lock, "excl") == 0)
        ::ioctl(fd, TIOCNXCL);
    return 0;
}

int openThroughDriver(const char *device)
{
    TCommPortDriver port;
    port.setPortName(QString::fromLocal8Bit(device));
    port.open();
    const OpenFailure &failure = port.lastOpenFailure();
    QJsonArray holders;
    for (const PortHolder &holder : failure.holders)
        holders.append(QJsonObject{{"pid", holder.pid}, {"name", holder.name}});
    const QJsonObject said{{"kind", int(failure.kind)},
                           {"holders", holders},
                           {"unseen", failure.unseenProcesses},
                           {"hidden", failure.othersHidden},
                           {"hint", openFailureHint(failure, port.portName())}};
    std::printf("%s\n", QJsonDocument(said).toJson(QJsonDocument::Compact).constData());
    waitForEndOfInput();
    return 0;
}

class NoWindow : public printing::PrintReporter
{
public:
    void showPort(const QString &) override {}
    void showMessage(const QString &) override {}
    void showLineLimitError(const QString &) override {}
    void progress(int, int, printing::Waiting) override {}
};

int printThroughCommand(const char *device)
{
    TCommPortDriver port;
    printing::TransferLog log(openFailureHint);
    printing::LineList lines({QByteArrayLiteral("TEST")});
    NoWindow reporter;
    const printing::PrintOutcome outcome =
        printing::printReceipt(port, QString::fromLocal8Bit(device), lines, reporter, &log);
    const QJsonObject said{{"outcome", int(outcome)}, {"log", log.text()}};
    std::printf("%s\n", QJsonDocument(said).toJson(QJsonDocument::Compact).constData());
    waitForEndOfInput();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "hold") == 0)
        return hold(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "open") == 0)
        return openThroughDriver(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "print") == 0)
        return printThroughCommand(argv[2]);
    std::fprintf(stderr, "usage: holder-probe hold none|flock|record|excl|session NAME DEVICE\n"
                         "       holder-probe open DEVICE\n"
                         "       holder-probe print DEVICE\n");
    return 2;
}
