// The real window on a real X server, as a user meets it: Xvfb under openbox, xfwm4 or no
// window manager (tests/x11/x11-session makes the session), driven with xdotool, and checked in
// what the X server holds (xprop, xwininfo), not in what the widgets believe.
#include "GuiTestMain.h"
#include "Modal.h"
#include "SimPeer.h"
#include "SpecimenEditor.h"
#include "SpecimenText.h"
#include "Startup.h"
#include "Unit1.h"
#include "WaitUntil.h"
#include "WholeFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int Deadline = 10000; // ms, for anything the X server or a window manager does

// Runs one of the X tools to its end while the window keeps handling its events: a tool may
// wait for the window manager, and the window manager for us.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // xprop's strings
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, Deadline)) {
        process.kill();
        process.waitForFinished();
        qWarning("%s %s did not finish", qUtf8Printable(program),
                 qUtf8Printable(arguments.join(' ')));
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString xdotool(const QStringList &arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments);
}

// A property of a window as xprop shows it after " = ", or empty if the window has none.
QString property(const QString &window, const char *name)
{
    QStringList where = window == QLatin1String("root")
                            ? QStringList{QStringLiteral("-root")}
                            : QStringList{QStringLiteral("-id"), window};
    where << QLatin1String(name);
    const QString shown = runTool(QStringLiteral("xprop"), where);
    const qsizetype at = shown.indexOf(QLatin1String(" = "));
    return at < 0 ? QString() : shown.mid(at + 3).trimmed();
}

QString windowId(const QWidget *widget)
{
    return QString::number(widget->winId());
}

// The caption as the window system has it.
QString netWmName(const QString &window)
{
    QString name = property(window, "_NET_WM_NAME");
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
        name = name.mid(1, name.size() - 2);
    return name;
}

QList<int> numbers(const QString &text)
{
    QList<int> list;
    static const QRegularExpression number(QStringLiteral("-?\\d+"));
    for (auto match = number.globalMatch(text); match.hasNext();)
        list << match.next().captured().toInt();
    return list;
}

// The frame a window manager put around the window: _NET_FRAME_EXTENTS is left, right, top,
// bottom.
QMargins frameExtents(const QString &window)
{
    const QList<int> extents = numbers(property(window, "_NET_FRAME_EXTENTS"));
    if (extents.size() != 4)
        return {};
    return {extents[0], extents[2], extents[1], extents[3]};
}

// Where the X server has the window (its client area), in root coordinates.
QRect clientGeometry(const QString &window)
{
    const QString info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const auto field = [&](const char *label) {
        const QRegularExpression line(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)"));
        const auto match = line.match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height")};
}

// The whole screen as it is now, beside the test program, to see what went wrong.
void screenshot(const QString &what)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    const QString file =
        QStringLiteral("%1/x11-%2-%3.png").arg(dir, qEnvironmentVariable("ZELTIS_X11_WM"), what);
    if (QGuiApplication::primaryScreen()->grabWindow(0).save(file))
        qInfo("screenshot: %s", qUtf8Printable(file));
}

bool windowManagerRuns()
{
    return runTool(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QLatin1String("window id #"));
}

// The part of the screen that windows may take, as the window manager says, or all of it.
QRect workArea()
{
    const QList<int> area = numbers(property(QStringLiteral("root"), "_NET_WORKAREA"));
    if (area.size() >= 4)
        return {area[0], area[1], area[2], area[3]};
    const QList<int> root = numbers(runTool(QStringLiteral("xwininfo"), {QStringLiteral("-root")})
                                        .section(QStringLiteral("Width:"), 1)
                                        .section(QStringLiteral("Depth:"), 0, 0));
    return root.size() == 2 ? QRect(0, 0, root[0], root[1]) : QRect();
}

// A real click of the pointer, where the X server has the widget.
void click(const QWidget *widget, QPoint at = {-1, -1})
{
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    const QPoint global = widget->mapToGlobal(at);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
             QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void type(const QString &text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

void key(const QString &keys)
{
    xdotool({QStringLiteral("key"), keys});
}

// Waits for a dialog of Qt's to have the keyboard; a native dialog is a window of the desktop's.
bool waitActive(QWidget *dialog)
{
    return waitUntil([&] { return dialog->isActiveWindow(); }, Deadline);
}

bool popupOpen()
{
    return QApplication::activePopupWidget() && QApplication::activePopupWidget()->isVisible();
}

QPushButton *dialogButton(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    return buttons ? buttons->button(which) : nullptr;
}

// Fails the test when a setting it needs is missing and scripts/test runs it (which installs
// everything); skips it otherwise.
#define REQUIRE_OR_SKIP(condition, reason)                                                         \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            if (qEnvironmentVariableIsSet("ZELTIS_REQUIRE_X11"))                                   \
                QFAIL(reason);                                                                     \
            QSKIP(reason);                                                                         \
        }                                                                                          \
    } while (false)

} // namespace

class TestX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void captions_data();
    void captions();
    void firstClickAfterDialog_data();
    void firstClickAfterDialog();
    void outerFrame();
    void nativeDialogs();

private:
    template <typename T> T *part(const char *name) { return findPart<T>(m_form.get(), name); }
    // Opens a menu item the way a user does: the menu, then the item.
    void chooseMenuItem(const char *item);
    void showForm();

    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestX11::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             qUtf8Printable(QGuiApplication::platformName()));
    prepareApplication(*qApp);
    modalTimeoutMs = Deadline;
    qInfo("window manager: %s", qgetenv("ZELTIS_X11_WM").constData());
}

void TestX11::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestX11::cleanup()
{
    if (QTest::currentTestFailed())
        screenshot(QStringLiteral("%1-%2").arg(
            QLatin1String(QTest::currentTestFunction()),
            QString::fromUtf8(QTest::currentDataTag()).section(':', 0, 0)));
    m_form.reset();
    QVERIFY(!popupOpen());
}

void TestX11::showForm()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get(), Deadline));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get(), Deadline));
    // Under a window manager the window takes its size once the frame is told: the clicks go
    // where the window is then.
    if (windowManagerRuns()) {
        const QString window = windowId(m_form.get());
        QVERIFY2(waitUntil([&] {
                     const QRect client = clientGeometry(window);
                     return client.marginsAdded(frameExtents(window)).size() == TForm1::OuterSize &&
                            client == m_form->geometry();
                 }),
                 "the window did not settle in its frame");
    }
}

void TestX11::chooseMenuItem(const char *item)
{
    auto *menu = part<QMenu>("N1");
    click(m_form->menuBar(), m_form->menuBar()->actionGeometry(menu->menuAction()).center());
    QVERIFY(waitUntil([&] { return menu->isVisible(); }, Deadline));
    click(menu, menu->actionGeometry(part<QAction>(item)).center());
}

void TestX11::captions_data()
{
    QTest::addColumn<QString>("dialog"); // the window's own caption where empty
    QTest::addColumn<QString>("caption");
    QTest::newRow("main window") << QString() << "ЗЕЛТИС - ПЕЧАТЬ";
    QTest::newRow("open dialog") << "OpenDialog1"
                                 << "Открыть";
    QTest::newRow("save dialog") << "SaveDialog1"
                                 << "Сохранить как";
    QTest::newRow("saved message") << "SavedMessage"
                                   << "Сообщение";
    QTest::newRow("file error") << "FileErrorDialog"
                                << "Ошибка";
    QTest::newRow("line limit") << "LineLimitDialog"
                                << "Ошибка";
}

// The captions exactly as the window system has them, for window managers to show.
void TestX11::captions()
{
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    showForm();
    if (QTest::currentTestFailed())
        return;
    if (dialog.isEmpty()) {
        QCOMPARE(netWmName(windowId(m_form.get())), caption);
        return;
    }

    QString held;
    onModal(dialog, [&](QWidget *modal) {
        if (QTest::qWaitForWindowExposed(modal, Deadline))
            waitUntil([&] { return !(held = netWmName(windowId(modal))).isEmpty(); }, Deadline);
        dismiss(modal);
    });
    // The file dialog on the way to the message or the error.
    const auto answer = [](const char *name, const QString &file) {
        onModal(QLatin1String(name), [file](QWidget *modal) {
            auto *fileDialog = qobject_cast<QFileDialog *>(modal);
            fileDialog->selectFile(file);
            static_cast<QDialog *>(fileDialog)->accept();
        });
    };
    std::unique_ptr<SimPeer> sim;
    if (dialog == QLatin1String("OpenDialog1")) {
        part<QAction>("N2")->trigger();
    } else if (dialog == QLatin1String("SaveDialog1")) {
        part<QAction>("N3")->trigger();
    } else if (dialog == QLatin1String("SavedMessage")) {
        answer("SaveDialog1", path(QStringLiteral("a.chek")));
        part<QAction>("N3")->trigger();
    } else if (dialog == QLatin1String("FileErrorDialog")) {
        answer("OpenDialog1", path(QStringLiteral("нет такого.chek")));
        part<QAction>("N2")->trigger();
    } else {
        sim = std::make_unique<SimPeer>();
        part<QComboBox>("ComboBox1")->setEditText(sim->devicePath());
        part<TMemo>("Memo1")->setSpecimenText(QStringLiteral("x\n").repeated(255));
        part<QPushButton>("Button1")->click();
    }
    QCOMPARE(held, caption);
}

void TestX11::firstClickAfterDialog_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("typed"); // into the name field
    QTest::addColumn<QString>("close"); // the file dialog
    QTest::newRow("load: Enter with the completion list open") << false << "receipt.chek"
                                                               << "Enter";
    QTest::newRow("save: Enter with the completion list open") << true << "receipt.chek"
                                                               << "Enter";
    QTest::newRow("load: Escape") << false << ""
                                  << "Escape";
    QTest::newRow("save: the dialog's button") << true << "new.chek"
                                               << "button";
}

// Whichever way a file dialog closes, the next click in the window is not lost: it prints.
void TestX11::firstClickAfterDialog()
{
    QFETCH(bool, saving);
    QFETCH(QString, typed);
    QFETCH(QString, close);
    QVERIFY(writeAll(path(QStringLiteral("receipt.chek")), "\xC8\xD2\xCE\xC3\r\n")); // ИТОГ
    const QString file = typed.isEmpty() ? QString() : path(typed);
    SimPeer sim;
    showForm();
    if (QTest::currentTestFailed())
        return;
    part<QComboBox>("ComboBox1")->setEditText(sim.devicePath());

    QString problem;
    onModal(QLatin1String(saving ? "SaveDialog1" : "OpenDialog1"), [&](QWidget *modal) {
        if (!waitActive(modal)) {
            problem = QStringLiteral("the file dialog never had the keyboard");
            qobject_cast<QDialog *>(modal)->reject();
            return;
        }
        if (!file.isEmpty()) {
            key(QStringLiteral("ctrl+a"));
            type(file);
        }
        if (close == QLatin1String("Enter")) {
            // What the user sees: the list offers the file, and Enter takes the typed name.
            if (!waitUntil(popupOpen, Deadline))
                problem = QStringLiteral("the completion list did not open");
            key(QStringLiteral("Return"));
        } else if (close == QLatin1String("Escape")) {
            key(QStringLiteral("Escape"));
        } else {
            click(dialogButton(modal, saving ? QDialogButtonBox::Save : QDialogButtonBox::Open));
        }
        if (!waitUntil([&] { return !modal->isVisible(); }, Deadline)) {
            problem = QStringLiteral("the file dialog did not close");
            qobject_cast<QDialog *>(modal)->reject();
        }
    });
    if (saving) {
        // The message after the save is closed with the mouse: that click too must count.
        onModal(QStringLiteral("SavedMessage"), [&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!QTest::qWaitForWindowExposed(box, Deadline))
                problem = QStringLiteral("the message was not shown");
            click(box->button(QMessageBox::Ok));
            if (!waitUntil([&] { return !box->isVisible(); }, Deadline)) {
                problem = QStringLiteral("the first click on OK in the message was lost");
                box->button(QMessageBox::Ok)->click();
            }
        });
    }
    chooseMenuItem(saving ? "N3" : "N2");
    if (QTest::currentTestFailed())
        return;
    const bool loads = !saving && !file.isEmpty();
    const QString status = loads ? QStringLiteral("Загружен новый чек.") : QString();
    QVERIFY(waitUntil(
        [&] { return !QApplication::activeModalWidget() && m_form->statusPanel(1) == status; },
        Deadline));
    QVERIFY2(problem.isEmpty(), qUtf8Printable(problem));
    if (saving)
        QCOMPARE(readAll(file), specimen::toFileBytes(TForm1::initialSpecimen()));
    if (loads)
        QCOMPARE(part<TMemo>("Memo1")->specimenText(), QStringLiteral("ИТОГ\n"));

    click(part<QPushButton>("Button1"));
    QVERIFY2(waitUntil([&] { return sim.receipts().size() == 1; }, 5000),
             "the first click on \"Печать\" printed nothing");
    QCOMPARE(m_form->statusPanel(1), QStringLiteral("Чек направлен на печать."));
}

// The outer size is the design's 417 x 437 once a window manager tells its frame, and the frame
// stands in the middle of the screen. Without one the window keeps the assumed classic frame.
void TestX11::outerFrame()
{
    showForm();
    if (QTest::currentTestFailed())
        return;
    const QString window = windowId(m_form.get());
    const QRect area = workArea();
    QRect client;
    QRect outer;
    if (!windowManagerRuns()) {
        waitUntil([&] { return (client = clientGeometry(window)).size() == TForm1::ClientSize; },
                  Deadline);
        QCOMPARE(client.size(), TForm1::ClientSize);
        outer = client;
    } else {
        QMargins frame;
        QVERIFY2(waitUntil([&] { return !(frame = frameExtents(window)).isNull(); }, Deadline),
                 "the window manager set no _NET_FRAME_EXTENTS");
        waitUntil(
            [&] {
                client = clientGeometry(window);
                outer = client.marginsAdded(frameExtents(window));
                return outer.size() == TForm1::OuterSize;
            },
            Deadline);
        QCOMPARE(outer.size(), TForm1::OuterSize);
        QCOMPARE(m_form->frameGeometry().size(), TForm1::OuterSize);
    }
    const QPoint offCentre = outer.center() - area.center();
    QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
             qUtf8Printable(QStringLiteral("frame %1,%2 %3x%4 in %5,%6 %7x%8")
                                .arg(outer.x())
                                .arg(outer.y())
                                .arg(outer.width())
                                .arg(outer.height())
                                .arg(area.x())
                                .arg(area.y())
                                .arg(area.width())
                                .arg(area.height())));
}

// Where the desktop offers its own file dialog (here GTK's, through Qt's platform theme), the
// program uses it, and saving and loading work through it.
void TestX11::nativeDialogs()
{
    {
        const QFileDialog probe;
        REQUIRE_OR_SKIP(!probe.findChild<QTreeView *>(),
                        "no file dialog of the desktop's: run with QT_QPA_PLATFORMTHEME=gtk3 and "
                        "qt6-gtk-platformtheme installed");
    }
    showForm();
    if (QTest::currentTestFailed())
        return;
    // The desktop's dialog is no widget of ours: it is found by its caption.
    const auto answer = [&](const char *name, const QString &caption, const QString &file,
                            QString *problem) {
        onModal(QLatin1String(name), [=](QWidget *modal) {
            QString window;
            waitUntil(
                [&] {
                    window =
                        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--name"), QStringLiteral("^%1$").arg(caption)})
                            .trimmed();
                    return !window.isEmpty();
                },
                Deadline);
            if (window.isEmpty()) {
                *problem = QStringLiteral("no window \"%1\"").arg(caption);
                qobject_cast<QDialog *>(modal)->reject();
                return;
            }
            window = window.section('\n', 0, 0);
            if (!waitUntil(
                    [&] {
                        return xdotool({QStringLiteral("getactivewindow")}).trimmed() == window;
                    },
                    Deadline))
                xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
            // A whole path, typed as the save dialog's name or into the open dialog's location.
            auto *fileDialog = qobject_cast<QFileDialog *>(modal);
            if (fileDialog->acceptMode() == QFileDialog::AcceptOpen)
                key(QStringLiteral("ctrl+l"));
            key(QStringLiteral("ctrl+a"));
            type(file);
            // GTK drops an Enter that comes while it still looks the typed folder up; a user
            // presses it again. Only while GTK's dialog has the keyboard, so that no Enter
            // reaches the window.
            for (int tries = 0; tries < 5 && modal->isVisible(); ++tries) {
                if (xdotool({QStringLiteral("getactivewindow")}).trimmed() != window)
                    break;
                key(QStringLiteral("Return"));
                waitUntil([&] { return !modal->isVisible(); }, 2000);
            }
            if (modal->isVisible()) {
                *problem = QStringLiteral("the dialog \"%1\" did not take %2").arg(caption, file);
                screenshot(QStringLiteral("native-%1").arg(QLatin1String(name)));
                qobject_cast<QDialog *>(modal)->reject();
            }
        });
    };

    const QString saved = path(QStringLiteral("saved.chek"));
    QString problem;
    part<TMemo>("Memo1")->setSpecimenText(QStringLiteral("ИТОГ\n"));
    answer("SaveDialog1", QStringLiteral("Сохранить как"), saved, &problem);
    QString message;
    onModal(QStringLiteral("SavedMessage"), [&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        message = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    part<QAction>("N3")->trigger();
    QVERIFY2(problem.isEmpty(), qUtf8Printable(problem));
    QCOMPARE(message, QStringLiteral("Файл  сохранен."));
    QCOMPARE(readAll(saved), QByteArray("\xC8\xD2\xCE\xC3\r\n"));

    const QString other = path(QStringLiteral("other.chek"));
    QVERIFY(writeAll(other, "\xD1\xCF\xC0\xD1\xC8\xC1\xCE\r\n")); // СПАСИБО
    answer("OpenDialog1", QStringLiteral("Открыть"), other, &problem);
    part<QAction>("N2")->trigger();
    QVERIFY2(problem.isEmpty(), qUtf8Printable(problem));
    QCOMPARE(part<TMemo>("Memo1")->specimenText(), QStringLiteral("СПАСИБО\n"));
    QCOMPARE(m_form->statusPanel(1), QStringLiteral("Загружен новый чек."));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "test_x11 needs an X server of its own: run it through "
                        "tests/x11/x11-session\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestX11 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_x11.moc"
