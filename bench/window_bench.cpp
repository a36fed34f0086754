// window-bench: how long the window takes to count a large specimen's lines, whether that
// count grows linearly, how long the worst shapes of text take to load, show, count, type
// into and paste, and how long the window takes to appear beside a bare Qt window.
#include "SpecimenEditor.h"
#include "SpecimenText.h"
#include "Startup.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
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

// The shapes of file that cost the editor most: what a power cut leaves (NUL bytes), one
// character held down, digits (no break between them either), noise, one line of words with
// no line break, words just too long for a line, and ordinary receipts.
struct Shape
{
    const char *name;
    QByteArray file;
};

std::vector<Shape> worstShapes(qsizetype bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    QRandomGenerator noise(1251);
    for (char &b : random)
        b = char(noise.bounded(256));
    QByteArray digits;
    while (digits.size() < bytes)
        digits += "1234567890";
    QByteArray words = specimen::toFileBytes(specimenText(bytes)).replace("\r\n", " ");
    QByteArray longWords;
    while (longWords.size() < bytes)
        longWords += QByteArray(300, 'W') + ' ';
    return {{"nul", QByteArray(bytes, '\0')},
            {"run", QByteArray(bytes, '\xC6')}, // Ж
            {"digits", digits.left(bytes)},
            {"random", random},
            {"words", words.left(bytes)},
            {"long-words", longWords.left(bytes)},
            {"receipts", specimen::toFileBytes(specimenText(bytes)).left(bytes)}};
}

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

ShapeTimes shapeMs(TMemo *memo, const Shape &shape, int runs)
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

    // window-bench [KiB [shape...]]: the size of the worst shapes (1024 unless given), and
    // which of them to take (all unless given)
    const qsizetype shapeBytes = (argc >= 2 ? QByteArray(argv[1]).toLongLong() : 1024) * 1024;
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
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

    std::printf(
        "worst shapes, %lld KiB: load+show+count, type a key, paste 64 KiB (ms), best of 3\n",
        static_cast<long long>(shapeBytes / 1024));
    ShapeTimes worst;
    const char *worstName = "";
    for (const Shape &shape : worstShapes(shapeBytes)) {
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
    return 0;
}
