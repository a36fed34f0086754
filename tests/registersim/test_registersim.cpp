// The simulated register: its protocol core fed directly, and the register-sim program driven
// through a real pseudo-terminal by the program's own serial layer.
#include "CommPortDriver.h"
#include "Cp1251.h"
#include "Kodirowka.h"
#include "PrintCommand.h"
#include "Recording.h"
#include "RegisterProtocol.h"
#include "RegisterSim.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <vector>

using registersim::Receipt;
using registersim::RegisterProtocol;
using Step = RegisterProtocol::Step;
using printing::PrintOutcome;

namespace printing {

// Lets QCOMPARE name the outcomes in its failure messages.
char *toString(PrintOutcome outcome)
{
    // There is no default case, so a compiler that checks enum switches can point out an outcome
    // without a name. A value outside the enum falls through to "?".
    switch (outcome) {
    case PrintOutcome::PortNotOpen:
        // Qt Test frees the returned text with delete[], so each name has to be a heap copy from
        // qstrdup and not the literal itself.
        return qstrdup("PortNotOpen");
    case PrintOutcome::TooManyLines:
        return qstrdup("TooManyLines");
    case PrintOutcome::Printed:
        return qstrdup("Printed");
    case PrintOutcome::PrintedWithoutReply:
        return qstrdup("PrintedWithoutReply");
    case PrintOutcome::PrintedWithoutWaiting:
        return qstrdup("PrintedWithoutWaiting");
    case PrintOutcome::TransferFailed:
        return qstrdup("TransferFailed");
    }
    return qstrdup("?");
}

} // namespace printing

namespace {

// A receipt in the register's format; the lines are already in the register's character set.
QByteArray wire(const QByteArrayList &lines)
{
    // Layout: the number of lines in one byte, then each line as a length byte and its content,
    // then the end mark. One line "A" becomes 01 01 41 FF, and an empty line is just its 00
    // length. The sizes are narrowed to one byte unchecked, so callers keep within 255.
    QByteArray bytes(1, char(lines.size()));
    for (const QByteArray &line : lines)
        bytes += char(line.size()) + line;
    return bytes + char(printing::EndMark);
}

// Gives the space-separated form that play() splits, so the bytes from wire() can serve as a
// script.
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// What the protocol made of a script: one character a step ('.' More, 'L' LineDone,
// 'R' ReceiptDone, 'M' Malformed), and the receipts and errors as they came.
struct Played
{
    // A byte adds one character and "|" adds two, so the trace shows at which token the protocol
    // changed its mind.
    QString trace;
    std::vector<Receipt> receipts;
    QStringList errors;
};

// Must stay in step with the letters in the expected traces of protocol_data().
char stepChar(Step step)
{
    switch (step) {
    case Step::More:
        return '.';
    case Step::LineDone:
        return 'L';
    case Step::ReceiptDone:
        return 'R';
    case Step::Malformed:
        return 'M';
    }
    return '?';
}

// A script is hex bytes separated by spaces; "|" is the sender going quiet, which the trace
// shows as '|' followed by what streamStopped() gave.
Played play(RegisterProtocol &protocol, const QString &script)
{
    // The caller owns the protocol and its state carries on from token to token, which lets one
    // script hold an error, a quiet and a good receipt.
    Played played;
    for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Step step = Step::More;
        if (token == QLatin1String("|")) {
            played.trace += QLatin1Char('|');
            step = protocol.streamStopped();
        } else {
            bool ok = false;
            // Tokens are read in base 16 without a prefix: "13" is the byte 19.
            const uint value = token.toUInt(&ok, 16);
            // A mistyped script ends the whole test program, since the trace it gave would mean
            // nothing.
            if (!ok || value > 0xFF)
                qFatal("bad byte in script: %s", qUtf8Printable(token));
            step = protocol.feed(std::uint8_t(value));
        }
        played.trace += QLatin1Char(stepChar(step));
        // The receipt is copied at the very step that completes it, because the next byte may
        // already begin another one.
        if (step == Step::ReceiptDone)
            played.receipts.push_back(protocol.receipt());
        // The text is fetched only on the Malformed step itself. Bytes discarded afterwards give
        // More, so one fault is expected to leave one entry here.
        if (step == Step::Malformed)
            played.errors << protocol.error();
    }
    return played;
}

// The register's character set for a text: Windows-1251, with А..Я as 0x00..0x1F.
QByteArray toWire(const QString &text)
{
    // The order matters: the text first becomes Windows-1251, and only then is each byte mapped to
    // the register's code. "Я" goes from 0xDF to 0x1F, while "я" stays 0xFF, the same value as the
    // end mark.
    QByteArray bytes = cp1251::encode(text);
    for (char &c : bytes)
        c = char(printing::kodirowka(std::uint8_t(c)));
    return bytes;
}

// Sends one receipt through the same printReceipt() the program uses. The driver, the lines and
// the reporter are new on each call, so a test can print several times without state passing
// between calls.
PrintOutcome print(const QString &portName, const QStringList &lines)
{
    TCommPortDriver port;
    ListLines specimen = ListLines::fromText(lines);
    RecordingReporter reporter;
    return printing::printReceipt(port, portName, specimen, reporter);
}

// Eighteen dashes, one for each character of the widest line, so the corners stand above the side
// bars of the padded rows.
QString frameTop()
{
    return QStringLiteral("┌──────────────────┐");
}

// Same width as frameTop(); the two have to be changed together.
QString frameBottom()
{
    return QStringLiteral("└──────────────────┘");
}

// register-sim as a child process; its output is gathered as it comes.
class SimProcess
{
public:
    // Returns without waiting for the child to be ready. A test calls devicePath() before it uses
    // the port, or waitForExit() when the program is expected to end by itself.
    explicit SimProcess(const QStringList &arguments = {})
    {
        m_process.start(QStringLiteral(REGISTER_SIM), arguments);
    }
    // Also runs when a failed check returns from the test early, so no child is left behind. The
    // polite request comes first, to give the program a chance to clean up, and the forced kill
    // only after five seconds.
    ~SimProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // The first line of the output; empty when the program ended or stalled before it.
    QString devicePath()
    {
        // Waits for the newline and not for the first bytes, so half a path is never returned.
        if (!waitForOutput(QStringLiteral("\n")))
            return {};
        // value(0) gives an empty string, not an access out of range, when there are no lines.
        return outLines().value(0);
    }
    // Searches everything written since the start, not just what is new. To wait for a second
    // receipt, a test needs a text that the first one did not contain.
    bool waitForOutput(const QString &text, int timeoutMs = 5000)
    {
        return waitFor(QProcess::StandardOutput, text, timeoutMs);
    }
    bool waitForErrorOutput(const QString &text, int timeoutMs = 5000)
    {
        return waitFor(QProcess::StandardError, text, timeoutMs);
    }
    bool waitForExit(int timeoutMs = 5000)
    {
        // waitForFinished() returns false for a process that has already ended, so the result is
        // taken from the state below instead.
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(timeoutMs);
        // Picks up what the child wrote just before it ended, so that out() and err() are complete
        // afterwards.
        gather();
        return m_process.state() == QProcess::NotRunning;
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Asks the program to stop as a user would, with SIGTERM.
    bool stop()
    {
        m_process.terminate();
        return waitForExit();
    }

    QString out()
    {
        gather();
        // The whole buffer is decoded anew each time. A Cyrillic letter or frame character takes
        // several bytes and may be split between two reads; decoding piece by piece would spoil
        // it.
        return QString::fromUtf8(m_out);
    }
    QString err()
    {
        gather();
        return QString::fromUtf8(m_err);
    }
    QStringList outLines()
    {
        QStringList lines = out().split(QLatin1Char('\n'));
        // Output that ends in a newline splits into one empty piece too many: "a\nb\n" gives "a",
        // "b" and "". Empty output ends up as an empty list. Empty lines in the middle stay.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // Means something only after the child has ended normally, so the tests check exitStatus()
    // first.
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

private:
    // Reading empties the buffers of QProcess, so the bytes are appended to the members. Both
    // channels are always drained, whichever one a test is waiting for.
    void gather()
    {
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
    }
    bool waitFor(QProcess::ProcessChannel channel, const QString &text, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        // waitForReadyRead() reports data on the current read channel only. Without this, waiting
        // for error text would not wake when that text came.
        m_process.setReadChannel(channel);
        for (;;) {
            // Gathering and searching come before the check for the end, so text from a child that
            // has already stopped is still found.
            gather();
            const QByteArray &seen = channel == QProcess::StandardOutput ? m_out : m_err;
            if (QString::fromUtf8(seen).contains(text))
                return true;
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            // Passes only the time that is left, so output arriving in small pieces cannot stretch
            // the total wait beyond timeoutMs.
            m_process.waitForReadyRead(int(deadline.remainingTime()));
        }
    }

    QProcess m_process;
    // Raw bytes of everything seen so far; nothing is removed from either buffer while the object
    // lives.
    QByteArray m_out;
    QByteArray m_err;
};

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and "_data". Those up to
// formatReceipt() call the code within this process; those from firstLineIsTheDevice() on start a
// register-sim of their own, so they do not depend on each other.
class TestRegisterSim : public QObject
{
    Q_OBJECT

private slots:
    void protocol_data();
    void protocol();
    void decodeLine_data();
    void decodeLine();
    void formatReceipt_data();
    void formatReceipt();

    void firstLineIsTheDevice();
    void link_data();
    void link();
    void linkNeverReplacesAFile();
    void printsReceiptInFrame();
    void rawHoldsTheBytesSent();
    void count_data();
    void count();
    void malformedStreamThenGoodReceipt_data();
    void malformedStreamThenGoodReceipt();
    void outcome_data();
    void outcome();
    void hangUp_data();
    void hangUp();
    void helpListsEveryOption_data();
    void helpListsEveryOption();
    void badOptionValue_data();
    void badOptionValue();
};

void TestRegisterSim::protocol_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QByteArrayList>("lines"); // of the last receipt that came
    QTest::addColumn<qsizetype>("bytes");      // of the last receipt; -1: none may come
    QTest::addColumn<QStringList>("mentions"); // in the last error; empty: no error may come

    // The lengths are 5, 0 and 18, the last being the longest allowed. Its second byte is 0xFF,
    // which must count as text because the protocol is still inside a line.
    const QByteArrayList good = {QByteArray("\x08\x12\x0E\x03\x0E", 5), QByteArray(),
                                 QByteArray("\x1F\xFF") + QByteArray(16, 'x')};
    // The 28 bytes are 1 for the count, 1 + 5, 1 + 0 and 1 + 18 for the lines, and 1 for the end
    // mark. In the trace the last byte of a line gives L, and an empty line gives it on its length
    // byte.
    QTest::newRow("lines of 5, 0 and 18 bytes, 0xFF inside a line")
        << hex(wire(good)) << "." + QString(".....L") + "L" + QString(18, '.') + "LR" << good
        << qsizetype(28) << QStringList();
    QTest::newRow("empty receipt") << "00 ff"
                                   << ".R" << QByteArrayList() << qsizetype(2) << QStringList();
    // The largest count accepted: 1 + 254 + 1 = 256 bytes. One line more would make the count 255,
    // which is refused below.
    const QByteArrayList empties(printing::MaxLines, QByteArray());
    QTest::newRow("254 lines") << hex(wire(empties)) << "." + QString(254, 'L') + "R" << empties
                               << qsizetype(256) << QStringList();
    // 4 bytes and not 6: the size covers the second receipt alone.
    QTest::newRow("two receipts back to back: the count starts again")
        << "00 ff 01 01 41 ff"
        << ".R..LR" << QByteArrayList{"A"} << qsizetype(4) << QStringList();

    // 0x13 is 19. The error comes on the length byte itself, before any content, and the five
    // bytes after it are dropped, although the last two, 00 ff, would make a whole empty receipt.
    QTest::newRow("length 19: the rest is ignored")
        << "02 13 41 00 ff 00 ff"
        << ".M....." << QByteArrayList() << qsizetype(-1) << QStringList{"19", "18"};
    // The message must also say which line was wrong: the second of two.
    QTest::newRow("length 19 in the second line")
        << "02 00 13"
        << ".LM" << QByteArrayList() << qsizetype(-1) << QStringList{"2 из 2", "19", "18"};
    QTest::newRow("count 255") << "ff 00 ff"
                               << "M.." << QByteArrayList() << qsizetype(-1)
                               << QStringList{"255", "254"};
    // The line of one byte is complete after the first 41, so the second 41 stands where the end
    // mark belongs, and the message quotes it.
    QTest::newRow("no end mark after the last line")
        << "01 01 41 41"
        << "..LM" << QByteArrayList() << qsizetype(-1) << QStringList{"0xFF", "0x41"};
    QTest::newRow("no end mark after an empty receipt")
        << "00 00"
        << ".M" << QByteArrayList() << qsizetype(-1) << QStringList{"0x00"};

    QTest::newRow("stops in the middle of a line")
        << "03 00 05 41 42 |"
        << ".L...|M" << QByteArrayList() << qsizetype(-1) << QStringList{"2 из 3", "2 из 5"};
    // With no line begun, the message names the one that was due next.
    QTest::newRow("stops between lines")
        << "03 01 41 |"
        << "..L|M" << QByteArrayList() << qsizetype(-1) << QStringList{"2 из 3"};
    QTest::newRow("stops after the count")
        << "02 |"
        << ".|M" << QByteArrayList() << qsizetype(-1) << QStringList{"1 из 2"};
    // All lines are in, so what the message names as lacking is the end mark.
    QTest::newRow("stops before the end mark")
        << "01 00 |"
        << ".L|M" << QByteArrayList() << qsizetype(-1) << QStringList{"0xFF"};
    QTest::newRow("quiet while idle is no error")
        << "| 00 ff | |"
        << "|..R|.|." << QByteArrayList() << qsizetype(2) << QStringList();

    // As the simulator does after an error: the quiet ends the discarding, then a receipt.
    QTest::newRow("after length 19 and quiet, the next receipt")
        << "01 13 41 | 01 01 42 ff"
        << ".M.|...LR" << QByteArrayList{"B"} << qsizetype(4) << QStringList{"19"};
    QTest::newRow("after count 255 and quiet, the next receipt")
        << "ff 00 | 01 00 ff"
        << "M.|..LR" << QByteArrayList{""} << qsizetype(3) << QStringList{"255"};
    // The first quiet reports the broken-off line and leaves the protocol idle, so the second
    // quiet gives a plain '.' and no second error.
    QTest::newRow("after a broken-off line and quiet, the next receipt")
        << "02 03 41 | | 01 02 43 44 ff"
        << "...|M|....LR" << QByteArrayList{"CD"} << qsizetype(5) << QStringList{"1 из 2"};
    QTest::newRow("after a missing end mark and quiet, the next receipt")
        << "00 41 | 00 ff"
        << ".M|..R" << QByteArrayList() << qsizetype(2) << QStringList{"0x41"};
}

void TestRegisterSim::protocol()
{
    QFETCH(QString, script);
    QFETCH(QString, trace);
    QFETCH(QByteArrayList, lines);
    QFETCH(qsizetype, bytes);
    QFETCH(QStringList, mentions);

    RegisterProtocol protocol;
    const Played played = play(protocol, script);
    // Compared first: a wrong trace shows the exact step that went astray, which the checks below
    // could not tell.
    QCOMPARE(played.trace, trace);

    if (bytes < 0) {
        QVERIFY(played.receipts.empty());
    } else {
        QVERIFY(!played.receipts.empty());
        const Receipt &receipt = played.receipts.back();
        // The lines are copied into a QByteArrayList so that both sides of QCOMPARE have the same
        // type.
        QCOMPARE(QByteArrayList(receipt.lines.begin(), receipt.lines.end()), lines);
        QCOMPARE(receipt.bytes, bytes);
    }

    if (mentions.isEmpty()) {
        QVERIFY2(played.errors.isEmpty(), qUtf8Printable(played.errors.join(QLatin1Char('\n'))));
    } else {
        // Exactly one error for each faulty script: discarding the rest of a bad stream must not
        // raise more.
        QCOMPARE(played.errors.size(), 1);
        for (const QString &mention : mentions)
            QVERIFY2(
                played.errors.first().contains(mention),
                qUtf8Printable(
                    QStringLiteral("\"%1\" lacks \"%2\"").arg(played.errors.first(), mention)));
    }
}

void TestRegisterSim::decodeLine_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("shown");

    QByteArray capitals;
    // The bytes are appended one at a time because the first is 0x00, which would end a string
    // literal read without a length.
    for (int b = 0x00; b <= 0x1F; ++b)
        capitals += char(b);
    QTest::newRow("0x00..0x1F are А..Я")
        << capitals << QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    QTest::newRow("ASCII") << QByteArray("Total: 12.50 ~!") << QStringLiteral("Total: 12.50 ~!");
    QByteArray lower;
    // The counter is an int; in an unsigned 8-bit type it could never pass 0xFF and the loop would
    // not end.
    for (int b = 0xE0; b <= 0xFF; ++b)
        lower += char(b);
    QTest::newRow("0xE0..0xFF are а..я")
        << lower << QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюя");
    // 0xC0 is "А" in plain Windows-1251, as 0x00 is in the register's set. Both codes must show
    // the same letter.
    QTest::newRow("capitals that came untranslated")
        << QByteArray("\xC0\xC1\xDF") << QStringLiteral("АБЯ");
    QTest::newRow("other Windows-1251")
        << QByteArray("\xA8\xB8\xB9\x80\x88\xAB\xBB") << QStringLiteral("Ёё№Ђ€«»");
    QTest::newRow("mixed") << QByteArray("\x08\x12\x0E\x03\x0E: 5 \xF0\xF3\xE1.")
                           << QStringLiteral("ИТОГО: 5 руб.");
    // Each byte without a visible character still becomes one character, so the line keeps its
    // width in the frame.
    QTest::newRow("DEL and the undefined 0x98 as dots")
        << QByteArray("a\x7F\x98z") << QStringLiteral("a··z");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestRegisterSim::decodeLine()
{
    QFETCH(QByteArray, wire);
    QFETCH(QString, shown);
    QCOMPARE(registersim::decodeLine(wire), shown);
}

void TestRegisterSim::formatReceipt_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<QStringList>("shown");

    // Short lines are padded with spaces to 18, and the empty one is a row of 18 spaces. The 28
    // bytes are 1 + (1 + 5) + 1 + (1 + 18) + 1.
    QTest::newRow("three lines") << QStringList{"ИТОГО", "", "Спасибо за покупку"} << qsizetype(28)
                                 << QStringList{frameTop(),
                                                "│ИТОГО             │",
                                                "│                  │",
                                                "│Спасибо за покупку│",
                                                frameBottom(),
                                                "Чек: строк 3, байт 28"};
    QTest::newRow("no lines") << QStringList() << qsizetype(2)
                              << QStringList{frameTop(), frameBottom(), "Чек: строк 0, байт 2"};
    // The DEL takes one place as a dot, so 16 spaces follow the two characters and the right bar
    // stays in line.
    QTest::newRow("a DEL keeps the frame")
        << QStringList{"a\x7f"} << qsizetype(5)
        << QStringList{frameTop(), "│a·                │", frameBottom(), "Чек: строк 1, байт 5"};
}

void TestRegisterSim::formatReceipt()
{
    QFETCH(QStringList, lines);
    QFETCH(qsizetype, bytes);
    QFETCH(QStringList, shown);

    Receipt receipt;
    for (const QString &line : lines)
        receipt.lines.push_back(toWire(line));
    // Set by hand because no protocol has counted these bytes; the summary line must show this
    // number.
    receipt.bytes = bytes;
    QCOMPARE(registersim::formatReceipt(receipt), shown);
}

void TestRegisterSim::firstLineIsTheDevice()
{
    SimProcess sim;
    const QString path = sim.devicePath();
    QVERIFY2(!path.isEmpty(), qUtf8Printable(sim.err()));
    QVERIFY2(QFileInfo::exists(path), qUtf8Printable(path));
    // Existing as a path is not enough: the program's own driver must be able to open it as a
    // port.
    TCommPortDriver port;
    port.setPortName(path);
    QVERIFY2(port.open(), qUtf8Printable(port.lastOpenError()));
}

void TestRegisterSim::link_data()
{
    QTest::addColumn<bool>("oldLink"); // a link left behind by an earlier run

    QTest::newRow("new link") << false;
    QTest::newRow("replaces an old link") << true;
}

void TestRegisterSim::link()
{
    QFETCH(bool, oldLink);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("ttyZELTIS"));
    // The target "gone" is never created, so the old link points nowhere, and a plain check for
    // existence would miss it.
    if (oldLink)
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), link));

    SimProcess sim({QStringLiteral("--link"), link});
    const QString path = sim.devicePath();
    QVERIFY2(!path.isEmpty(), qUtf8Printable(sim.err()));
    const QFileInfo info(link);
    QVERIFY(info.isSymLink());
    // The link must lead to the very device announced on the first line of output.
    QCOMPARE(info.symLinkTarget(), path);

    // The link is as good a port name as the device itself.
    QCOMPARE(print(link, {QStringLiteral("ЧЕРЕЗ ССЫЛКУ")}), PrintOutcome::Printed);
    QVERIFY2(sim.waitForOutput(QStringLiteral("│ЧЕРЕЗ ССЫЛКУ      │")), qUtf8Printable(sim.out()));

    // The normal exit checked below shows that the program handles SIGTERM itself; a process
    // killed by the signal would be reported as crashed.
    QVERIFY(sim.stop());
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    // Uses a new QFileInfo, since the one above may hold cached answers from before the program
    // ended.
    QVERIFY2(!QFileInfo(link).isSymLink(), "the link outlived the program");
}

void TestRegisterSim::linkNeverReplacesAFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ttyZELTIS"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    // An ordinary file stands where the link should go. The program must give up before it
    // announces a device, which is why its output has to be empty.
    SimProcess sim({QStringLiteral("--link"), path});
    QVERIFY(sim.waitForExit());
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QVERIFY(sim.exitCode() != 0);
    QVERIFY(sim.out().isEmpty());
    QVERIFY(!sim.err().isEmpty());
    // Refusing is not enough; the content must have survived as well.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestRegisterSim::printsReceiptInFrame()
{
    SimProcess sim;
    const QString path = sim.devicePath();
    QVERIFY2(!path.isEmpty(), qUtf8Printable(sim.err()));

    // The last text has more than 18 characters; only "Спасибо за покупку" reaches the register.
    // The empty line must be kept as a row of its own.
    const QStringList lines = {QStringLiteral("ИТОГО: 123,45"), QStringLiteral("Яя №5 Ёё"),
                               QString(), QStringLiteral("Спасибо за покупку, приходите")};
    QCOMPARE(print(path, lines), PrintOutcome::Printed);
    // The child's output comes through a pipe and may lag behind the answer on the port, so the
    // summary line is awaited before the lines are compared.
    QVERIFY2(sim.waitForOutput(QStringLiteral("Чек:")), qUtf8Printable(sim.out()));
    // 1 + (1 + 13) + (1 + 8) + 1 + (1 + 18) + 1
    QCOMPARE(sim.outLines(),
             QStringList({path, frameTop(), "│ИТОГО: 123,45     │", "│Яя №5 Ёё          │",
                          "│                  │", "│Спасибо за покупку│", frameBottom(),
                          "Чек: строк 4, байт 45"}));
    QVERIFY2(sim.err().isEmpty(), qUtf8Printable(sim.err()));
}

void TestRegisterSim::rawHoldsTheBytesSent()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString rawPath = dir.filePath(QStringLiteral("wire.bin"));
    QFile raw(rawPath);
    QVERIFY(raw.open(QIODevice::WriteOnly));
    raw.write("earlier|"); // the file is added to, not replaced
    raw.close();

    SimProcess sim({QStringLiteral("--raw"), rawPath});
    const QString path = sim.devicePath();
    QVERIFY2(!path.isEmpty(), qUtf8Printable(sim.err()));
    QCOMPARE(
        print(path, {QStringLiteral("АБ"), QStringLiteral("z"), QString(), QStringLiteral("Яя")}),
        PrintOutcome::Printed);
    // A receipt without lines is still sent, as the two bytes 00 FF.
    QCOMPARE(print(path, {}), PrintOutcome::Printed);
    // Only the second receipt has no lines, so this waits until both have been handled before the
    // file is read.
    QVERIFY2(sim.waitForOutput(QStringLiteral("строк 0")), qUtf8Printable(sim.out()));

    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The length 21 is given because the text contains zero bytes: 8 for "earlier|", 11 for the
    // first receipt and 2 for the second. Both sides are turned into hex so that a failure can be
    // read.
    QCOMPARE(raw.readAll().toHex(' '), QByteArray("earlier|"
                                                  "\x04\x02\x00\x01\x01z\x00\x02\x1F\xFF\xFF"
                                                  "\x00\xFF",
                                                  21)
                                           .toHex(' '));
}

void TestRegisterSim::count_data()
{
    QTest::addColumn<int>("count");

    QTest::newRow("--count 1") << 1;
    QTest::newRow("--count 3") << 3;
}

void TestRegisterSim::count()
{
    QFETCH(int, count);
    SimProcess sim({QStringLiteral("--count"), QString::number(count)});
    const QString path = sim.devicePath();
    QVERIFY2(!path.isEmpty(), qUtf8Printable(sim.err()));

    for (int i = 1; i <= count; ++i) {
        // An exit after too few receipts is reported here with its number, before print() fails
        // for a less obvious reason.
        QVERIFY2(sim.running(), qUtf8Printable(QStringLiteral("ended before receipt %1").arg(i)));
        QCOMPARE(print(path, {QStringLiteral("ЧЕК %1").arg(i)}), PrintOutcome::Printed);
        // The receipt's number is part of the text, so output from an earlier round cannot satisfy
        // the wait.
        QVERIFY2(sim.waitForOutput(QStringLiteral("│ЧЕК %1 ").arg(i)), qUtf8Printable(sim.out()));
    }
    QVERIFY2(sim.waitForExit(), "still running after the last receipt");
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    // "ЧЕК 1" has 5 characters, which makes 1 + 1 + 5 + 1 = 8 bytes. The summary must appear
    // exactly once for each receipt.
    QCOMPARE(sim.out().count(QStringLiteral("Чек: строк 1, байт 8")), count);
}

void TestRegisterSim::malformedStreamThenGoodReceipt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mention");
    QTest::addColumn<bool>("needsQuiet"); // the register ignores the line until it is quiet

    QTest::newRow("length 19") << QByteArray("\x01\x13") << QStringLiteral("19") << true;
    QTest::newRow("count 255") << QByteArray("\xFF") << QStringLiteral("255") << true;
    // The quiet has passed already when the register tells of this one.
    QTest::newRow("broken off in a line")
        << QByteArray("\x02\x03\x41") << QStringLiteral("1 из 2") << false;
}

void TestRegisterSim::malformedStreamThenGoodReceipt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mention);
    QFETCH(bool, needsQuiet);

    SimProcess sim;
    const QString path = sim.devicePath();
    QVERIFY2(!path.isEmpty(), qUtf8Printable(sim.err()));
    {
        // The inner block destroys this driver before print() opens the same device with its own.
        TCommPortDriver port;
        port.setPortName(path);
        QVERIFY2(port.open(), qUtf8Printable(port.lastOpenError()));
        // Sent byte by byte with the bare driver, since printReceipt() builds its own receipt and
        // could not produce these streams.
        for (const char c : bytes)
            QVERIFY(port.sendByte(std::uint8_t(c)));
    }
    QVERIFY2(sim.waitForErrorOutput(mention), qUtf8Printable(sim.err()));
    if (needsQuiet) {
        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(
            registersim::RegisterSim::StreamGap);
        // Half a second more than the gap the register needs. Were the next receipt to start
        // sooner, it would be discarded with the rest of the bad stream.
        QThread::msleep(quiet.count() + 500);
    }

    QCOMPARE(print(path, {QStringLiteral("СНОВА")}), PrintOutcome::Printed);
    QVERIFY2(sim.waitForOutput(QStringLiteral("Чек:")), qUtf8Printable(sim.out()));
    QCOMPARE(sim.outLines(), QStringList({path, frameTop(), "│СНОВА             │", frameBottom(),
                                          "Чек: строк 1, байт 8"}));
    // One line of error text in all: the bad stream is reported once and the good receipt adds
    // nothing.
    QCOMPARE(sim.err().count(QLatin1Char('\n')), 1);
}

void TestRegisterSim::outcome_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<PrintOutcome>("outcome");

    QTest::newRow("answers") << QStringList() << PrintOutcome::Printed;
    QTest::newRow("--baud 19200") << QStringList{"--baud", "19200"} << PrintOutcome::Printed;
    QTest::newRow("--no-reply") << QStringList{"--no-reply"} << PrintOutcome::PrintedWithoutReply;
    // Well past the sender's wait for an answer.
    QTest::newRow("--reply-delay longer than the sender waits")
        << QStringList{"--reply-delay", QString::number(3 * TCommPortDriver::InputTimeoutMs)}
        << PrintOutcome::PrintedWithoutReply;
}

void TestRegisterSim::outcome()
{
    QFETCH(QStringList, arguments);
    QFETCH(PrintOutcome, outcome);

    SimProcess sim(arguments);
    const QString path = sim.devicePath();
    QVERIFY2(!path.isEmpty(), qUtf8Printable(sim.err()));
    QCOMPARE(print(path, {QStringLiteral("ПРОВЕРКА")}), outcome);
    // Every byte went out in each case, so the register prints the receipt.
    QVERIFY2(sim.waitForOutput(QStringLiteral("Чек: строк 1, байт 11")), qUtf8Printable(sim.out()));
    // No second wait is needed, because the framed lines are written ahead of the summary that has
    // just been seen.
    QVERIFY(sim.out().contains(QStringLiteral("│ПРОВЕРКА          │")));
}

void TestRegisterSim::hangUp_data()
{
    QTest::addColumn<int>("after");

    // The receipt is 01 08 <8 characters> FF.
    QTest::newRow("after the count") << 1;
    // Four bytes are the count, the length and two of the eight characters.
    QTest::newRow("in the middle of the line") << 4;
    // Ten bytes are everything but the end mark, so the sender has at most one byte left to send.
    QTest::newRow("before the answer") << 10;
}

void TestRegisterSim::hangUp()
{
    QFETCH(int, after);

    SimProcess sim({QStringLiteral("--hang-up-after"), QString::number(after)});
    const QString path = sim.devicePath();
    QVERIFY2(!path.isEmpty(), qUtf8Printable(sim.err()));
    QCOMPARE(print(path, {QStringLiteral("ПРОВЕРКА")}), PrintOutcome::TransferFailed);
    // The spaces around the number keep 1 from matching inside 10.
    QVERIFY2(sim.waitForErrorOutput(QStringLiteral(" %1 ").arg(after)), qUtf8Printable(sim.err()));
    // The program must end by itself after hanging up; nothing here asks it to stop.
    QVERIFY(sim.waitForExit());
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    // The receipt was never complete, so no summary may have been printed for it.
    QVERIFY(!sim.out().contains(QStringLiteral("Чек:")));
}

void TestRegisterSim::helpListsEveryOption_data()
{
    QTest::addColumn<QString>("option");

    // A new option has to be added to this list by hand; the test cannot notice one that is absent
    // here.
    for (const char *option :
         {"--link", "--no-reply", "--reply-delay", "--baud", "--hang-up-after", "--raw", "--count"})
        QTest::newRow(option) << QString::fromLatin1(option);
}

void TestRegisterSim::helpListsEveryOption()
{
    QFETCH(QString, option);

    SimProcess sim({QStringLiteral("--help")});
    QVERIFY(sim.waitForExit());
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY2(sim.out().contains(option), qUtf8Printable(sim.out()));
}

void TestRegisterSim::badOptionValue_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("--baud 0") << QStringList{"--baud", "0"};
    QTest::newRow("--baud fast") << QStringList{"--baud", "fast"};
    QTest::newRow("--count 0") << QStringList{"--count", "0"};
    QTest::newRow("--count=-1") << QStringList{"--count=-1"};
    QTest::newRow("--hang-up-after 0") << QStringList{"--hang-up-after", "0"};
    QTest::newRow("--reply-delay=-5") << QStringList{"--reply-delay=-5"};
    // The delay must be a whole number, so a fraction is refused and not rounded.
    QTest::newRow("--reply-delay 1.5") << QStringList{"--reply-delay", "1.5"};
    // These two rows have well-formed values that fail only when the program tries to use them,
    // and they must end in the same way as a bad number.
    QTest::newRow("--raw in a missing folder")
        << QStringList{"--raw", "/nonexistent-zeltis-folder/wire.bin"};
    QTest::newRow("--link in a missing folder")
        << QStringList{"--link", "/nonexistent-zeltis-folder/ttyZELTIS"};
    QTest::newRow("--baud without a value") << QStringList{"--baud"};
    QTest::newRow("unknown option") << QStringList{"--speed", "19200"};
}

void TestRegisterSim::badOptionValue()
{
    QFETCH(QStringList, arguments);

    SimProcess sim(arguments);
    // A program that accepted the value would run on and wait for receipts, so the five-second
    // timeout is what reveals it.
    QVERIFY2(sim.waitForExit(), "started serving instead");
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QVERIFY(sim.exitCode() != 0);
    // A caller takes the first line of output for the device path, so a failed start must write
    // its message to the error output only.
    QVERIFY2(sim.out().isEmpty(), qUtf8Printable(sim.out()));
    QVERIFY(!sim.err().isEmpty());
}

// Makes a main() with a QCoreApplication, so the tests need no display. The .moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRegisterSim)
#include "test_registersim.moc"
