// Sends a receipt of one line through the print command to the port named, so that another
// program (strace) can watch its system calls. Exits 0 when it was printed.
#include "CommPortDriver.h"
#include "PrintCommand.h"

#include <QCoreApplication>

namespace {

class OneLine final : public printing::SpecimenLines
{
public:
    int count() override { return 1; }
    QByteArray line(int) override { return QByteArrayLiteral("A"); }
};

class Quiet final : public printing::PrintReporter
{
public:
    void setStatusPanel(int, const QString &) override {}
    void showLineLimitError(const QString &) override {}
    void progress(int, int, printing::Waiting) override {}
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    TCommPortDriver port;
    OneLine lines;
    Quiet reporter;
    return printing::printReceipt(port, QString::fromLocal8Bit(argv[1]), lines, reporter) ==
                   printing::PrintOutcome::Printed
               ? 0
               : 1;
}
