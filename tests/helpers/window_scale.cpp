// window-scale SHOT_100.png SHOT_150.png: whether two screenshots of the window with its
// initial specimen, taken at 100 % and at 150 % (Windows' 96 and 144 dots per inch), show the
// whole window scaled by 1.5, and in each the editor's guide just after the 18th character of
// the specimen's full lines, with no character beyond it. Prints what it measured; exits 1
// when a check fails, 2 when a picture cannot be read or shows no guide.
#include <QImage>
#include <QString>

#include <cstdio>
#include <optional>

namespace {

int gray(QRgb c)
{
    return (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100;
}
bool white(QRgb c)
{
    return gray(c) >= 250;
}
bool ink(QRgb c)
{
    return gray(c) < 128;
}

struct Guide
{
    int x = 0;      // the guide's column
    int top = 0;    // its rows
    int bottom = 0; // (inclusive)
};

// The guide: the longest vertical run of one pale grey (the text colour at 40 of 255 over the
// editor's white) with white on both sides along most of it. The editor's frame and the scroll
// bar have other colours beside them.
std::optional<Guide> findGuide(const QImage &shot)
{
    std::optional<Guide> best;
    for (int x = 1; x + 1 < shot.width(); ++x) {
        int y = 0;
        while (y < shot.height()) {
            const QRgb c = shot.pixel(x, y);
            const int g = gray(c);
            if (g < 200 || g > 235 || qAbs(qRed(c) - qBlue(c)) > 3) {
                ++y;
                continue;
            }
            int end = y;
            int beside = 0;
            while (end < shot.height() && shot.pixel(x, end) == c) {
                beside += white(shot.pixel(x - 1, end)) || white(shot.pixel(x + 1, end)) ? 1 : 0;
                ++end;
            }
            const int length = end - y;
            if (length >= shot.height() / 3 && beside * 10 >= length * 8 &&
                (!best || length > best->bottom - best->top + 1))
                best = Guide{x, y, end - 1};
            y = end;
        }
    }
    return best;
}

struct Measure
{
    Guide guide;
    int firstInk = -1; // leftmost ink left of the guide, along the guide's rows
    int lastInk = -1;  // rightmost ink left of the guide
    int beyond = 0;    // ink right of the guide, before the editor's edge
    double advance = 0;
};

// A column of the editor's frame or scroll bar: not white along nearly all the guide's rows.
// A column of text is white between the lines, and below the last.
bool edgeColumn(const QImage &shot, int x, const Guide &guide)
{
    int dark = 0;
    for (int y = guide.top; y <= guide.bottom; ++y)
        dark += white(shot.pixel(x, y)) ? 0 : 1;
    return dark * 10 >= (guide.bottom - guide.top + 1) * 9;
}

std::optional<Measure> measure(const QImage &shot)
{
    const std::optional<Guide> guide = findGuide(shot);
    if (!guide)
        return std::nullopt;
    Measure m;
    m.guide = *guide;
    int left = guide->x - 1;
    while (left > 0 && !edgeColumn(shot, left, *guide))
        --left;
    int right = guide->x + 1;
    while (right < shot.width() && !edgeColumn(shot, right, *guide))
        ++right;
    for (int y = guide->top; y <= guide->bottom; ++y) {
        for (int x = left + 1; x < guide->x; ++x) {
            if (ink(shot.pixel(x, y))) {
                m.firstInk = m.firstInk < 0 ? x : qMin(m.firstInk, x);
                m.lastInk = qMax(m.lastInk, x);
            }
        }
        for (int x = guide->x + 1; x < right; ++x)
            m.beyond += ink(shot.pixel(x, y)) ? 1 : 0;
    }
    if (m.firstInk < 0)
        return std::nullopt;
    m.advance = double(guide->x - m.firstInk) / 18;
    return m;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: window-scale SHOT_100.png SHOT_150.png\n");
        return 2;
    }
    QImage shots[2];
    std::optional<Measure> measures[2];
    const char *names[2] = {"100 %", "150 %"};
    for (int i = 0; i < 2; ++i) {
        shots[i] =
            QImage(QString::fromLocal8Bit(argv[1 + i])).convertToFormat(QImage::Format_RGB32);
        if (shots[i].isNull()) {
            std::fprintf(stderr, "window-scale: cannot read %s\n", argv[1 + i]);
            return 2;
        }
        measures[i] = measure(shots[i]);
        if (!measures[i]) {
            std::fprintf(stderr, "window-scale: no guide and specimen found at %s (%s)\n", names[i],
                         argv[1 + i]);
            return 2;
        }
        const Measure &m = *measures[i];
        std::printf("%s: window %d x %d, guide at x = %d (rows %d..%d), specimen from x = %d to "
                    "%d, a character %.2f px, %d dark pixels beyond the guide\n",
                    names[i], shots[i].width(), shots[i].height(), m.guide.x, m.guide.top,
                    m.guide.bottom, m.firstInk, m.lastInk, m.advance, m.beyond);
    }

    int failed = 0;
    const auto check = [&failed](bool ok, const QString &what) {
        std::printf("%s: %s\n", ok ? "PASS   " : "FAIL!  ", qPrintable(what));
        failed += ok ? 0 : 1;
    };
    const double width = double(shots[1].width()) / shots[0].width();
    const double height = double(shots[1].height()) / shots[0].height();
    check(width > 1.45 && width < 1.55 && height > 1.4 && height < 1.55,
          QStringLiteral("the window at 150 %: %1 x %2 its size at 100 %")
              .arg(width, 0, 'f', 3)
              .arg(height, 0, 'f', 3));
    const double advance = measures[1]->advance / measures[0]->advance;
    check(advance > 1.4 && advance < 1.6,
          QStringLiteral("the editor's characters at 150 %: %1 x their width at 100 %")
              .arg(advance, 0, 'f', 3));
    for (int i = 0; i < 2; ++i) {
        const Measure &m = *measures[i];
        // The 18th character ends in the last column before the guide.
        check(m.lastInk < m.guide.x && m.lastInk > m.guide.x - m.advance,
              QStringLiteral("%1: the guide right after the 18th character (%2 px after it)")
                  .arg(QString::fromLatin1(names[i]))
                  .arg(m.guide.x - m.lastInk));
        check(
            m.beyond == 0,
            QStringLiteral("%1: no character beyond the guide").arg(QString::fromLatin1(names[i])));
    }
    return failed == 0 ? 0 : 1;
}
