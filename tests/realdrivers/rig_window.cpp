// rig-window DEVICE LINES LOGFILE: the real-drivers rig's print through the window, run in the
// guest. The window, offscreen, gets the first LINES lines of the benchmark's receipt in its
// editor and the port typed into its field, and its button is clicked, as the window tests do
// it. Then it says what the status bar shows and how the print ended, and writes the transfer
// log to LOGFILE. The host, which holds the register, judges it.
#include "BenchReceipt.h"
#include "GuiTestMain.h"
#include "SpecimenEditor.h"
#include "SpecimenText.h"
#include "TransferLog.h"
#include "Unit1.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qtcompat::scaleByScreen();
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    bool ok = false;
    const int lines = args.size() == 4 ? args[2].toInt(&ok) : 0;
    if (!ok || lines < 1 || lines > bench::Lines) {
        std::fputs("usage: rig-window DEVICE LINES(1-254) LOGFILE\n", stderr);
        return 2;
    }
    const QString device = args[1];

    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fputs("rig-window: the window was not shown\n", stderr);
        return 1;
    }
    QStringList receipt;
    for (const QByteArray &line : bench::specimenLines().mid(0, lines))
        receipt << specimen::decodeLine(line);
    auto *memo = findPart<TMemo>(&form, "Memo1");
    memo->setSpecimenText(receipt.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    auto *field = findPart<QComboBox>(&form, "ComboBox1");
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), device);
    // The print runs within the click, as the operator's does.
    QTest::mouseClick(findPart<QPushButton>(&form, "Button1"), Qt::LeftButton);

    const printing::TransferLog &log = form.transferLog();
    if (log.size() != 1) {
        std::fprintf(stderr, "rig-window: %d prints in the log, not 1\n", log.size());
        return 1;
    }
    say(QStringLiteral("lines=%1").arg(memo->specimenLineCount()));
    say(QStringLiteral("port=%1").arg(form.statusPanel(0)));
    say(QStringLiteral("outcome=%1").arg(bench::outcomeName(log.print(0).outcome)));
    say(QStringLiteral("status=%1").arg(form.statusPanel(1)));
    QFile file(args[3]);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(log.text().toUtf8()) < 0) {
        std::fprintf(stderr, "rig-window: the log was not written to %s\n",
                     qUtf8Printable(args[3]));
        return 1;
    }
    return 0;
}
