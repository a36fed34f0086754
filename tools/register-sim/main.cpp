// register-sim: stands in for the ЗЕЛТИС register at the far end of a pseudo-terminal.
#include "RegisterSim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <limits>

#include <unistd.h>

namespace {

// A signal handler gets no context of its own, so it finds the simulator here.
registersim::RegisterSim *g_sim = nullptr;

// Only sets an atomic flag, as little else is allowed in a handler. run() then returns and main()
// goes on to remove the link.
extern "C" void stopOnSignal(int)
{
    if (g_sim)
        g_sim->stop();
}

// Flushed line by line, because stdout into a pipe is buffered in blocks and a reader waiting for
// the device path would not get it.
void out(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void err(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

// An option that is not given leaves value at the caller's default and counts as success. A bad
// one is reported here, so the caller only has to exit.
bool readNumber(const QCommandLineParser &parser, const QString &name, qint64 min, qint64 max,
                qint64 &value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    // Text that is no number, or one too large for 64 bits, clears ok and stores 0, so value means
    // nothing after a false return.
    value = parser.value(name).toLongLong(&ok);
    if (!ok || value < min || value > max) {
        err(QStringLiteral("register-sim: неверное значение --%1: %2")
                .arg(name, parser.value(name)));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("register-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Имитатор ККМ ЗЕЛТИС на псевдотерминале. Первая строка вывода - путь устройства,\n"
        "который вводится в поле порта программы. Каждый принятый чек печатается в рамке\n"
        "шириной 18 символов; ошибки потока выводятся в stderr."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("link"), QStringLiteral("Создать символическую ссылку PATH на устройство."),
         QStringLiteral("PATH")},
        {QStringLiteral("no-reply"), QStringLiteral("Не отвечать на строки.")},
        {QStringLiteral("reply-delay"),
         QStringLiteral("Отвечать на каждую строку с задержкой MS мс."), QStringLiteral("MS")},
        {QStringLiteral("baud"),
         QStringLiteral("Принимать и отвечать со скоростью линии N бит/с (10 бит на байт)."),
         QStringLiteral("N")},
        {QStringLiteral("hang-up-after"),
         QStringLiteral("Закрыть свой конец линии после BYTES принятых байт."),
         QStringLiteral("BYTES")},
        {QStringLiteral("raw"), QStringLiteral("Дописывать каждый принятый байт в файл FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("count"), QStringLiteral("Завершиться после K чеков."),
         QStringLiteral("K")},
    });
    // Exits by itself after --help or an unknown option.
    parser.process(app);

    registersim::Options options;
    options.noReply = parser.isSet(QStringLiteral("no-reply"));
    // Except for the delay, these defaults lie below the ranges accepted next: --baud 0 is
    // refused, and pacing is turned off by leaving the option out.
    qint64 delay = 0, baud = 0, hangUp = -1, count = 0;
    constexpr qint64 intMax = std::numeric_limits<int>::max();
    if (!readNumber(parser, QStringLiteral("reply-delay"), 0, intMax, delay) ||
        !readNumber(parser, QStringLiteral("baud"), 1, 10'000'000, baud) ||
        !readNumber(parser, QStringLiteral("hang-up-after"), 1, std::numeric_limits<qint64>::max(),
                    hangUp) ||
        !readNumber(parser, QStringLiteral("count"), 1, intMax, count))
        return 2;
    // The upper limits given to readNumber() make these casts to int lossless.
    options.replyDelayMs = int(delay);
    options.baud = int(baud);
    options.hangUpAfter = hangUp;
    options.count = int(count);

    // Lives until main() ends, as onBytes keeps a reference to it. Without --raw it is never
    // opened and onBytes writes nothing.
    QFile raw(parser.value(QStringLiteral("raw")));
    if (parser.isSet(QStringLiteral("raw")) &&
        !raw.open(QIODevice::WriteOnly | QIODevice::Append)) {
        err(QStringLiteral("register-sim: не удалось открыть %1: %2")
                .arg(raw.fileName(), raw.errorString()));
        return 2;
    }

    registersim::RegisterSim sim(options);
    QString error;
    if (!sim.open(&error)) {
        err(QStringLiteral("register-sim: не удалось открыть псевдотерминал: %1").arg(error));
        // 1 means that the device or its link could not be set up, 2 that an option was unusable.
        return 1;
    }

    const QString link = parser.value(QStringLiteral("link"));
    if (!link.isEmpty()) {
        // Replace an old link of ours, never a real file.
        if (QFileInfo(link).isSymLink())
            QFile::remove(link);
        // QFile::link() does not overwrite, so a real file at this path ends the program here and
        // stays as it was.
        if (!QFile::link(sim.devicePath(), link)) {
            err(QStringLiteral("register-sim: не удалось создать ссылку %1").arg(link));
            return 1;
        }
    }

    // Printed once the link exists, so whoever waits for this line can open either path.
    out(sim.devicePath());

    sim.onBytes = [&raw](const QByteArray &bytes) {
        if (raw.isOpen()) {
            raw.write(bytes);
            // Hands each chunk to the system at once, so the file can be followed during the run.
            raw.flush();
        }
    };
    sim.onReceipt = [](const registersim::Receipt &receipt) {
        for (const QString &line : registersim::formatReceipt(receipt))
            out(line);
    };
    sim.onError = [](const QString &message) {
        err(QStringLiteral("Ошибка потока: %1 Жду следующий чек.").arg(message));
    };
    sim.onHangUp = [](const QString &message) {
        err(message);
    };

    // Set before the handlers are installed, so that the first signal they catch finds the
    // simulator.
    g_sim = &sim;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    // Closing the terminal window sends SIGHUP; handled like the others, it still lets the link be
    // removed.
    std::signal(SIGHUP, stopOnSignal);
    sim.run();
    // sim is destroyed when main() returns; a late signal must find null, not a dangling pointer.
    g_sim = nullptr;

    // Looked at again, since the path may have changed during the run: anything but a symbolic
    // link is left alone.
    if (!link.isEmpty() && QFileInfo(link).isSymLink())
        QFile::remove(link);
    return 0;
}
