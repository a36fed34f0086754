// Input while a receipt goes out, as a user gives it: real clicks and keys through the X server
// (xdotool), to the window under a window manager (openbox). On Linux the window is Qt's xcb
// window; under Wine it is the Windows program's window, where input waits in the thread's
// message queue until the program reads it. Either way what comes during the print is dropped.
#include "GuiTestMain.h"
#include "SimPeer.h"
#include "SpecimenEditor.h"
#include "Unit1.h"
#include "UnixScript.h"
#include "WaitUntil.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr int Deadline = 15000; // ms, for anything the X server, Wine or openbox does

// The frame's close button of the window named by its caption, as openbox draws it: at the
// right end of the title bar. Shell lines that click it.
QString closeButtonClick()
{
    return QStringLiteral(
        "w=$(xdotool search --onlyvisible --name '^ЗЕЛТИС - ПЕЧАТЬ$' | head -n1)\n"
        "set -- $(xwininfo -id \"$w\" | sed -n 's/^ *Absolute upper-left [XY]: *//p;"
        " s/^ *Width: *//p')\n"
        "x=$1 y=$2 width=$3\n"
        "set -- $(xprop -id \"$w\" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')\n"
        "xdotool mousemove --sync $((x + width + $2 - 12)) $((y - $3 / 2)) click 1\n");
}

} // namespace

class TestPrintInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void inputWithoutPrint();
    void inputDuringPrint_data();
    void inputDuringPrint();

private:
    template <typename T> T *part(const char *name) { return findPart<T>(m_form.get(), name); }
    // Shell lines for one step: "click PART", "type TEXT", "key KEYS", "close".
    QString step(const QString &step);
    // Runs the steps as a script beside the test; done() says when it has ended.
    bool run(const QStringList &steps);
    bool done() const { return QFile::exists(m_dir->filePath(QStringLiteral("done"))); }

    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_scripts = 0;
};

void TestPrintInput::initTestCase()
{
    qInfo("platform %s", qUtf8Printable(QGuiApplication::platformName()));
}

void TestPrintInput::init()
{
    m_dir = std::make_unique<QTemporaryDir>(unixscript::folderTemplate());
    QVERIFY(m_dir->isValid());
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get(), Deadline));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get(), Deadline));
    // The window manager places and sizes the window once it has framed it.
    QTest::qWait(500);
}

void TestPrintInput::cleanup()
{
    if (QTest::currentTestFailed()) {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QDir().mkpath(dir);
        const QString file = dir + QStringLiteral("/printinput-%1-%2.png")
                                       .arg(QGuiApplication::platformName(),
                                            QString::fromUtf8(QTest::currentDataTag()));
        if (QGuiApplication::primaryScreen()->grabWindow(0).save(file))
            qInfo("screenshot: %s", qUtf8Printable(file));
        QFile said(m_dir->filePath(QStringLiteral("done.log")));
        if (said.open(QIODevice::ReadOnly))
            qInfo("the X tools said: %s", said.readAll().constData());
    }
    m_form.reset();
    m_dir.reset();
}

QString TestPrintInput::step(const QString &step)
{
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const QString what = step.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("click")) {
        const auto *widget = part<QWidget>(what.toLatin1().constData());
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        // Moved onto the part from beside it, as a hand does.
        return QStringLiteral("xdotool mousemove --sync %1 %2 mousemove --sync %3 %4 click 1\n")
            .arg(at.x() - 3)
            .arg(at.y() - 3)
            .arg(at.x())
            .arg(at.y());
    }
    if (verb == QLatin1String("type"))
        return QStringLiteral("xdotool type --delay 40 '%1'\n").arg(what);
    if (verb == QLatin1String("key"))
        return QStringLiteral("xdotool key --delay 40 %1\n").arg(what);
    if (verb == QLatin1String("close"))
        return closeButtonClick();
    qFatal("unknown step %s", qUtf8Printable(step));
}

bool TestPrintInput::run(const QStringList &steps)
{
    const QString marker = unixscript::unixPath(m_dir->filePath(QStringLiteral("done")));
    QFile::remove(m_dir->filePath(QStringLiteral("done")));
    QString script = QStringLiteral("exec >>'%1.log' 2>&1\n").arg(marker);
    for (const QString &s : steps)
        script += step(s) + QStringLiteral("sleep 0.1\n");
    script += QStringLiteral("touch '%1'\n").arg(marker);
    const QString file = m_dir->filePath(QStringLiteral("input-%1.sh").arg(++m_scripts));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(script.toUtf8()) != script.toUtf8().size())
        return false;
    out.close();
    return unixscript::start(file);
}

// The same input with no print running has its effects: the clicks and keys do reach the
// window, so that where a print drops them, that is the print's doing.
void TestPrintInput::inputWithoutPrint()
{
    const QString text = part<TMemo>("Memo1")->specimenText();
    QVERIFY(run({QStringLiteral("click Memo1"), QStringLiteral("key ctrl+Home"),
                 QStringLiteral("type zz")}));
    QVERIFY(waitUntil([&] { return done(); }, Deadline));
    QVERIFY(
        waitUntil([&] { return part<TMemo>("Memo1")->specimenText() == "zz" + text; }, Deadline));
    QCOMPARE(m_form->statusPanel(1), QStringLiteral("Чек редактируется..."));
    QVERIFY(run({QStringLiteral("close")}));
    QVERIFY(waitUntil([&] { return done(); }, Deadline));
    QVERIFY2(waitUntil([&] { return !m_form->isVisible(); }, Deadline),
             "the close button did not close");
}

void TestPrintInput::inputDuringPrint_data()
{
    QTest::addColumn<bool>("answering"); // else the register never answers
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QString>("outcome");
    const QString silent = QStringLiteral("Чек направлен на печать, но ККМ не ответила.");
    const QString escaped = QStringLiteral("Чек направлен на печать, ответа не ждали.");
    const QStringList all = {"click Memo1", "type zz", "click Button1", "click Button2", "close"};
    QTest::newRow("a click on Печать") << false << QStringList{"click Button1"} << silent;
    QTest::newRow("Space on Печать, which has the focus")
        << false << QStringList{"key space"} << silent;
    QTest::newRow("a click on Выход") << false << QStringList{"click Button2"} << silent;
    QTest::newRow("the frame's close button") << false << QStringList{"close"} << silent;
    QTest::newRow("typing into the editor")
        << false << QStringList{"click Memo1", "key ctrl+Home", "type zz", "key space"} << silent;
    QTest::newRow("all of it") << false << all << silent;
    // No long wait for an answer: what came is dropped once the print ends.
    QTest::newRow("all of it, to a register that answers")
        << true << all << QStringLiteral("Чек направлен на печать.");
    // Escape ends the waiting, and passes the same filter as the rest.
    QTest::newRow("Escape") << false << QStringList{"key Escape"} << escaped;
    QTest::newRow("all of it, then Escape") << false << all + QStringList{"key Escape"} << escaped;
}

// To a register that never answers, each line waits out its time: input meanwhile makes no
// second receipt, closes nothing, changes no text and leaves the print's outcome shown.
// Escape alone ends the waiting, with the whole receipt sent.
void TestPrintInput::inputDuringPrint()
{
    QFETCH(bool, answering);
    QFETCH(QStringList, input);
    QFETCH(QString, outcome);
    const bool escape = input.contains(QStringLiteral("key Escape"));
    // About 4 s to a register that never answers; 2.6 s at the line's pace to one that does.
    SimPeer sim(answering ? registersim::Options{.baud = 19200}
                          : registersim::Options{.noReply = true});
    part<QComboBox>("ComboBox1")->setEditText(sim.devicePath());
    auto *memo = part<TMemo>("Memo1");
    const int lines = answering ? 254 : 8;
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("%1").arg(i + 1, answering ? 18 : 1, 10, QLatin1Char('0')) + '\n';
    memo->setSpecimenText(text);
    const qsizetype receiptBytes = 1 + lines * (1 + (answering ? 18 : 1)) + 1;

    std::atomic<bool> inputDuringPrint = false;
    std::atomic<qsizetype> bytesWhenDone = 0; // how far the print was when the input was given
    std::atomic<bool> started = false;
    std::thread user([&] {
        if (!sim.waitForBytes(1, Deadline))
            return;
        started = run(input);
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < Deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Escape ends the print at once: the log tells that it came in time.
        bytesWhenDone = sim.bytes().size();
        inputDuringPrint = done() && (escape || sim.receipts().empty());
    });
    QVERIFY(run({QStringLiteral("click Button1")}));
    // The print runs from here as from the program's own event loop, which nothing tells to
    // exit meanwhile; a QEventLoop quit by a timer would interrupt the dispatcher while the
    // print handles what came during it.
    QElapsedTimer clock;
    clock.start();
    while (sim.receipts().empty() && clock.elapsed() < Deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const bool printed = !sim.receipts().empty();
    user.join();
    QVERIFY2(printed, "the click on Печать did not print");
    QVERIFY(started);
    QVERIFY2(inputDuringPrint, "the input came after the print: it did not test the print");
    // Whatever the print left waiting would be carried out now.
    QTest::qWait(1500);

    qInfo("the input was given with %lld of the receipt's %lld bytes sent",
          static_cast<long long>(bytesWhenDone), static_cast<long long>(receiptBytes));
    QCOMPARE(sim.receipts().size(), size_t(1));
    QCOMPARE(sim.bytes().size(), receiptBytes);
    QVERIFY(sim.errors().isEmpty());
    QVERIFY2(m_form->isVisible(), "the window closed");
    QCOMPARE(memo->specimenText(), text);
    QCOMPARE(m_form->statusPanel(1), outcome);
    QCOMPARE(m_form->transferLog().size(), 1);
    QCOMPARE(m_form->transferLog().print(0).waitingEndedAt > 0, escape);
}

ZELTIS_GUI_TEST_MAIN(TestPrintInput)
#include "test_printinput.moc"
