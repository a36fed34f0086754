// window-bench: how long the window takes to count a large specimen's lines, whether that
// count grows linearly, how long the worst shapes of text take to load, show, count, type
// into and paste, how long the window takes to appear beside a bare Qt window, how long a
// print through the window takes beside the bare floor (the transfer log recording, as it
// always does), how long the log's window takes to show a full print, and how long Escape
// takes to free the window from a register that never answers.
#include "BareFloor.h"
#include "BenchReceipt.h"
#include "Messages.h"
#include "QtGuiCompat.h"
#include "SpecimenEditor.h"
#include "SpecimenText.h"
#include "Startup.h"
#include "TextShapes.h"
#include "TransferLog.h"
#include "Unit1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

struct ShapeTimes
{
    double load = 0;  // text set, first paint, lines counted as for a print
    double type = 0;  // one key typed in the middle, painted
    double paste = 0; // the shape's first 64 KiB pasted in the middle, painted
    int lines = 0;
};

double since(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

ShapeTimes shapeMs(TMemo *memo, const shapes::Shape &shape, int runs)
{
    const QString text = specimen::fromFileBytes(shape.file);
    const QString pasted = text.left(64 * 1024);
    ShapeTimes best{1e12, 1e12, 1e12, 0};
    for (int i = 0; i < runs; ++i) {
        memo->setSpecimenText(QString());
        memo->viewport()->repaint();
        QElapsedTimer timer;
        timer.start();
        memo->setSpecimenText(text);
        memo->viewport()->repaint();
        best.lines = memo->specimenLineCount();
        best.load = std::min(best.load, since(timer));

        QTextCursor middle(memo->document());
        middle.setPosition(memo->document()->characterCount() / 2);
        memo->setTextCursor(middle);
        timer.start();
        QTest::keyClick(memo, Qt::Key_A, Qt::NoModifier);
        memo->viewport()->repaint();
        best.type = std::min(best.type, since(timer));

        QGuiApplication::clipboard()->setText(pasted);
        timer.start();
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        memo->viewport()->repaint();
        best.paste = std::min(best.paste, since(timer));
    }
    return best;
}

double countMs(TMemo *memo, const QString &text, int runs, int *lines)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        memo->setSpecimenText(text); // a fresh layout each run
        QElapsedTimer timer;
        timer.start();
        *lines = memo->specimenLineCount();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return *std::min_element(times.begin(), times.end()); // the best run: see startupMs
}

// Says "shown" once the window's first paint is done. Waiting with QTest would poll in 10 ms
// steps, coarser than what is measured.
class FirstPaint : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, watched, [] {
                std::puts("shown");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

// Child process: start like the program (or as a bare window) and say when it is shown.
int child(int argc, char *argv[], bool form)
{
    qtcompat::scaleByScreen();
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    if (form) {
        prepareApplication(app);
        window = std::make_unique<TForm1>();
    } else {
        // A bare window of the same size: what is compared is our window's parts, not the
        // cost of a larger backing store.
        window = std::make_unique<QLabel>(QStringLiteral("minimal"));
        window->resize(TForm1::ClientSize);
    }
    FirstPaint paint;
    window->installEventFilter(&paint);
    window->show();
    return app.exec();
}

double startOnce(const QString &self, const QString &mode)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(self, {QStringLiteral("--child"), mode});
    if (!process.waitForReadyRead(30000))
        qFatal("the %s window did not show", qPrintable(mode));
    const double ms = timer.nsecsElapsed() / 1e6;
    process.waitForFinished(30000);
    return ms;
}

// The best of several starts of each, taken in turns: on a shared machine the slow starts are
// other programs' doing, and taking turns gives both windows the same conditions.
std::pair<double, double> startupMs(const QString &self, int runs)
{
    std::vector<double> form, minimal;
    for (int i = 0; i < runs; ++i) {
        minimal.push_back(startOnce(self, QStringLiteral("minimal")));
        form.push_back(startOnce(self, QStringLiteral("form")));
    }
    return {*std::min_element(form.begin(), form.end()),
            *std::min_element(minimal.begin(), minimal.end())};
}

// The seconds from the start of a print until the register had the whole receipt and the
// sender was done; empty, with the reason said, if the receipt did not arrive whole.
std::optional<double> printed(bench::Register &reg, bench::Clock::time_point start, bool sent,
                              const std::vector<QByteArray> &expected)
{
    const auto returned = bench::Clock::now();
    if (!sent || !reg.waitForReceipt(std::chrono::seconds(5))) {
        std::fprintf(stderr, "the print failed; the register says: %s\n",
                     qPrintable(reg.errors().join(QStringLiteral("; "))));
        return std::nullopt;
    }
    if (reg.receipt().lines != expected) {
        std::fprintf(stderr, "the receipt arrived damaged\n");
        return std::nullopt;
    }
    return bench::seconds(std::max(returned, reg.receivedAt()) - start);
}

std::optional<double> printOnce(TForm1 *form, const std::vector<QByteArray> &expected)
{
    registersim::Options paced;
    paced.baud = TCommPortDriver::BaudRate;
    bench::Register reg(paced);
    const auto start = bench::Clock::now();
    if (!form)
        return printed(reg, start, bench::bareSend(reg.devicePath(), expected), expected);
    form->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(reg.devicePath());
    form->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    return printed(reg, start, form->statusPanel(1) == printing::text::sent(), expected);
}

// A full receipt to the simulated register paced like the line: through the window's print
// button, and by bare system calls. The best of several of each, taken in turns.
std::optional<std::pair<double, double>> printSeconds(TForm1 &form, int runs)
{
    const std::vector<QByteArray> expected = bench::onWire(bench::specimenLines());
    std::vector<double> window, bare;
    for (int i = 0; i < runs; ++i) {
        const std::optional<double> w = printOnce(&form, expected);
        const std::optional<double> b = printOnce(nullptr, expected);
        if (!w || !b)
            return std::nullopt;
        window.push_back(*w);
        bare.push_back(*b);
    }
    return std::make_pair(*std::min_element(window.begin(), window.end()),
                          *std::min_element(bare.begin(), bare.end()));
}

// The full receipt in the editor, as the operator would have it.
bool holdReceipt(TForm1 &form)
{
    QStringList receipt;
    for (const QByteArray &line : bench::specimenLines())
        receipt << specimen::decodeLine(line);
    auto *memo = form.findChild<TMemo *>(QStringLiteral("Memo1"));
    memo->setSpecimenText(receipt.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (memo->specimenLineCount() == bench::Lines)
        return true;
    std::fprintf(stderr, "the editor shows the receipt in %d lines, not %d\n",
                 memo->specimenLineCount(), bench::Lines);
    return false;
}

bool printTo(TForm1 &form, const QString &port)
{
    form.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(port);
    form.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    if (form.transferLog().size() > 0 &&
        int(form.transferLog().print(0).lines.size()) == bench::Lines)
        return true;
    std::fprintf(stderr, "the print did not go out whole: %s\n", qPrintable(form.statusPanel(1)));
    return false;
}

// The milliseconds from the log's menu item to the end of its window's first paint: a zero
// timer started at the first paint event runs once the whole paint is done.
class LogPainted : public QObject
{
public:
    LogPainted() { qApp->installEventFilter(this); }
    ~LogPainted() override { qApp->removeEventFilter(this); }
    std::optional<double> ms;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && !m_seen && widget &&
            widget->window()->objectName() == QLatin1String("LogWindow")) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] { ms = m_clock.nsecsElapsed() / 1e6; });
        }
        return false;
    }

public:
    QElapsedTimer m_clock;

private:
    bool m_seen = false;
};

std::optional<double> openLogMs(TForm1 &form)
{
    LogPainted painted;
    painted.m_clock.start();
    form.findChild<QAction *>(QStringLiteral("N4"))->trigger();
    QElapsedTimer limit;
    limit.start();
    while (!painted.ms && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return painted.ms;
}

struct LogTimes
{
    double first = 1e12; // the window made and shown for the first time
    double again = 1e12; // shown again after the next print
};

// A full receipt printed through a new window each time (the register unpaced: the log holds
// the same either way), then its log opened; then once more after another print.
std::optional<LogTimes> logOpenMs(int runs)
{
    LogTimes best;
    for (int i = 0; i < runs; ++i) {
        TForm1 form;
        form.show();
        if (!QTest::qWaitForWindowExposed(&form) || !holdReceipt(form))
            return std::nullopt;
        bench::Register reg({});
        if (!printTo(form, reg.devicePath()))
            return std::nullopt;
        const std::optional<double> first = openLogMs(form);
        if (!first) {
            std::fprintf(stderr, "the log window was not painted\n");
            return std::nullopt;
        }
        form.findChild<QWidget *>(QStringLiteral("LogWindow"))->close();
        if (!printTo(form, reg.devicePath()))
            return std::nullopt;
        const std::optional<double> again = openLogMs(form);
        if (!again) {
            std::fprintf(stderr, "the log window was not painted\n");
            return std::nullopt;
        }
        best.first = std::min(best.first, *first);
        best.again = std::min(best.again, *again);
    }
    return best;
}

// Escape during line 3 of a full receipt to a register that never answers, paced like the
// line: the seconds from the key to the window's return, beyond the wire time of what was
// still to go. The worst of several.
std::optional<double> escapeExtraSeconds(TForm1 &form, int runs)
{
    double worst = 0;
    const std::vector<QByteArray> expected = bench::onWire(bench::specimenLines());
    for (int i = 0; i < runs; ++i) {
        registersim::Options silent;
        silent.baud = TCommPortDriver::BaudRate;
        silent.noReply = true;
        bench::Register reg(silent);
        qsizetype received = 0;
        bench::Clock::time_point pressed{};
        auto *memo = form.findChild<TMemo *>(QStringLiteral("Memo1"));
        // Made here: the first key event makes Qt's keyboard device, which belongs here too.
        auto escape = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        std::thread user([&] {
            if (!reg.waitForBytes(1 + 3 * (1 + bench::Columns), std::chrono::seconds(10)))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(200)); // into the wait
            received = reg.bytesReceived();
            pressed = bench::Clock::now();
            QCoreApplication::postEvent(memo, escape.release());
        });
        form.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(reg.devicePath());
        form.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        const auto returned = bench::Clock::now();
        user.join();
        if (form.statusPanel(1) != printing::text::sentWithoutWaiting() ||
            !reg.waitForReceipt(std::chrono::seconds(5)) || reg.receipt().lines != expected) {
            std::fprintf(stderr, "the print with Escape did not leave a whole receipt\n");
            return std::nullopt;
        }
        const double rest =
            double(bench::BytesOut - received) * bench::BitsPerByte / TCommPortDriver::BaudRate;
        worst = std::max(worst, bench::seconds(returned - pressed) - rest);
    }
    return worst;
}

// The print through the window beside the bare floor, the log's window after a full print,
// and Escape.
bool printFigures(TForm1 &form)
{
    if (!holdReceipt(form))
        return false;
    // One print of each first, not counted: the first open of a port costs more.
    if (!printSeconds(form, 1))
        return false;
    constexpr int printRuns = 5;
    const auto print = printSeconds(form, printRuns);
    if (!print)
        return false;
    std::printf("print of %d lines at %d bit/s: through the window %.4f s, bare system calls "
                "%.4f s, best of %d each\n",
                bench::Lines, TCommPortDriver::BaudRate, print->first, print->second, printRuns);
    std::fflush(stdout);

    constexpr int logRuns = 7;
    const std::optional<LogTimes> log = logOpenMs(logRuns);
    if (!log)
        return false;
    std::printf("log window after a print of %d lines: %.1f ms to its first paint, %.1f ms when "
                "opened again, best of %d\n",
                bench::Lines, log->first, log->again, logRuns);
    std::fflush(stdout);

    constexpr int escapeRuns = 3;
    const std::optional<double> escape = escapeExtraSeconds(form, escapeRuns);
    if (!escape)
        return false;
    std::printf("Escape at line 3 to a register that never answers: the window back %.3f s "
                "after the rest's wire time, worst of %d\n",
                *escape, escapeRuns);
    std::printf("print_ratio=%.4f log_open_ms=%.1f log_reopen_ms=%.1f escape_extra_s=%.3f\n",
                print->first / print->second, log->first, log->again, *escape);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef ZELTIS_OFFSCREEN_BY_DEFAULT
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, qstrcmp(argv[2], "form") == 0);

    // window-bench [KiB [shape...]]: the size of the worst shapes (1024 unless given), and
    // which of them to take (all unless given). window-bench --print: the print's figures only.
    const bool printOnly = argc == 2 && qstrcmp(argv[1], "--print") == 0;
    const qsizetype shapeBytes =
        (argc >= 2 && !printOnly ? QByteArray(argv[1]).toLongLong() : 1024) * 1024;
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    qtcompat::scaleByScreen();
    QApplication app(argc, argv);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    auto *memo = form.findChild<TMemo *>(QStringLiteral("Memo1"));
    if (printOnly)
        return printFigures(form) ? 0 : 1;

    int bigLines = 0, smallLines = 0;
    const QString big = shapes::receiptText(1024 * 1024);
    const QString small = shapes::receiptText(100 * 1024);
    const double t1m = countMs(memo, big, 7, &bigLines);
    const double t100k = countMs(memo, small, 15, &smallLines);
    std::printf("line count, 1 MiB:   %8.1f ms (%d lines)\n", t1m, bigLines);
    std::printf("line count, 100 KiB: %8.1f ms (%d lines)\n", t100k, smallLines);

    std::printf(
        "worst shapes, %lld KiB: load+show+count, type a key, paste 64 KiB (ms), best of 3\n",
        static_cast<long long>(shapeBytes / 1024));
    ShapeTimes worst;
    const char *worstName = "";
    for (const shapes::Shape &shape : shapes::worstShapes(shapeBytes)) {
        if (!only.isEmpty() && !only.contains(QLatin1String(shape.name)))
            continue;
        const ShapeTimes t = shapeMs(memo, shape, 3);
        std::printf("  %-10s %8.1f %8.1f %8.1f  (%d lines)\n", shape.name, t.load, t.type, t.paste,
                    t.lines);
        std::fflush(stdout);
        if (t.load > worst.load) {
            worst.load = t.load;
            worstName = shape.name;
        }
        worst.type = std::max(worst.type, t.type);
        worst.paste = std::max(worst.paste, t.paste);
    }

    const QString self = QCoreApplication::applicationFilePath();
    startupMs(self, 1); // warm the caches for both
    const auto [window, minimal] = startupMs(self, 15);
    std::printf("start to shown window: %.1f ms, bare Qt window: %.1f ms\n", window, minimal);

    std::printf("linecount_ms=%.1f growth=%.2f worst_load_ms=%.1f (%s) worst_type_ms=%.1f "
                "worst_paste_ms=%.1f startup_ratio=%.2f\n",
                t1m, t1m / t100k, worst.load, worstName, worst.type, worst.paste, window / minimal);
    std::fflush(stdout);
    return printFigures(form) ? 0 : 1;
}
