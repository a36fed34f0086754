// The specimen editor in the window: which lines count and print, how it lays long lines out
// and wraps them as Qt does, in linear time, the font that keeps its columns, the wait cursor
// for large texts, and what it takes from the keyboard and the clipboard.
#include "FixedPitch.h"
#include "FormParts.h"
#include "GuiTestMain.h"
#include "SimPeer.h"
#include "SpecimenEditor.h"
#include "SpecimenFile.h"
#include "SpecimenText.h"
#include "TextShapes.h"
#include "Unit1.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// A file's bytes with every CR LF, lone CR and lone LF made CR LF: what loading and saving
// them gives back.
QByteArray withCrLf(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += bytes[i];
        }
    }
    return out;
}

// Every display line of the editor, as it lays its text out to show it; without the last
// one when it is empty, as the receipt counts them.
QStringList shownLines(TMemo *memo)
{
    QTextDocument *document = memo->document();
    QStringList shown;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        document->documentLayout()->blockBoundingRect(block); // lays the block out
        const QTextLayout *layout = block.layout();
        const QString text = block.text();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            shown << text.mid(line.textStart(), line.textLength());
        }
    }
    if (document->lastBlock().text().isEmpty())
        shown.removeLast();
    return shown;
}

// Where Qt's own word wrap starts each line of a block, at the editor's width and font.
QList<int> qtWordWrap(TMemo *memo, const QTextBlock &block)
{
    QTextLayout layout(block.text(), memo->document()->defaultFont(), memo->viewport());
    layout.setTextOption(memo->document()->defaultTextOption());
    const qreal width = block.layout()->lineAt(0).width();
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
    }
    layout.endLayout();
    return starts;
}

QList<int> lineStarts(const QTextBlock &block)
{
    QList<int> starts;
    for (int i = 0; i < block.layout()->lineCount(); ++i)
        starts << block.layout()->lineAt(i).textStart();
    return starts;
}

} // namespace

class TestEditor : public QObject, private FormParts
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fixedFontStandsIn();
    void lineRule_data();
    void lineRule();
    void wrappedLinePrintsAsShown();
    void countAgreesWithLayout();
    void worstShapes_data();
    void worstShapes();
    void wrapsAsQtDoes_data();
    void wrapsAsQtDoes();
    void waitCursor_data();
    void waitCursor();
    void setTextAsQtDoes();
    void largeTextLooksTheSame();
    void pasteOutsideCp1251_data();
    void pasteOutsideCp1251();
    void typeOutsideCp1251();
};

void TestEditor::init()
{
    showForm();
}

void TestEditor::cleanup()
{
    closeForm();
}

// Where the desktop's fixed-pitch font does not keep the columns, the editor's font does. Under
// a Chinese or Japanese locale fontconfig's monospace is a CJK font whose Latin letters are
// proportional (Droid Sans Fallback, which comes with Ghostscript): test_editor_cjk_locale runs
// this there. Where the pictures of control bytes come from another font, they differ from
// the column by a fraction of a pixel, or by several (FreeSans).
void TestEditor::fixedFontStandsIn()
{
    QFont desktop = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    desktop.setPixelSize(15);
    const QString desktopOdd = unequalAdvances(desktop, columnChars());
    if (desktopOdd.isEmpty())
        QSKIP("the desktop's fixed-pitch font keeps the columns here: nothing to stand in");
    qInfo("the desktop's %s does not: %s", qUtf8Printable(QFontInfo(desktop).family()),
          qUtf8Printable(desktopOdd.left(60)));
    const QString odd = unequalAdvances(memo()->font(), columnChars());
    QVERIFY2(odd.isEmpty(), qUtf8Printable(QFontInfo(memo()->font()).family() + ": " + odd));
}

void TestEditor::lineRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty editor") << "" << QStringList();
    QTest::newRow("one line without a break") << "abc" << QStringList{"abc"};
    QTest::newRow("one line with a break") << "abc\n" << QStringList{"abc"};
    QTest::newRow("only a break is one empty line") << "\n" << QStringList{""};
    QTest::newRow("empty lines count") << "a\n\nb\n\n" << QStringList{"a", "", "b", ""};
    QTest::newRow("18 characters fit") << "123456789012345678\n"
                                       << QStringList{"123456789012345678"};
}

void TestEditor::lineRule()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    memo()->setSpecimenText(text);
    QCOMPARE(memo()->specimenLineCount(), lines.size());
    QCOMPARE(memo()->specimenLines(), lines);
}

void TestEditor::wrappedLinePrintsAsShown()
{
    // Too long for the editor's width: it wraps, and each display line is its own line.
    const QString longLine = QStringLiteral("ЯБЛОКИ ГРУШИ СЛИВЫ АБРИКОСЫ ПЕРСИКИ 1234567890123");
    memo()->setSpecimenText(longLine + QStringLiteral("\nКОНЕЦ\n"));
    const QStringList shown = memo()->specimenLines();
    QVERIFY2(shown.size() > 2, qUtf8Printable(shown.join('|')));
    QCOMPARE(shown.mid(0, shown.size() - 1).join(QString()), longLine);
    QCOMPARE(shown.last(), QStringLiteral("КОНЕЦ"));
    QCOMPARE(memo()->specimenLineCount(), shown.size());

    SimPeer sim;
    setPort(sim.devicePath());
    clickPrint();
    QVERIFY(sim.waitForReceipts(1));
    const auto receipt = sim.receipts().front();
    QCOMPARE(int(receipt.lines.size()), shown.size());
    QCOMPARE(sim.bytes().at(0), char(shown.size()));
}

// The count spares laying out lines that plainly fit; near the editor's width it must agree
// with the editor's own layout, line for line.
void TestEditor::countAgreesWithLayout()
{
    QString text;
    for (int length = 0; length <= 60; ++length)
        text += QString(length, QChar(u'Ж')) + QLatin1Char('\n') +
                QString(length, QLatin1Char('i')) + QLatin1Char('\n');
    memo()->setSpecimenText(text);
    const int counted = memo()->specimenLineCount();
    int laidOut = 0;
    QTextDocument *document = memo()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        document->documentLayout()->blockBoundingRect(block); // lays the block out
        laidOut += block.layout()->lineCount();
    }
    QCOMPARE(counted, laidOut - 1); // the last, empty display line is no line
    QCOMPARE(memo()->specimenLineCount(), counted);
    QVERIFY(counted > 2 * 61);
}

// Files of the largest size loaded, in the shapes that cost the editor most: the count must
// agree with the editor's own layout and the printed lines must be the shown ones, and the
// text must survive. Before the layout took linear time, the first three took minutes each.
void TestEditor::worstShapes_data()
{
    QTest::addColumn<QByteArray>("file");
    for (const shapes::Shape &shape : shapes::worstShapes(specimen::MaxFileSize))
        QTest::newRow(shape.title) << shape.file;
}

void TestEditor::worstShapes()
{
    QFETCH(QByteArray, file);
    memo()->setSpecimenText(specimen::fromFileBytes(file));
    const int counted = memo()->specimenLineCount();
    const QStringList printed = memo()->specimenLines();
    const QStringList shown = shownLines(memo());
    QCOMPARE(counted, shown.size());
    QCOMPARE(printed.size(), shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (printed[i] != shown[i])
            QCOMPARE(printed[i], shown[i]); // only the first difference, not 40000 lines
    }
    QTextDocument *document = memo()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            QVERIFY2(line.naturalTextWidth() <= line.width() || line.textLength() == 1,
                     qUtf8Printable(QStringLiteral("line %1 of block %2 is wider than the editor")
                                        .arg(i)
                                        .arg(block.blockNumber())));
        }
    }
    QVERIFY(specimen::toFileBytes(memo()->specimenText()) == withCrLf(file));
}

// The editor lays long runs out its own way, for speed; every line must still start where
// Qt's own word wrap starts it, after the text is set and after a key is typed into it.
void TestEditor::wrapsAsQtDoes_data()
{
    QTest::addColumn<QString>("text");
    const QString run = QString(3000, QChar(u'Ж'));
    QTest::newRow("a run") << run;
    QTest::newRow("NUL pictures") << QString(3000, QChar(0x2400));
    QTest::newRow("a word, then a run") << "ИТОГ " + run + " КОНЕЦ";
    QTest::newRow("a run, then words") << run + " ИТОГ =1.11 КАССИР 1 СПАСИБО ЗА ПОКУПКУ";
    QTest::newRow("spaces, then a run") << QString(500, QLatin1Char(' ')) + run;
    QTest::newRow("a short word, then what may not start a line")
        << "x " + QString(3000, QLatin1Char('!'));
    QTest::newRow("hyphens") << QString(3000, QLatin1Char('-'));
    QTest::newRow("numbers with points") << QStringLiteral("1.2.").repeated(800);
    QTest::newRow("words a little longer than a line")
        << (QString(30, QChar(u'Ш')) + QLatin1Char(' ')).repeated(100);
    QTest::newRow("words twice as long as a line")
        << (QString(50, QChar(u'Ш')) + QLatin1Char(' ')).repeated(60);
    QTest::newRow("characters without width in a run")
        << "x" + QString(3000, QChar(0x98)) + " СЛОВО СЛОВО СЛОВО СЛОВО";
    QTest::newRow("no-break spaces") << QStringLiteral("ИТОГ\u00A0").repeated(600);
    QTest::newRow("random bytes") << specimen::fromFileBytes(shapes::randomBytes(8192));
    QTest::newRow("receipts") << specimen::fromFileBytes(shapes::receiptFile(8192));
}

void TestEditor::wrapsAsQtDoes()
{
    QFETCH(QString, text);
    memo()->setSpecimenText(text);
    for (const bool typed : {false, true}) {
        QTextDocument *document = memo()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            document->documentLayout()->blockBoundingRect(block); // lays the block out
            QCOMPARE(lineStarts(block), qtWordWrap(memo(), block));
        }
        if (!typed) {
            QTextCursor middle(document);
            middle.setPosition(document->characterCount() / 2);
            memo()->setTextCursor(middle);
            QTest::keyClick(memo(), Qt::Key_Space);
            QCOMPARE(memo()->specimenText().size(), text.size() + 1);
        }
    }
}

// Setting or pasting a text large enough to take a noticeable time shows the wait cursor
// while the editor takes it; a receipt does not make the cursor flicker.
void TestEditor::waitCursor_data()
{
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("waits");
    const QString large = specimen::fromFileBytes(QByteArray(specimen::MaxFileSize, '\0'));
    const QString receipt = TForm1::initialSpecimen();
    QTest::newRow("1 MiB set") << false << large << true;
    QTest::newRow("a receipt set") << false << receipt << false;
    QTest::newRow("1 MiB pasted") << true << large << true;
    QTest::newRow("a receipt pasted") << true << receipt << false;
}

void TestEditor::waitCursor()
{
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(bool, waits);
    memo()->setSpecimenText(QString());
    QList<int> shapes; // the override cursor whenever the text changed; -1 for none
    connect(memo(), &QPlainTextEdit::textChanged, this, [&shapes] {
        const QCursor *cursor = QApplication::overrideCursor();
        shapes << (cursor ? int(cursor->shape()) : -1);
    });
    if (paste) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(memo(), Qt::Key_V, Qt::ControlModifier);
    } else {
        memo()->setSpecimenText(text);
    }
    disconnect(memo(), &QPlainTextEdit::textChanged, this, nullptr);
    QCOMPARE(memo()->specimenText(), text);
    QCOMPARE(shapes, QList<int>{waits ? int(Qt::WaitCursor) : -1});
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// The editor sets its text in one pass, not through QPlainTextEdit::setPlainText, which takes
// two; what follows must be the same: the text and its formats, the cursor at the start and in
// view, no history left, the change told once, and an undo that goes back only to the new text.
void TestEditor::setTextAsQtDoes()
{
    struct After
    {
        QString text;
        QList<QTextFormat> formats; // each block's and each fragment's, in order
        int position = -1;
        int anchor = -1;
        QTextCharFormat typed; // what a typed character gets
        bool undo = true;
        bool redo = true;
        bool modified = true;
        qsizetype changes = 0;
        int scrolled = -1;
        QString undone; // after a key and two undos
    };
    const QString text = specimen::sanitize(TForm1::initialSpecimen()).repeated(30);
    const auto set = [this, &text](bool ours) {
        memo()->setSpecimenText(QStringLiteral("СТАРЫЙ ЧЕК 1\n").repeated(200));
        memo()->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo(), QStringLiteral("total")); // a history to drop
        memo()->document()->undo();
        memo()->verticalScrollBar()->setValue(memo()->verticalScrollBar()->maximum());
        QSignalSpy changes(memo(), &QPlainTextEdit::textChanged);
        if (ours)
            memo()->setSpecimenText(text);
        else
            memo()->setPlainText(text);
        After after;
        after.changes = changes.count();
        after.text = memo()->specimenText();
        QTextDocument *document = memo()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            after.formats << block.blockFormat() << block.charFormat();
            for (auto it = block.begin(); !it.atEnd(); ++it)
                after.formats << it.fragment().charFormat();
        }
        const QTextCursor cursor = memo()->textCursor();
        after.position = cursor.position();
        after.anchor = cursor.anchor();
        after.typed = cursor.charFormat();
        after.undo = document->isUndoAvailable();
        after.redo = document->isRedoAvailable();
        after.modified = document->isModified();
        after.scrolled = memo()->verticalScrollBar()->value();
        QTest::keyClick(memo(), Qt::Key_X);
        document->undo();
        document->undo();
        after.undone = memo()->specimenText();
        return after;
    };
    const After ours = set(true);
    const After qt = set(false);
    QCOMPARE(ours.text, text);
    QCOMPARE(ours.text, qt.text);
    QVERIFY(ours.formats == qt.formats);
    QCOMPARE(ours.position, qt.position);
    QCOMPARE(ours.anchor, qt.anchor);
    QVERIFY(ours.typed == qt.typed);
    QCOMPARE(ours.undo, qt.undo);
    QCOMPARE(ours.redo, qt.redo);
    QCOMPARE(ours.modified, qt.modified);
    QCOMPARE(ours.changes, qt.changes);
    QCOMPARE(ours.scrolled, qt.scrolled);
    QCOMPARE(ours.undone, qt.undone);
    QCOMPARE(ours.undone, text);
}

// For a large text the editor may lay out with a font that does not search fallback fonts
// (see SpecimenEditor.cpp); every character it can hold must look just as before.
void TestEditor::largeTextLooksTheSame()
{
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            everyByte += char(b);
        if (b % 16 == 15)
            everyByte += "\r\n";
    }
    const QString shown = specimen::fromFileBytes(everyByte);
    memo()->setSpecimenText(specimen::fromFileBytes(QByteArray(specimen::MaxFileSize, '\0')));
    memo()->setSpecimenText(shown);

    TForm1 fresh; // has only ever held its initial specimen
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    auto *freshMemo = fresh.findChild<TMemo *>(QStringLiteral("Memo1"));
    freshMemo->setSpecimenText(shown);
    for (TMemo *editor : {memo(), freshMemo}) {
        editor->clearFocus(); // no text cursor in the picture
        editor->moveCursor(QTextCursor::Start);
    }
    const QImage before = freshMemo->viewport()->grab().toImage();
    const QImage after = memo()->viewport()->grab().toImage();
    QVERIFY(before.size() == after.size());
    QVERIFY(before == after);
}

void TestEditor::pasteOutsideCp1251_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("held");
    QTest::newRow("CJK") << QStringLiteral("a中b") << QStringLiteral("a?b");
    QTest::newRow("emoji is one character") << QStringLiteral("x😀y") << QStringLiteral("x?y");
    QTest::newRow("Latin with accents") << QStringLiteral("café") << QStringLiteral("caf?");
    QTest::newRow("code page extras kept") << QStringLiteral("€№«»Ёё") << QStringLiteral("€№«»Ёё");
    QTest::newRow("tab shown as its picture") << QStringLiteral("a\tb") << QStringLiteral("a␉b");
    QTest::newRow("CR LF is one break") << QStringLiteral("1\r\n2") << QStringLiteral("1\n2");
}

void TestEditor::pasteOutsideCp1251()
{
    QFETCH(QString, pasted);
    QFETCH(QString, held);
    memo()->setSpecimenText(QString());
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(memo(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(memo()->specimenText(), held);
}

void TestEditor::typeOutsideCp1251()
{
    memo()->setSpecimenText(QString());
    QTest::sendKeyEvent(QTest::Click, memo(), Qt::Key_unknown, QStringLiteral("中"),
                        Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, memo(), Qt::Key_unknown, QStringLiteral("Ж"), Qt::NoModifier);
    QTest::keyClick(memo(), Qt::Key_Backspace); // keys that are commands still work
    QTest::sendKeyEvent(QTest::Click, memo(), Qt::Key_unknown, QStringLiteral("ё"), Qt::NoModifier);
    QCOMPARE(memo()->specimenText(), QStringLiteral("?ё"));
}

ZELTIS_GUI_TEST_MAIN(TestEditor)
#include "test_editor.moc"
