// window-bench: how long the window takes to count a large specimen's lines, whether that
// count grows linearly, and how long the window takes to appear beside a bare Qt window.
#include "SpecimenEditor.h"
#include "Startup.h"
#include "Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Text that looks like many receipts: words of Cyrillic capitals, digits and spaces in lines
// of up to 20 characters, and one line in ten of 30 to 60 characters that the editor wraps.
QString specimenText(qsizetype bytes)
{
    static const QStringList words = {"ИТОГ",         "=1.11",   "КАССИР",   "ООО",
                                      "\"ОБРАЗЕЦ\"",  "12:00",   "ПРОДУКТЫ", "ИНН",
                                      "123456789000", "СПАСИБО", "#0004"};
    QRandomGenerator random(1251);
    QString text;
    text.reserve(bytes);
    while (text.size() < bytes) {
        const int length = random.bounded(10) == 0 ? 30 + random.bounded(31) : random.bounded(21);
        QString line;
        while (line.size() < length)
            line += words[random.bounded(words.size())] + QLatin1Char(' ');
        text += line.left(length) + QLatin1Char('\n');
    }
    text.truncate(bytes);
    return text;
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

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, qstrcmp(argv[2], "form") == 0);

    QApplication app(argc, argv);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    auto *memo = form.findChild<TMemo *>(QStringLiteral("Memo1"));

    int bigLines = 0, smallLines = 0;
    const QString big = specimenText(1024 * 1024);
    const QString small = specimenText(100 * 1024);
    const double t1m = countMs(memo, big, 7, &bigLines);
    const double t100k = countMs(memo, small, 15, &smallLines);
    std::printf("line count, 1 MiB:   %8.1f ms (%d lines)\n", t1m, bigLines);
    std::printf("line count, 100 KiB: %8.1f ms (%d lines)\n", t100k, smallLines);

    const QString self = QCoreApplication::applicationFilePath();
    startupMs(self, 1); // warm the caches for both
    const auto [window, minimal] = startupMs(self, 15);
    std::printf("start to shown window: %.1f ms, bare Qt window: %.1f ms\n", window, minimal);

    std::printf("linecount_ms=%.1f growth=%.2f startup_ratio=%.2f\n", t1m, t1m / t100k,
                window / minimal);
    return 0;
}
