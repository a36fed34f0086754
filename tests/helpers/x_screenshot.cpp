// x-screenshot FILE.png [WINDOW_ID]: saves what the X server shows, the whole screen or one
// window, for tests whose window belongs to another program (the Windows program under Wine).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: x-screenshot FILE.png [WINDOW_ID]\n");
        return 2;
    }
    const WId window = argc > 2 ? WId(QByteArray(argv[2]).toULongLong(nullptr, 0)) : 0;
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "x-screenshot: could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
