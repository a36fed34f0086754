// The real window under Qt's offscreen platform (and xcb under Xvfb), driven like a user
// would: its parts and their look, the port field, the print button with the simulated register
// at the far end of a real serial line, the exit. The editor's layout is in tests/editor, the
// file menu in test_file_menu.cpp.
#include "CommPortDriver.h"
#include "FailureTexts.h"
#include "FixedPitch.h"
#include "Fixtures.h"
#include "FormParts.h"
#include "GuiTestMain.h"
#include "ManualFile.h"
#include "Messages.h"
#include "Modal.h"
#include "OtherPrograms.h"
#include "SimPeer.h"
#include "SpecimenEditor.h"
#include "Startup.h"
#include "System.h"
#include "TextFit.h"
#include "Unit1.h"
#include "WindowSystem.h"
#include "WindowTexts.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <thread>

Q_DECLARE_METATYPE(PortHolder) // a data table's column under Qt 5

namespace {

// What a widget shows when the pointer rests on it.
QString shownToolTip(QWidget *widget)
{
    // The event carries the point twice, in the widget's own coordinates and on the screen, as Qt
    // does for a real hover. The centre lies inside the widget whatever its size.
    const QPoint at = widget->rect().center();
    QHelpEvent rest(QEvent::ToolTip, at, widget->mapToGlobal(at));
    // sendEvent returns after the widget has handled the event, so the tooltip's state can be read
    // on the next line without waiting out the hover delay. An empty result means that no tooltip
    // is up.
    QApplication::sendEvent(widget, &rest);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// What the system is asked to open, caught by the handler that QDesktopServices calls for a
// scheme instead of the system's own.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

class TestWindow : public QObject, private FormParts
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void layoutAndLook();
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
    void holderNamesStandAsTheyAre();
    void busyHintSaysWhoHolds_data();
    void busyHintSaysWhoHolds();
    void lineLimitDialog();
    void inputDuringPrintIsDropped();
    void exitFreesPort_data();
    void exitFreesPort();
    void kodirowkaMethod();
    void qtSpeaksRussian();
    void textsFit_data();
    void textsFit();
    void cutTextShowsItsToolTip();
    void accessibleNames();
    void f1OpensManual();
    void manualFoundWhereItIs_data();
    void manualFoundWhereItIs();
    void screenshot();
};

void TestWindow::init()
{
    showForm();
}

void TestWindow::cleanup()
{
    closeForm();
}

void TestWindow::startState()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("ЗЕЛТИС - ПЕЧАТЬ"));
    QCOMPARE(panel(0), QString());
    QCOMPARE(panel(1), QString());
    // The text ends with a newline, yet the next check expects 11 lines and not 12: the closing
    // newline ends the last line and opens no further one.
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
    QVERIFY2(odd.isEmpty(), qUtf8Printable(odd));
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
    QVERIFY(bar->height() >= 19); // taller where the font takes more: see textsFit
    QVERIFY(bar->isSizeGripEnabled());
    QCOMPARE(part<QLabel>("StatusBar1Panel0")->width(), 50);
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
                 qUtf8Printable(QApplication::focusWidget()->objectName()));
    }
    QCOMPARE(memo()->specimenText(), TForm1::initialSpecimen()); // Tab moved, typed nothing
}

// The window can grow, but the parts keep their designed places; the status bar alone is expected
// to follow the new width and the bottom edge.
void TestWindow::resizeKeepsParts()
{
    m_form->resize(700, 600);
    // The window system may apply a new size some time after the call, so the test polls for it
    // before it measures the parts.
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
    // Rows count from 0, so row 4 is COM5.
    const QModelIndex com5 = view->model()->index(4, 0);
    // The click below needs the row's rectangle inside the viewport, so the row is scrolled into
    // view first.
    view->scrollTo(com5);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(com5).center());
    QTRY_COMPARE(portField()->currentText(), QStringLiteral("COM5"));
    QCOMPARE(panel(0), QStringLiteral("COM5"));
    // Choosing a port clears the message panel: "Чек редактируется..." from the key press above
    // must be gone.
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
    // The typed letters give way to the item's capitals. After "com" the digit 5 replaces a
    // completed, selected part, so no 1 is left behind it.
    QTest::newRow("com5 takes the item's spelling") << "com5"
                                                    << "COM5"
                                                    << "";
    // "com1" is already a whole item, but typing must be able to go on: the second 1 is added at
    // the end and the longer item matches.
    QTest::newRow("com1 and 1 more is COM11") << "com11"
                                              << "COM11"
                                              << "";
    // After "c" the field holds COM1 with OM1 selected. Backspace removes that selection and
    // leaves "C"; if deleting completed the text again, COM1 would come straight back and the user
    // could not shorten it.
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
    // Home and Delete take away the leading slash, so "/dev/ttyUSB0" becomes "dev/ttyUSB0". The
    // edit happens away from the end of the text and must not disturb the rest.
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
    // The field starts with COM1, so it is emptied first; otherwise the row's keys would be added
    // to that name.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(panel(0), QString());
    // Going through the string by QChar works because the three key symbols, like the other
    // characters in the rows, take one UTF-16 unit each.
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
    // The focus must really have left the field, or the two checks after this would say nothing
    // about leaving it. The print button is next, as in tabOrder().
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
    // This shows that the name does not fit into the 50 pixel panel. If it did, the tooltip would
    // not be needed and the check below would prove little.
    QVERIFY(port->fontMetrics().horizontalAdvance(device) > port->contentsRect().width());
    QCOMPARE(shownToolTip(port), device);

    // The tooltip has to hold through a failed print and then a successful one, since both write
    // to the status bar as well.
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
    // The property is read here instead of calling shownToolTip(), so a tip still on the screen
    // from the checks above cannot influence the result.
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
    for (const QString &name : detected)
        QVERIFY2(thisSystem::isListedPortName(name), qUtf8Printable(name));
    // One that the test's setting mapped into the system's list (under Wine, a COM port beyond
    // COM11) comes after the eleven.
    const QString mapped = qEnvironmentVariable("ZELTIS_LISTED_PORT");
    if (!mapped.isEmpty())
        QVERIFY2(detected.contains(mapped), qUtf8Printable(detected.join(' ')));
    portField()->hidePopup();
    QCOMPARE(portField()->currentText(), sim.devicePath());
}

void TestWindow::keyInEditor()
{
    QSignalSpy changes(memo(), &QPlainTextEdit::textChanged);
    QTest::keyClick(memo(), Qt::Key_A);
    // One key press has to give exactly one change signal; a second would mean that the editor
    // altered the text again in reply to its own change.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(panel(1), QStringLiteral("Чек редактируется..."));
    QCOMPARE(panel(0), QString());
}

void TestWindow::printThroughButton()
{
    SimPeer sim;
    setPort(sim.devicePath());
    clickPrint();
    // The bytes arrive at the far end of the line in their own time, so the test waits for a whole
    // receipt before comparing. The hex form makes a difference readable in the log.
    QVERIFY(sim.waitForReceipts(1));
    QCOMPARE(sim.bytes().toHex(' '), fixtures::initialSpecimenStream().toHex(' '));
    QCOMPARE(panel(0), sim.devicePath());
    QCOMPARE(panel(1), QStringLiteral("Чек направлен на печать."));
    // The port is open just for the print: afterwards another opener must be able to take it, and
    // no override cursor may be left behind.
    QVERIFY(portIsFree(sim.devicePath()));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestWindow::printFailsToOpen_data()
{
    QTest::addColumn<QString>("name"); // %sim: the simulated register's device
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("says"); // %pid: the other program's process id
    QTest::addColumn<QStringList>("doesNotSay");
    thisSystem::addPrintFailureRows();
    QTest::newRow("COM1 in Cyrillic letters")
        << QStringLiteral("СОМ1") << ""
        << QStringList{"Такого порта нет.", "русские буквы", "латинскими буквами: COM1."}
        << QStringList{"dialout", "блокировки", "locking"};
    // The name is opened as typed, spaces and all; the port panel shows " COM250" just like
    // "COM250", so the hint must say it.
    QTest::newRow("space before the name")
        << " COM250"
        << ""
        << QStringList{"Такого порта нет.", "Имя порта начинается с пробела: « COM250».",
                       "Наберите его без пробелов: COM250."}
        << QStringList{"кончается", "русские"};
    QTest::newRow("spaces after the name")
        << "COM250  "
        << "" << QStringList{"Имя порта кончается пробелом: «COM250  ».", "без пробелов: COM250."}
        << QStringList{"начинается"};
    QTest::newRow("spaces on both sides")
        << " COM250 "
        << ""
        << QStringList{"Имя порта начинается и кончается пробелом: « COM250 ».",
                       "без пробелов: COM250."}
        << QStringList{};
    QTest::newRow("a tab before the name")
        << "\tCOM250"
        << "" << QStringList{"Имя порта начинается с пробела", "без пробелов: COM250."}
        << QStringList{};
    QTest::newRow("only spaces") << "   "
                                 << "" << QStringList{"Имя порта состоит из одних пробелов."}
                                 << QStringList{"без пробелов:"};
    // One name for both mends, given once: in the Latin letters' hint.
    QTest::newRow("space before COM1 in Cyrillic letters")
        << QStringLiteral(" СОМ1") << ""
        << QStringList{"Имя порта начинается с пробела: « СОМ1». Наберите его без пробелов.",
                       "латинскими буквами: COM1."}
        << QStringList{"без пробелов: ", "латинскими буквами:  COM1"};
    QTest::newRow("no spaces, no word of them")
        << "COM250"
        << "" << QStringList{"Такого порта нет."} << QStringList{"пробел"};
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
    if (std::any_of(name.cbegin(), name.cend(),
                    [](QChar c) { return c.unicode() > 0x7f || c.unicode() < 0x20; })) {
        // Pasted, as from one of the program's messages or a table: the test's keys are
        // printable ASCII only.
        portField()->lineEdit()->selectAll();
        QGuiApplication::clipboard()->setText(name);
        QTest::keyClick(portField()->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(portField()->currentText(), name);
    } else {
        setPort(name);
    }
    if (setting == QLatin1String("nobody")) {
        if (!isRoot())
            QSKIP("needs root, to take the rights of another user for a while");
        QVERIFY(runAsNobody([this] { clickPrint(); }));
    } else {
        clickPrint();
    }

    QCOMPARE(panel(0), name);
    QCOMPARE(panel(1), QStringLiteral("Ошибка подключения СОМ порта."));
    const QString hint = part<QLabel>("StatusBar1Panel1")->toolTip();
    for (const QString &text : std::as_const(says))
        QVERIFY2(hint.contains(text), qUtf8Printable(hint));
    for (const QString &text : std::as_const(doesNotSay))
        QVERIFY2(!hint.contains(text), qUtf8Printable(hint));
    QCOMPARE(sim.bytes(), QByteArray());

    setPort(QStringLiteral("COM2")); // a new port name clears the old hint
    QCOMPARE(part<QLabel>("StatusBar1Panel1")->toolTip(), QString());
}

// A program may give itself any name, "%1" among them: the tooltip shows it as it is, with its
// process id and the count of the others after it.
void TestWindow::holderNamesStandAsTheyAre()
{
    OpenFailure failure;
    failure.kind = OpenFailure::Busy;
    failure.holders = {{812, QStringLiteral("x%1y")},
                       {813, QStringLiteral("%2")},
                       {814, QStringLiteral("a")},
                       {815, QStringLiteral("b")}};
    const QString hint = openFailureHint(failure, QStringLiteral("COM1"));
    QVERIFY2(hint.contains(QStringLiteral("x%1y (процесс 812), %2 (процесс 813), a (процесс 814) "
                                          "и ещё 1")),
             qUtf8Printable(hint));
}

// A holder that only the port's lock file names is a process id and no more; one found with the
// port open but whose name could not be read is still one of the programs listed.
void TestWindow::busyHintSaysWhoHolds_data()
{
    QTest::addColumn<QList<PortHolder>>("holders");
    QTest::addColumn<QString>("begins");
    QTest::newRow("nobody named") << QList<PortHolder>{}
                                  << QStringLiteral("Порт занят другой программой. ");
    QTest::newRow("the lock file's process")
        << QList<PortHolder>{{812, QString(), true}}
        << QStringLiteral("Порт занят другой программой (процесс 812). ");
    QTest::newRow("a process without a name")
        << QList<PortHolder>{{812, QString()}}
        << QStringLiteral("Порт занят другой программой: процесс 812. ");
    QTest::newRow("a program") << QList<PortHolder>{{812, QStringLiteral("minicom")}}
                               << QStringLiteral(
                                      "Порт занят другой программой: minicom (процесс 812). ");
}

void TestWindow::busyHintSaysWhoHolds()
{
    QFETCH(QList<PortHolder>, holders);
    QFETCH(QString, begins);
    OpenFailure failure;
    failure.kind = OpenFailure::Busy;
    failure.holders = holders;
    const QString hint = openFailureHint(failure, QStringLiteral("COM1"));
    QVERIFY2(hint.startsWith(begins), qUtf8Printable(hint));
}

void TestWindow::lineLimitDialog()
{
    SimPeer sim;
    setPort(sim.devicePath());
    // 255 lines are the smallest receipt beyond the limit of 254.
    memo()->setSpecimenText(QStringLiteral("x\n").repeated(255));
    QCOMPARE(memo()->specimenLineCount(), 255);
    bool seen = false;
    // The handler has to be set before the click: the dialog runs its own event loop inside
    // clickPrint(), which does not return until OK is pressed from here.
    onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->windowTitle(), QStringLiteral("Ошибка"));
        QCOMPARE(box->text(), QStringLiteral("В чеке должно быть не более 254 строки !"));
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!portIsFree(sim.devicePath())); // still open while the dialog is up
        QCOMPARE(panel(1), QStringLiteral("СОМ подключен."));
        box->button(QMessageBox::Ok)->click();
    });
    clickPrint();
    // The checks in the handler run only if a dialog came up; without this flag the test could
    // pass with none of them made.
    QVERIFY(seen);
    QVERIFY(portIsFree(sim.devicePath()));
    QCOMPARE(panel(1), QStringLiteral("Чек не отправлен: в нём больше 254 строк."));
    // Bytes sent by mistake would need a moment to cross the line, so the test waits before it
    // claims that the register got nothing, not even a line count.
    QTest::qWait(100);
    QCOMPARE(sim.bytes(), QByteArray());
}

void TestWindow::inputDuringPrintIsDropped()
{
    SimPeer sim({.noReply = true}); // two lines wait out their answers: about a second
    setPort(sim.devicePath());
    memo()->setSpecimenText(QStringLiteral("1\n2\n"));
    // The GUI thread is busy inside clickPrint(), so the input has to come from a second thread.
    // postEvent() may be called from any thread, and the event queue takes ownership of the
    // events.
    std::thread user([&] {
        // The first byte shows that the print is under way. Input posted earlier would not test
        // what happens during it; if no byte comes, nothing is posted.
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
    // Events still queued are delivered now, so input that was merely put off, and not dropped,
    // would change the text or start a second print here.
    QCoreApplication::processEvents();
    QCOMPARE(memo()->specimenText(), QStringLiteral("1\n2\n"));
    QVERIFY(sim.waitForReceipts(1));
    QTest::qWait(50);
    QCOMPARE(sim.receipts().size(), size_t(1)); // the click that came meanwhile printed nothing
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestWindow::exitFreesPort_data()
{
    QTest::addColumn<bool>("button"); // "Выход", or the window's close
    QTest::newRow("exitButton") << true;
    QTest::newRow("windowClose") << false;
}

void TestWindow::exitFreesPort()
{
    QFETCH(bool, button);
    SimPeer sim;
    setPort(sim.devicePath());
    clickPrint();
    if (button)
        QTest::mouseClick(part<QPushButton>("Button2"), Qt::LeftButton);
    else
        QVERIFY(m_form->close());
    QVERIFY(!m_form->isVisible());
    QVERIFY(portIsFree(sim.devicePath()));
}

void TestWindow::kodirowkaMethod()
{
    // One code that is converted, 0xC8 to 0x08, and one that comes back unchanged.
    QCOMPARE(int(TForm1::kodirowka(0xC8)), 0x08);
    QCOMPARE(int(TForm1::kodirowka(0xE0)), 0xE0);
}

// The program's start-up loads Qt's own Russian texts for the standard buttons and dialogs.
void TestWindow::qtSpeaksRussian()
{
    // This has to come before the message box is made, since the box takes its button texts from
    // the translations installed by then. The application keeps the change, so screenshot(), which
    // runs later, has it too.
    prepareApplication(*qApp);
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
    QCOMPARE(QLocale().language(), QLocale::Russian);
}

// Every text the window shows in the advice and the status panels, with the longest numbers
// it can have, fits its place as the screen draws it.
void TestWindow::textsFit_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("text");
    const QString panel = QStringLiteral("StatusBar1Panel1");
    namespace t = printing::text;
    const struct
    {
        const char *name;
        QString place, text;
    } rows[] = {
        {"advice", QStringLiteral("Label1"), window::text::lineAdvice()},
        {"longest listed port", QStringLiteral("StatusBar1Panel0"), QStringLiteral("COM11")},
        {"editing", panel, window::text::editing()},
        {"loaded", panel, window::text::loaded()},
        {"connected", panel, t::connected()},
        {"connect failed", panel, t::connectFailed()},
        {"sent", panel, t::sent()},
        {"sent, no reply", panel, t::sentWithoutReply()},
        {"sent without waiting", panel, t::sentWithoutWaiting()},
        {"transfer failed", panel, t::transferFailed()},
        {"not sent, too many lines", panel, t::notSentTooManyLines()},
        {"progress", panel, t::progress(254, 254, printing::Waiting::Answers)},
        {"progress, unanswered", panel, t::progress(254, 254, printing::Waiting::Unanswered)},
        {"progress, not waiting", panel, t::progress(254, 254, printing::Waiting::NotWaiting)},
        {"progress, late answers", panel, t::progress(254, 254, printing::Waiting::LateAnswers)},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.place << row.text;
}

void TestWindow::textsFit()
{
    QFETCH(QString, place);
    QFETCH(QString, text);
    auto *label = m_form->findChild<QLabel *>(place);
    QVERIFY(label);
    label->setText(text);
    const QString misfits = misfit(label, text);
    QVERIFY2(misfits.isEmpty(), qUtf8Printable(misfits));
    if (place == QLatin1String("StatusBar1Panel1"))
        QCOMPARE(shownToolTip(label), QString()); // nothing more to show
}

// A text that its place cuts shows whole in the panel's tooltip, above the reason of a failure
// where the panel has one.
void TestWindow::cutTextShowsItsToolTip()
{
    auto *message = part<QLabel>("StatusBar1Panel1");
    QTest::keyClick(memo(), Qt::Key_End);
    QTest::keyClick(memo(), Qt::Key_X);
    QCOMPARE(shownToolTip(message), QString());
    m_form->resize(120, m_form->height()); // a window the user made narrow
    QTRY_VERIFY(!misfit(message, message->text()).isEmpty());
    QCOMPARE(shownToolTip(message), QStringLiteral("Чек редактируется..."));

    setPort(QStringLiteral("no-such-port"));
    clickPrint();
    QCOMPARE(panel(1), QStringLiteral("Ошибка подключения СОМ порта."));
    const QString shown = shownToolTip(message);
    QVERIFY2(shown.startsWith(QStringLiteral("Ошибка подключения СОМ порта.\n")),
             qUtf8Printable(shown));
    QCOMPARE(shown.mid(shown.indexOf('\n') + 1), message->toolTip());
    QVERIFY(!message->toolTip().isEmpty());
}

// What a screen reader says of the parts that have no text of their own to name them; the
// panels' names come before their texts, and a failure's reason is the message's description.
void TestWindow::accessibleNames()
{
    const struct
    {
        const char *part;
        QString name;
        bool described;
    } parts[] = {
        {"Memo1", QStringLiteral("Образец чека"), true},
        {"ComboBox1", QStringLiteral("Порт"), true},
        {"StatusBar1Panel0", QStringLiteral("Порт печати"), false},
        {"StatusBar1Panel1", QStringLiteral("Сообщение"), false},
    };
    for (const auto &p : parts) {
        QWidget *widget = part<QWidget>(p.part);
        if (widget == portField()) // the field that has the focus; Linux names the box by its text
            widget = portField()->lineEdit();
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), p.name);
        QCOMPARE(a->text(QAccessible::Description).isEmpty(), !p.described);
    }
    setPort(QStringLiteral("no-such-port"));
    clickPrint();
    const auto said = [this](const char *name, QAccessible::Text kind) {
        return QAccessible::queryAccessibleInterface(part<QWidget>(name))->text(kind);
    };
    QCOMPARE(said("StatusBar1Panel0", QAccessible::Name),
             QStringLiteral("Порт печати: no-such-port"));
    QCOMPARE(said("StatusBar1Panel1", QAccessible::Name),
             QStringLiteral("Сообщение: Ошибка подключения СОМ порта."));
    QCOMPARE(said("StatusBar1Panel1", QAccessible::Description),
             part<QLabel>("StatusBar1Panel1")->toolTip());
    QVERIFY(!said("StatusBar1Panel1", QAccessible::Description).isEmpty());
}

// The window as it starts, and after a print to a register that did not answer, whose device
// name the port panel cuts; named by the platform and, above 100 %, the scale.
// F1 asks the system to open the manual that the build made, with its picture beside it.
void TestWindow::f1OpensManual()
{
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    const auto unset =
        qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
    m_form->activateWindow(); // its shortcuts work while it is the active window
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTest::keyClick(memo(), Qt::Key_F1);
    QCOMPARE(opened.urls.size(), 1);
    QVERIFY2(opened.urls[0].isLocalFile(), qUtf8Printable(opened.urls[0].toString()));
    const QFileInfo manual(opened.urls[0].toLocalFile());
    QCOMPARE(manual.fileName(), QStringLiteral("manual.html"));
    QVERIFY2(manual.isFile(), qUtf8Printable(manual.filePath()));
    QFile file(manual.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    QVERIFY(page.contains(QLatin1String("charset=utf-8")));
    QVERIFY(page.contains(
        QStringLiteral("<title>zeltis-print: руководство оператора и техника</title>")));
    QVERIFY(page.contains(QStringLiteral("<td>«Чек направлен на печать.»</td>")));
    QVERIFY(page.contains(QLatin1String("src=\"log-window.png\"")));
    QVERIFY(manual.dir().exists(QStringLiteral("log-window.png")));
    QCOMPARE(m_form->findChild<QMessageBox *>(), nullptr);
}

// The first of the system's places that holds the manual as a file, in a program folder of the
// test's own: the installed place before the build tree's.
void TestWindow::manualFoundWhereItIs_data()
{
    QTest::addColumn<QList<int>>("files");
    QTest::addColumn<QList<int>>("folders");
    QTest::addColumn<int>("found");
    const int places = manual::places(QStringLiteral("/p/bin")).size();
    QTest::newRow("nowhere") << QList<int>{} << QList<int>{} << -1;
    QTest::newRow("a folder of its name is no manual") << QList<int>{} << QList<int>{0} << -1;
    for (int i = 0; i < places; ++i)
        QTest::addRow("only place %d", i) << QList<int>{i} << QList<int>{} << i;
    if (places > 1)
        QTest::newRow("every place: the first") << QList<int>{places - 1, 0} << QList<int>{} << 0;
}

void TestWindow::manualFoundWhereItIs()
{
    QFETCH(QList<int>, files);
    QFETCH(QList<int>, folders);
    QFETCH(int, found);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString program = root.filePath(QStringLiteral("prefix/bin"));
    QVERIFY(QDir().mkpath(program));
    const QStringList places = manual::places(program);
    for (const QString &place : places)
        QVERIFY2(place.startsWith(root.path()), qUtf8Printable(place));
    for (int i : files) {
        QVERIFY(QDir().mkpath(QFileInfo(places[i]).path()));
        QFile file(places[i]);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    for (int i : folders)
        QVERIFY(QDir().mkpath(places[i]));
    QCOMPARE(manual::find(program),
             found < 0 ? QString() : QFileInfo(places[found]).absoluteFilePath());
}

void TestWindow::screenshot()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QVERIFY(QDir().mkpath(dir));
    const int percent = qRound(m_form->devicePixelRatioF() * 100);
    const QString name = QStringLiteral("/window-%1%2")
                             .arg(QGuiApplication::platformName(),
                                  percent == 100 ? QString() : QStringLiteral("-%1").arg(percent));
    const QString file = dir + name + QStringLiteral(".png");
    QVERIFY(m_form->grab().save(file));
    qInfo("screenshot: %s (window font %s, editor font %s)", qUtf8Printable(file),
          qUtf8Printable(QFontInfo(m_form->font()).family()),
          qUtf8Printable(QFontInfo(memo()->font()).family()));

    SimPeer silent({.noReply = true});
    memo()->setSpecimenText(QStringLiteral("ИТОГ         =1.11\n"));
    setPort(silent.devicePath());
    clickPrint();
    QCOMPARE(panel(1), QStringLiteral("Чек направлен на печать, но ККМ не ответила."));
    const QString printed = dir + name + QStringLiteral("-printed.png");
    QVERIFY(m_form->grab().save(printed));
    qInfo("screenshot: %s", qUtf8Printable(printed));
}

ZELTIS_GUI_TEST_MAIN(TestWindow)
#include "test_window.moc"
