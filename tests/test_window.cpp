// The real window under Qt's offscreen platform (and xcb under Xvfb), driven like a user
// would: keys, clicks, the clipboard, the simulated register on a pseudo-terminal.
#include "CommPortDriver.h"
#include "Fixtures.h"
#include "GuiTestMain.h"
#include "Messages.h"
#include "OtherPrograms.h"
#include "SimPeer.h"
#include "SpecimenEditor.h"
#include "SpecimenFile.h"
#include "SpecimenText.h"
#include "Startup.h"
#include "Unit1.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

// The characters of a byte range as the editor shows them.
QString shownChars(int first, int last)
{
    QString chars;
    for (int b = first; b <= last; ++b)
        chars += specimen::charForByte(std::uint8_t(b));
    return chars;
}

// What the editor shows in columns: the pictures of control bytes, Latin, Cyrillic.
QString columnChars()
{
    return shownChars(0x00, 0x1F) + shownChars(0x20, 0x7F) + shownChars(0xC0, 0xFF) +
           shownChars(0xA8, 0xA8) + shownChars(0xB8, 0xB8);
}

// The characters whose advance differs from that of '0', with their advances.
QString unequalAdvances(const QFont &font, const QString &chars)
{
    const QFontMetricsF metrics(font);
    const qreal column = metrics.horizontalAdvance(QLatin1Char('0'));
    QStringList odd;
    for (const QChar c : chars) {
        const qreal advance = metrics.horizontalAdvance(c);
        if (!qFuzzyCompare(advance, column))
            odd << QStringLiteral("U+%1 %2").arg(c.unicode(), 4, 16, QLatin1Char('0')).arg(advance);
    }
    return odd.join(QStringLiteral(", "));
}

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

// The largest file the window loads, filled with a pattern.
QByteArray largest(const QByteArray &pattern)
{
    QByteArray file;
    file.reserve(specimen::MaxFileSize);
    while (file.size() < specimen::MaxFileSize)
        file += pattern;
    file.truncate(specimen::MaxFileSize);
    return file;
}

QByteArray randomBytes(qsizetype size)
{
    QRandomGenerator random(1251);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// Receipt lines of up to 20 characters, and one in ten of 30 to 60 that the editor wraps.
QByteArray receiptLines(qsizetype size)
{
    const QList<QByteArray> words = {"\xC8\xD2\xCE\xC3",
                                     "=1.11",
                                     "\xCA\xC0\xD1\xD1\xC8\xD0",
                                     "\"\xCE\xC1\xD0\xC0\xC7\xC5\xD6\"",
                                     "12:00",
                                     "#0004",
                                     "123456789000"};
    QRandomGenerator random(1251);
    QByteArray file;
    while (file.size() < size) {
        const int length = random.bounded(10) == 0 ? 30 + random.bounded(31) : random.bounded(21);
        QByteArray line;
        while (line.size() < length)
            line += words[random.bounded(words.size())] + ' ';
        file += line.left(length) + "\r\n";
    }
    file.truncate(size);
    return file;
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

// What a widget shows when the pointer rests on it.
QString shownToolTip(QWidget *widget)
{
    const QPoint at = widget->rect().center();
    QHelpEvent rest(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &rest);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void layoutAndLook();
    void fixedFontStandsIn();
    void tabOrder();
    void resizeKeepsParts();
    void choosePortFromList();
    void typeIntoPortField_data();
    void typeIntoPortField();
    void portPanelShowsWholeName();
    void portListOffersDevices();
    void keyInEditor();
    void printThroughButton();
    void printFailsToOpen_data();
    void printFailsToOpen();
    void lineLimitDialog();
    void inputDuringPrintIsDropped();
    void exitButton();
    void windowClose();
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
    void kodirowkaMethod();
    void qtSpeaksRussian();
    void screenshot();

private:
    template <typename T> T *part(const char *name) { return findPart<T>(m_form.get(), name); }
    TMemo *memo() { return part<TMemo>("Memo1"); }
    QComboBox *portField() { return part<QComboBox>("ComboBox1"); }
    QString panel(int i) { return m_form->statusPanel(i); }
    void setPort(const QString &text)
    {
        portField()->lineEdit()->selectAll();
        QTest::keyClicks(portField()->lineEdit(), text);
        QCOMPARE(portField()->currentText(), text);
    }
    void clickPrint() { QTest::mouseClick(part<QPushButton>("Button1"), Qt::LeftButton); }

    std::unique_ptr<TForm1> m_form;
};

void TestWindow::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestWindow::cleanup()
{
    m_form.reset();
}

void TestWindow::startState()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ЗЕЛТИС - ПЕЧАТЬ"));
    QCOMPARE(panel(0), QString());
    QCOMPARE(panel(1), QString());
    QCOMPARE(memo()->specimenText(), fixtures::initialSpecimenLines().join('\n') + '\n');
    QCOMPARE(memo()->specimenLineCount(), 11);
    QCOMPARE(memo()->specimenLines(), fixtures::initialSpecimenLines());
    QCOMPARE(portField()->currentText(), QStringLiteral("COM1"));
}

void TestWindow::layoutAndLook()
{
    QCOMPARE(part<QLabel>("Label1")->text(), QStringLiteral("В строке не более 18 символов"));
    auto *label = part<QLabel>("Label1");
    QCOMPARE(label->pos(), QPoint(56, 8));
    QVERIFY(label->width() >= 161 && label->width() >= label->sizeHint().width());
    QCOMPARE(memo()->geometry(), QRect(24, 32, 241, 313));
    QCOMPARE(portField()->geometry(), QRect(288, 64, 97, 21));
    QCOMPARE(part<QPushButton>("Button1")->geometry(), QRect(288, 104, 97, 25));
    QCOMPARE(part<QPushButton>("Button1")->text(), QStringLiteral("Печать"));
    QCOMPARE(part<QPushButton>("Button2")->geometry(), QRect(288, 320, 97, 25));
    QCOMPARE(part<QPushButton>("Button2")->text(), QStringLiteral("Выход"));

    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(m_form->windowFlags() & Qt::WindowSystemMenuHint);
    // Without a frame (offscreen) the window gets the outer size less a classic frame.
    QVERIFY(qAbs(m_form->frameGeometry().width() - 417) <= 8);
    QVERIFY(qAbs(m_form->frameGeometry().height() - 437) <= 30);

    // Fixed pitch is what the eye and the guide need: equal advances for every character the
    // editor shows. fontconfig's spacing flag says less (Noto Sans Mono lacks it).
    const QString odd = unequalAdvances(memo()->font(), columnChars());
    QVERIFY2(odd.isEmpty(), qPrintable(odd));
    QCOMPARE(memo()->font().pixelSize(), 15);
    QCOMPARE(m_form->font().pixelSize(), 11);
    QCOMPARE(memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The guide after column 18 stands inside the editor, where the 19th character begins.
    QVERIFY(memo()->guideX() > 0 && memo()->guideX() < memo()->viewport()->width());

    QStringList items;
    for (int i = 0; i < portField()->count(); ++i)
        items << portField()->itemText(i);
    QCOMPARE(items.mid(0, 11), QStringList({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
                                            "COM8", "COM9", "COM10", "COM11"}));
    QVERIFY(portField()->isEditable());
    QCOMPARE(portField()->maxVisibleItems(), 8);

    auto *menu = part<QMenu>("N1");
    QCOMPARE(menu->title(), QStringLiteral("Образец чека"));
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(part<QAction>("N2")->text(), QStringLiteral("Загрузить"));
    QCOMPARE(part<QAction>("N3")->text(), QStringLiteral("Сохранить"));
    QCOMPARE(menu->actions().at(0)->objectName(), QStringLiteral("N2"));

    auto *bar = part<QStatusBar>("StatusBar1");
    QCOMPARE(bar->height(), 19);
    QVERIFY(bar->isSizeGripEnabled());
    QCOMPARE(part<QLabel>("StatusBar1Panel0")->width(), 50);
}

// Where the desktop's fixed-pitch font does not keep the columns, the editor's font does. Under
// a Chinese or Japanese locale fontconfig's monospace is a CJK font whose Latin letters are
// proportional (Droid Sans Fallback, which comes with Ghostscript): test_window_cjk_locale runs
// this there. Where the pictures of control bytes come from another font, they differ from
// the column by a fraction of a pixel, or by several (FreeSans).
void TestWindow::fixedFontStandsIn()
{
    QFont desktop = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    desktop.setPixelSize(15);
    const QString desktopOdd = unequalAdvances(desktop, columnChars());
    if (desktopOdd.isEmpty())
        QSKIP("the desktop's fixed-pitch font keeps the columns here: nothing to stand in");
    qInfo("the desktop's %s does not: %s", qPrintable(QFontInfo(desktop).family()),
          qPrintable(desktopOdd.left(60)));
    const QString odd = unequalAdvances(memo()->font(), columnChars());
    QVERIFY2(odd.isEmpty(), qPrintable(QFontInfo(memo()->font()).family() + ": " + odd));
}

void TestWindow::tabOrder()
{
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    memo()->setFocus();
    QVERIFY(memo()->hasFocus());
    const QList<QWidget *> expected = {portField(), part<QPushButton>("Button1"),
                                       part<QPushButton>("Button2"), memo()};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(next->hasFocus() || next->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget()->objectName()));
    }
    QCOMPARE(memo()->specimenText(), TForm1::initialSpecimen()); // Tab moved, typed nothing
}

void TestWindow::resizeKeepsParts()
{
    m_form->resize(700, 600);
    QTRY_COMPARE(m_form->width(), 700);
    QCOMPARE(memo()->geometry(), QRect(24, 32, 241, 313));
    QCOMPARE(part<QPushButton>("Button2")->geometry(), QRect(288, 320, 97, 25));
    auto *bar = part<QStatusBar>("StatusBar1");
    QCOMPARE(bar->width(), m_form->width());
    QCOMPARE(bar->geometry().bottom(), m_form->rect().bottom());
}

void TestWindow::choosePortFromList()
{
    QTest::keyClick(memo(), Qt::Key_X); // panel 1 has something to lose
    QCOMPARE(panel(1), QStringLiteral("Чек редактируется..."));
    portField()->showPopup();
    QAbstractItemView *view = portField()->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex com5 = view->model()->index(4, 0);
    view->scrollTo(com5);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(com5).center());
    QTRY_COMPARE(portField()->currentText(), QStringLiteral("COM5"));
    QCOMPARE(panel(0), QStringLiteral("COM5"));
    QCOMPARE(panel(1), QString());
}

void TestWindow::typeIntoPortField_data()
{
    // Keys as typed: ⌫ is Backspace, ⌦ Delete, ⇤ Home; every other character is typed.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected"); // the completed part
    QTest::newRow("c completes as the item is spelt") << "c"
                                                      << "COM1"
                                                      << "OM1";
    QTest::newRow("C completes the same") << "C"
                                          << "COM1"
                                          << "OM1";
    QTest::newRow("com5 takes the item's spelling") << "com5"
                                                    << "COM5"
                                                    << "";
    QTest::newRow("com1 and 1 more is COM11") << "com11"
                                              << "COM11"
                                              << "";
    QTest::newRow("Backspace drops the completed part") << "c⌫"
                                                        << "C"
                                                        << "";
    QTest::newRow("Delete drops the completed part") << "c⌦"
                                                     << "C"
                                                     << "";
    QTest::newRow("a device name that is no item") << "/dev/ttyUSB0"
                                                   << "/dev/ttyUSB0"
                                                   << "";
    QTest::newRow("no item: the case stays as typed") << "ttyusb0"
                                                      << "ttyusb0"
                                                      << "";
    QTest::newRow("editing inside a typed name") << "/dev/ttyUSB0⇤⌦"
                                                 << "dev/ttyUSB0"
                                                 << "";
}

void TestWindow::typeIntoPortField()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    portField()->setFocus();
    QLineEdit *edit = portField()->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(panel(0), QString());
    for (const QChar c : keys) {
        if (c == u'⌫')
            QTest::keyClick(edit, Qt::Key_Backspace);
        else if (c == u'⌦')
            QTest::keyClick(edit, Qt::Key_Delete);
        else if (c == u'⇤')
            QTest::keyClick(edit, Qt::Key_Home);
        else
            QTest::keyClicks(edit, QString(c));
        // After every key the status bar shows the field's whole text.
        QCOMPARE(panel(0), portField()->currentText());
        QCOMPARE(panel(1), QString());
    }
    QCOMPARE(portField()->currentText(), text);
    QCOMPARE(edit->selectedText(), selected);

    // Leaving the field changes neither the text nor the status bar.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(part<QPushButton>("Button1")->hasFocus());
    QCOMPARE(portField()->currentText(), text);
    QCOMPARE(panel(0), text);
}

// The port panel is as narrow as designed; a device name is shown whole when the pointer
// rests on it.
void TestWindow::portPanelShowsWholeName()
{
    auto *port = part<QLabel>("StatusBar1Panel0");
    const QString device = QStringLiteral("/dev/ttyUSB0");
    setPort(device);
    QCOMPARE(port->width(), 50);
    QVERIFY(port->fontMetrics().horizontalAdvance(device) > port->contentsRect().width());
    QCOMPARE(shownToolTip(port), device);

    setPort(QStringLiteral("/dev/zeltis-no-such-port"));
    clickPrint();
    QCOMPARE(panel(1), QStringLiteral("Ошибка подключения СОМ порта."));
    QCOMPARE(shownToolTip(port), QStringLiteral("/dev/zeltis-no-such-port"));

    SimPeer sim;
    setPort(sim.devicePath());
    clickPrint();
    QCOMPARE(panel(1), QStringLiteral("Чек направлен на печать."));
    QCOMPARE(shownToolTip(port), sim.devicePath());

    portField()->lineEdit()->selectAll();
    QTest::keyClick(portField()->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(panel(0), QString());
    QCOMPARE(port->toolTip(), QString()); // nothing to show
}

void TestWindow::portListOffersDevices()
{
    SimPeer sim; // a pseudo-terminal is no serial port the system lists, but typing it holds
    setPort(sim.devicePath());
    portField()->showPopup();
    QTRY_VERIFY(portField()->view()->isVisible());
    QCOMPARE(portField()->currentText(), sim.devicePath());
    for (int i = 0; i < 11; ++i)
        QCOMPARE(portField()->itemText(i), QStringLiteral("COM%1").arg(i + 1));
    QStringList detected;
    for (int i = 11; i < portField()->count(); ++i)
        detected << portField()->itemText(i);
#ifdef Q_OS_WIN
    // The registry's COM names; one the setting mapped beyond COM11 comes after the eleven.
    for (const QString &name : detected)
        QVERIFY2(name.startsWith(QLatin1String("COM")), qPrintable(name));
    const QString mapped = qEnvironmentVariable("ZELTIS_LISTED_PORT");
    if (!mapped.isEmpty())
        QVERIFY2(detected.contains(mapped), qPrintable(detected.join(' ')));
#else
    for (const QString &name : detected)
        QVERIFY2(name.startsWith('/'), qPrintable(name));
#endif
    portField()->hidePopup();
    QCOMPARE(portField()->currentText(), sim.devicePath());
}

void TestWindow::keyInEditor()
{
    QSignalSpy changes(memo(), &QPlainTextEdit::textChanged);
    QTest::keyClick(memo(), Qt::Key_A);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(panel(1), QStringLiteral("Чек редактируется..."));
    QCOMPARE(panel(0), QString());
}

void TestWindow::printThroughButton()
{
    SimPeer sim;
    setPort(sim.devicePath());
    clickPrint();
    QVERIFY(sim.waitForReceipts(1));
    QCOMPARE(sim.bytes().toHex(' '), fixtures::initialSpecimenStream().toHex(' '));
    QCOMPARE(panel(0), sim.devicePath());
    QCOMPARE(panel(1), QStringLiteral("Чек направлен на печать."));
    QVERIFY(portIsFree(sim.devicePath()));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestWindow::printFailsToOpen_data()
{
    QTest::addColumn<QString>("name"); // %sim: the simulated register's device
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("says"); // %pid: the other program's process id
    QTest::addColumn<QStringList>("doesNotSay");
    const QStringList misleading{QStringLiteral("dialout"), QStringLiteral("блокировки"),
                                 QStringLiteral("locking")};
#ifdef Q_OS_WIN
    // The system's own words are in the language of the system.
    QTest::newRow("no such device")
        << "COM250"
        << "" << QStringList{"Такого порта нет.", "Диспетчере устройств", "Система сообщает: "}
        << misleading + QStringList{"русские"};
    QTest::newRow("COM1 in Cyrillic letters")
        << QStringLiteral("СОМ1") << ""
        << QStringList{"Такого порта нет.", "русские буквы", "латинскими буквами: COM1."}
        << misleading;
    QTest::newRow("held by another program")
        << "%sim"
        << "held" << QStringList{"Порт занят другой программой.", "Система сообщает: "}
        << misleading;
    QTest::newRow("not a serial device")
        << "NUL"
        << "" << QStringList{"Это не последовательный порт."} << misleading;
#else
    QTest::newRow("no such device")
        << "/dev/zeltis-no-such-port"
        << ""
        << QStringList{"Такого порта нет.", "Система сообщает: Нет такого файла или каталога."}
        << misleading + QStringList{"русские"};
    QTest::newRow("300-character name")
        << QString(300, QLatin1Char('x')) << ""
        << QStringList{"Такого порта нет.", "Система сообщает: Слишком длинное имя файла."}
        << misleading;
    QTest::newRow("COM1 in Cyrillic letters")
        << QStringLiteral("СОМ1") << ""
        << QStringList{"Такого порта нет.", "русские буквы", "латинскими буквами: COM1."}
        << misleading;
    QTest::newRow("held by another program")
        << "%sim"
        << "held"
        << QStringList{"Порт занят другой программой (процесс %pid).",
                       "Система сообщает: Устройство или ресурс занято."}
        << misleading;
#ifdef Q_OS_UNIX
    QTest::newRow("no permission") << "%sim"
                                   << "nobody"
                                   << QStringList{"Нет прав на открытие порта.", "dialout",
                                                  "Система сообщает: Отказано в доступе."}
                                   << QStringList{"занят"};
#endif
    QTest::newRow("not a serial device")
        << "/dev/null"
        << "" << QStringList{"Это не последовательный порт."} << misleading;
    QTest::newRow("tty, the terminal the program was started from")
        << "tty"
        << "" << QStringList{"Это терминал или консоль системы"}
        << misleading + QStringList{"Система сообщает"};
    QTest::newRow("/dev/ptmx") << "/dev/ptmx"
                               << "" << QStringList{"Это терминал или консоль системы"}
                               << misleading;
#endif
}

void TestWindow::printFailsToOpen()
{
    QFETCH(QString, name);
    QFETCH(QString, setting);
    QFETCH(QStringList, says);
    QFETCH(QStringList, doesNotSay);
    if (setting == QLatin1String("held") && runningUnderWine())
        QSKIP("Wine lets a second opener have a COM port; Windows' serial drivers refuse it");
    SimPeer sim;
    name.replace(QLatin1String("%sim"), sim.devicePath());
    std::unique_ptr<OtherProgram> holder;
    if (setting == QLatin1String("held")) {
        holder = std::make_unique<OtherProgram>(sim.devicePath());
        QCOMPARE(holder->said(), QStringLiteral("open"));
        says.replaceInStrings(QLatin1String("%pid"), QString::number(holder->pid()));
    }
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() > 0x7f; })) {
        // Pasted, as from one of the program's messages: the test's keys are ASCII only.
        portField()->lineEdit()->selectAll();
        QGuiApplication::clipboard()->setText(name);
        QTest::keyClick(portField()->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(portField()->currentText(), name);
    } else {
        setPort(name);
    }
#ifdef Q_OS_UNIX
    if (setting == QLatin1String("nobody")) {
        if (!isRoot())
            QSKIP("needs root, to take the rights of another user for a while");
        const AsNobody nobody;
        QVERIFY(nobody.ok());
        clickPrint();
    } else
#endif
        clickPrint();

    QCOMPARE(panel(0), name);
    QCOMPARE(panel(1), QStringLiteral("Ошибка подключения СОМ порта."));
    const QString hint = part<QLabel>("StatusBar1Panel1")->toolTip();
    for (const QString &text : std::as_const(says))
        QVERIFY2(hint.contains(text), qPrintable(hint));
    for (const QString &text : std::as_const(doesNotSay))
        QVERIFY2(!hint.contains(text), qPrintable(hint));
    QCOMPARE(sim.bytes(), QByteArray());

    setPort(QStringLiteral("COM2")); // a new port name clears the old hint
    QCOMPARE(part<QLabel>("StatusBar1Panel1")->toolTip(), QString());
}

void TestWindow::lineLimitDialog()
{
    SimPeer sim;
    setPort(sim.devicePath());
    memo()->setSpecimenText(QStringLiteral("x\n").repeated(255));
    QCOMPARE(memo()->specimenLineCount(), 255);
    bool seen = false;
    onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->windowTitle(), QStringLiteral("Ошибка"));
        QCOMPARE(box->text(), QStringLiteral("В чеке должно быть не более 254 строки !"));
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!portIsFree(sim.devicePath())); // still open while the dialog is up
        box->button(QMessageBox::Ok)->click();
    });
    clickPrint();
    QVERIFY(seen);
    QVERIFY(portIsFree(sim.devicePath()));
    QCOMPARE(panel(1), QStringLiteral("СОМ подключен."));
    QTest::qWait(100);
    QCOMPARE(sim.bytes(), QByteArray());
}

void TestWindow::inputDuringPrintIsDropped()
{
    SimPeer sim({.noReply = true}); // two lines wait out their answers: about a second
    setPort(sim.devicePath());
    memo()->setSpecimenText(QStringLiteral("1\n2\n"));
    std::thread user([&] {
        if (!sim.waitForBytes(1))
            return;
        QCoreApplication::postEvent(memo(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Z,
                                                          Qt::NoModifier, QStringLiteral("z")));
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(part<QPushButton>("Button1"),
                                        new QMouseEvent(type, QPointF(5, 5), QPointF(5, 5),
                                                        Qt::LeftButton, Qt::LeftButton,
                                                        Qt::NoModifier));
    });
    clickPrint();
    user.join();
    QCOMPARE(panel(1), QStringLiteral("Чек направлен на печать, но ККМ не ответила."));
    QCoreApplication::processEvents();
    QCOMPARE(memo()->specimenText(), QStringLiteral("1\n2\n"));
    QVERIFY(sim.waitForReceipts(1));
    QTest::qWait(50);
    QCOMPARE(sim.receipts().size(), size_t(1)); // the click that came meanwhile printed nothing
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestWindow::exitButton()
{
    SimPeer sim;
    setPort(sim.devicePath());
    clickPrint();
    QTest::mouseClick(part<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QVERIFY(portIsFree(sim.devicePath()));
}

void TestWindow::windowClose()
{
    SimPeer sim;
    setPort(sim.devicePath());
    clickPrint();
    QVERIFY(m_form->close());
    QVERIFY(!m_form->isVisible());
    QVERIFY(portIsFree(sim.devicePath()));
}

void TestWindow::lineRule_data()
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

void TestWindow::lineRule()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    memo()->setSpecimenText(text);
    QCOMPARE(memo()->specimenLineCount(), lines.size());
    QCOMPARE(memo()->specimenLines(), lines);
}

void TestWindow::wrappedLinePrintsAsShown()
{
    // Too long for the editor's width: it wraps, and each display line is its own line.
    const QString longLine = QStringLiteral("ЯБЛОКИ ГРУШИ СЛИВЫ АБРИКОСЫ ПЕРСИКИ 1234567890123");
    memo()->setSpecimenText(longLine + QStringLiteral("\nКОНЕЦ\n"));
    const QStringList shown = memo()->specimenLines();
    QVERIFY2(shown.size() > 2, qPrintable(shown.join('|')));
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
void TestWindow::countAgreesWithLayout()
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
void TestWindow::worstShapes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("one character held down") << largest("\xC6"); // Ж
    QTest::newRow("NUL bytes, as a power cut leaves") << largest(QByteArray(1, '\0'));
    QTest::newRow("digits, no break between them") << largest("1234567890");
    QTest::newRow("a word, then a run") << "\xC8\xD2\xCE\xC3 " + largest("=").mid(5);
    QTest::newRow("random bytes") << randomBytes(specimen::MaxFileSize);
    QTest::newRow("0x98, which the layout gives no width") << largest("\x98");
    QTest::newRow("one line of words") << largest("\xC8\xD2\xCE\xC3 =1.11 #0004 ");
    QTest::newRow("words too long for a line") << largest(QByteArray(300, 'W') + ' ');
    QTest::newRow("receipts") << receiptLines(specimen::MaxFileSize);
    QTest::newRow("line feeds only") << largest("\n");
    QTest::newRow("carriage returns only") << largest("\r");
    QTest::newRow("CR LF only") << largest("\r\n");
    QTest::newRow("lines of one letter") << largest("A\r\n");
}

void TestWindow::worstShapes()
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
                     qPrintable(QStringLiteral("line %1 of block %2 is wider than the editor")
                                    .arg(i)
                                    .arg(block.blockNumber())));
        }
    }
    QVERIFY(specimen::toFileBytes(memo()->specimenText()) == withCrLf(file));
}

// The editor lays long runs out its own way, for speed; every line must still start where
// Qt's own word wrap starts it, after the text is set and after a key is typed into it.
void TestWindow::wrapsAsQtDoes_data()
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
    QTest::newRow("random bytes") << specimen::fromFileBytes(randomBytes(8192));
    QTest::newRow("receipts") << specimen::fromFileBytes(receiptLines(8192));
}

void TestWindow::wrapsAsQtDoes()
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
void TestWindow::waitCursor_data()
{
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("waits");
    const QString large = specimen::fromFileBytes(largest(QByteArray(1, '\0')));
    const QString receipt = TForm1::initialSpecimen();
    QTest::newRow("1 MiB set") << false << large << true;
    QTest::newRow("a receipt set") << false << receipt << false;
    QTest::newRow("1 MiB pasted") << true << large << true;
    QTest::newRow("a receipt pasted") << true << receipt << false;
}

void TestWindow::waitCursor()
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
void TestWindow::setTextAsQtDoes()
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
void TestWindow::largeTextLooksTheSame()
{
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            everyByte += char(b);
        if (b % 16 == 15)
            everyByte += "\r\n";
    }
    const QString shown = specimen::fromFileBytes(everyByte);
    memo()->setSpecimenText(specimen::fromFileBytes(largest(QByteArray(1, '\0'))));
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

void TestWindow::pasteOutsideCp1251_data()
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

void TestWindow::pasteOutsideCp1251()
{
    QFETCH(QString, pasted);
    QFETCH(QString, held);
    memo()->setSpecimenText(QString());
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(memo(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(memo()->specimenText(), held);
}

void TestWindow::typeOutsideCp1251()
{
    memo()->setSpecimenText(QString());
    QTest::sendKeyEvent(QTest::Click, memo(), Qt::Key_unknown, QStringLiteral("中"),
                        Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, memo(), Qt::Key_unknown, QStringLiteral("Ж"), Qt::NoModifier);
    QTest::keyClick(memo(), Qt::Key_Backspace); // keys that are commands still work
    QTest::sendKeyEvent(QTest::Click, memo(), Qt::Key_unknown, QStringLiteral("ё"), Qt::NoModifier);
    QCOMPARE(memo()->specimenText(), QStringLiteral("?ё"));
}

void TestWindow::kodirowkaMethod()
{
    QCOMPARE(int(TForm1::kodirowka(0xC8)), 0x08);
    QCOMPARE(int(TForm1::kodirowka(0xE0)), 0xE0);
}

// The program's start-up loads Qt's own Russian texts for the standard buttons and dialogs.
void TestWindow::qtSpeaksRussian()
{
    prepareApplication(*qApp);
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
    QCOMPARE(QLocale().language(), QLocale::Russian);
}

void TestWindow::screenshot()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QVERIFY(QDir().mkpath(dir));
    const QString file =
        dir + QStringLiteral("/window-%1.png").arg(QGuiApplication::platformName());
    QVERIFY(m_form->grab().save(file));
    qInfo("screenshot: %s (window font %s, editor font %s)", qPrintable(file),
          qPrintable(QFontInfo(m_form->font()).family()),
          qPrintable(QFontInfo(memo()->font()).family()));
}

ZELTIS_GUI_TEST_MAIN(TestWindow)
#include "test_window.moc"
