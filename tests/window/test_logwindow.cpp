// The transfer log's window, as a technician uses it: opened from the menu bar, reading a print
// to the simulated register at the far end of a real serial line, saving and copying the log.
#include "FileMenu.h"
#include "Fixtures.h"
#include "GuiTestMain.h"
#include "Kodirowka.h"
#include "LogRows.h"
#include "Messages.h"
#include "SimPeer.h"
#include "SpecimenEditor.h"
#include "System.h"
#include "TextFit.h"
#include "TransferLog.h"
#include "TransferLogText.h"
#include "Unit1.h"
#include "Unsavable.h"
#include "WholeFiles.h"
#include "WindowSystem.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolTip>

#include <memory>

namespace {

// A stream's line records (the length byte and the characters), each as hex.
QStringList lineRecords(const QByteArray &stream)
{
    QStringList records;
    // Starts past the first byte, which is the number of lines. From 02 01 42 01 43 FF it takes
    // "01 42" at 1 and "01 43" at 3, and stops at 5, before the closing FF. The stream has to be
    // whole: a count or length that runs past its end would be read out of bounds.
    qsizetype at = 1;
    for (int line = 0; line < std::uint8_t(stream[0]); ++line) {
        // Unsigned, since a plain char may be negative from 80 up.
        const int length = std::uint8_t(stream[at]);
        records << QString::fromLatin1(stream.mid(at, 1 + length).toHex(' ').toUpper());
        at += 1 + length;
    }
    return records;
}

} // namespace

class TestLogWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuItemIsTheOnlyAddition();
    void opensWithoutBlockingTheWindow();
    void showsWhatTheRegisterReceived_data();
    void showsWhatTheRegisterReceived();
    void newestFirst();
    void failedOpenAsTheTooltipSays();
    void copiesToTheClipboard();
    void savesUtf8Text();
    void savesAFullLog();
    void firstSaveFolder();
    void failedSaveKeepsOldFile();
    void fitsTheScreen();
    void columnsFitTheirTexts();
    void longSavePathKeepsTheButtons();
    void escapeCloses_data();
    void escapeCloses();
    void accessibleNames();
    void screenshot();

private:
    template <typename T> T *part(const char *name) { return findPart<T>(m_form.get(), name); }
    // Prints the editor's text through the print button to the port named.
    void print(const QString &port, const QString &text = TForm1::initialSpecimen())
    {
        part<TMemo>("Memo1")->setSpecimenText(text);
        part<QComboBox>("ComboBox1")->setEditText(port);
        part<QPushButton>("Button1")->click();
    }
    QWidget *openLog()
    {
        part<QAction>("N4")->trigger();
        auto *log = part<QWidget>("LogWindow");
        if (!QTest::qWaitForWindowExposed(log))
            qWarning("the log window was not shown");
        return log;
    }
    // Presses «Сохранить журнал…» and answers its dialog with path (empty: cancels it).
    FileDialogSeen saveLogAs(const QString &path)
    {
        FileDialogSeen seen;
        answerFileDialog(path, &seen);
        QTest::mouseClick(part<QPushButton>("LogSave"), Qt::LeftButton);
        return seen;
    }
    QString cell(int row, int column)
    {
        const QAbstractItemModel *model = part<QTableView>("LogLines")->model();
        return model->data(model->index(row, column)).toString();
    }

    // The log's buttons, each wholly inside the window and the window inside the screen's free
    // area; a failure's message otherwise.
    QString outOfSight(QWidget *log)
    {
        const QRect room = log->screen()->availableGeometry();
        if (!room.contains(log->frameGeometry()))
            return QStringLiteral("the window %1,%2 %3x%4 leaves the screen's %5x%6")
                .arg(log->frameGeometry().x())
                .arg(log->frameGeometry().y())
                .arg(log->frameGeometry().width())
                .arg(log->frameGeometry().height())
                .arg(room.width())
                .arg(room.height());
        for (const char *name : {"LogSave", "LogCopy", "LogClose"}) {
            auto *button = part<QPushButton>(name);
            const QRect at(button->mapTo(log, QPoint()), button->size());
            if (!log->rect().contains(at) || button->width() < button->sizeHint().width())
                return QStringLiteral("%1 is cut or out of the window").arg(button->text());
        }
        return {};
    }

    std::unique_ptr<TForm1> m_form;
};

void TestLogWindow::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->activateWindow(); // its shortcuts work while it is the active window
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestLogWindow::cleanup()
{
    // The log window goes with the form, and so do the prints it listed, so that tests can count
    // prints from zero.
    m_form.reset();
}

// The main window keeps its design: the menu bar has one command more, and nothing else
// changed.
void TestLogWindow::menuItemIsTheOnlyAddition()
{
    const QList<QAction *> bar = m_form->menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar[0], part<QMenu>("N1")->menuAction());
    QCOMPARE(bar[1], part<QAction>("N4"));
    QCOMPARE(bar[1]->text(), QStringLiteral("Журнал обмена…"));
    QVERIFY(!bar[1]->menu());
    QCOMPARE(bar[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    QCOMPARE(part<QMenu>("N1")->actions().size(), 2);
    QVERIFY(m_form->findChildren<QWidget *>(QStringLiteral("LogWindow"))
                .isEmpty()); // made when first opened
}

void TestLogWindow::opensWithoutBlockingTheWindow()
{
    const QSize before = m_form->frameGeometry().size();
    // Typed into the editor, where the technician's cursor is, so the shortcut has to work from
    // there and not be taken as text.
    QTest::keyClick(part<TMemo>("Memo1"), Qt::Key_L, Qt::ControlModifier);
    // Looked up directly first, so that a shortcut that did nothing fails with words that say so.
    QVERIFY2(m_form->findChild<QWidget *>(QStringLiteral("LogWindow")), "Ctrl+L opened nothing");
    auto *log = part<QWidget>("LogWindow");
    QVERIFY(QTest::qWaitForWindowExposed(log));
    QVERIFY(log->isWindow());
    QCOMPARE(log->windowModality(), Qt::NonModal);
    // Neither the log nor anything else may hold the input, or the typing below would not get
    // through.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(log->windowTitle(), QStringLiteral("Журнал обмена"));
    QCOMPARE(part<QPlainTextEdit>("LogDetails")->toPlainText(),
             QStringLiteral("Печатей ещё не было."));
    QCOMPARE(part<QPushButton>("LogSave")->text(), QStringLiteral("Сохранить журнал…"));
    QCOMPARE(m_form->frameGeometry().size(), before);
    // The main window goes on taking input meanwhile.
    QTest::keyClick(part<TMemo>("Memo1"), Qt::Key_A);
    QCOMPARE(m_form->statusPanel(1), QStringLiteral("Чек редактируется..."));
    // Opened again, it is the same window.
    part<QAction>("N4")->trigger();
    // Hidden or not, a second window made by the second opening would be counted here.
    QCOMPARE(m_form->findChildren<QWidget *>(QStringLiteral("LogWindow")).size(), 1);
}

// The second row has a line of four letters, an empty one and one of 21 letters, three more than
// the 18 the log is expected to show.
void TestLogWindow::showsWhatTheRegisterReceived_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("answers");
    QTest::newRow("the initial specimen, answered") << TForm1::initialSpecimen() << true;
    QTest::newRow("lines of a silent register")
        << QStringLiteral("ИТОГ\n\nabcdefghijklmnopqrstu\n") << false;
}

// Each line as the register got it, its answer and when; every byte with its offset.
void TestLogWindow::showsWhatTheRegisterReceived()
{
    QFETCH(QString, text);
    QFETCH(bool, answers);
    SimPeer sim(answers ? registersim::Options{} : registersim::Options{.noReply = true});
    print(sim.devicePath(), text);
    QVERIFY(sim.waitForReceipts(1));
    openLog();

    auto *prints = part<QListWidget>("LogPrints");
    QCOMPARE(prints->count(), 1);
    QCOMPARE(prints->currentRow(), 0);
    const QString summary = prints->item(0)->text();
    QVERIFY2(summary.contains(QStringLiteral("порт ") + sim.devicePath()), qUtf8Printable(summary));
    QVERIFY2(summary.contains(QStringLiteral("«") + m_form->statusPanel(1) + QStringLiteral("»")),
             qUtf8Printable(summary));

    const QStringList records = lineRecords(sim.bytes());
    const QStringList lines = part<TMemo>("Memo1")->specimenLines();
    QCOMPARE(part<QTableView>("LogLines")->model()->rowCount(), 1 + records.size() + 1);
    QCOMPARE(cell(0, 2), QString::fromLatin1(sim.bytes().left(1).toHex().toUpper()));
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(cell(i + 1, 0), QString::number(i + 1));
        QCOMPARE(cell(i + 1, 1), QStringLiteral("«%1»").arg(lines[i].left(18)));
        QCOMPARE(cell(i + 1, 2), records[i]);
        QCOMPARE(cell(i + 1, 3), answers ? QStringLiteral("06") : QStringLiteral("нет"));
        QVERIFY2(cell(i + 1, 4).endsWith(QStringLiteral(" мс")), qUtf8Printable(cell(i + 1, 4)));
    }
    QCOMPARE(cell(records.size() + 1, 2), QStringLiteral("FF"));
    const QString details = part<QPlainTextEdit>("LogDetails")->toPlainText();
    QCOMPARE(hexRowBytes(details).toHex(' '), sim.bytes().toHex(' '));
    QVERIFY2(details.contains(QStringLiteral("19200 бит/с")), qUtf8Printable(details));
}

void TestLogWindow::newestFirst()
{
    SimPeer first, second({.noReply = true});
    print(first.devicePath(), QStringLiteral("A\n"));
    QWidget *log = openLog();
    // Open while the next print runs: it shows that one once it has ended.
    print(second.devicePath(), QStringLiteral("B\nC\n"));
    QVERIFY(log->isVisible());
    auto *prints = part<QListWidget>("LogPrints");
    QCOMPARE(prints->count(), 2);
    QVERIFY(prints->item(0)->text().contains(second.devicePath()));
    QVERIFY(prints->item(1)->text().contains(first.devicePath()));
    QCOMPARE(prints->currentRow(), 0);
    QCOMPARE(hexRowBytes(part<QPlainTextEdit>("LogDetails")->toPlainText()),
             QByteArray::fromHex("02 0142 0143 FF"));
    prints->setCurrentRow(1);
    QCOMPARE(hexRowBytes(part<QPlainTextEdit>("LogDetails")->toPlainText()),
             QByteArray::fromHex("01 0141 FF"));
    QCOMPARE(cell(1, 3), QStringLiteral("06"));
    // A summary is cut at the list's edge where the window is narrow; its tooltip holds it.
    QCOMPARE(prints->item(0)->toolTip(),
             printing::transferlog::summary(m_form->transferLog().print(0)));
}

// Where the port did not open, the log gives the reason in the words of the status bar's tip.
void TestLogWindow::failedOpenAsTheTooltipSays()
{
    const QString port = missingPortName();
    print(port);
    QCOMPARE(m_form->statusPanel(1), QStringLiteral("Ошибка подключения СОМ порта."));
    const QString tooltip = part<QLabel>("StatusBar1Panel1")->toolTip();
    QVERIFY(!tooltip.isEmpty());
    openLog();
    QCOMPARE(part<QTableView>("LogLines")->model()->rowCount(), 0);
    const QString details = part<QPlainTextEdit>("LogDetails")->toPlainText();
    QVERIFY2(details.contains(tooltip), qUtf8Printable(details + "\n/\n" + tooltip));
    QVERIFY2(details.contains(QStringLiteral("«%1»").arg(port)), qUtf8Printable(details));
}

void TestLogWindow::copiesToTheClipboard()
{
    SimPeer sim;
    print(sim.devicePath());
    QVERIFY(sim.waitForReceipts(1));
    openLog();
    // Emptied first, so that text left from before cannot pass for the copy.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(part<QPushButton>("LogCopy"), Qt::LeftButton);
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied, m_form->transferLog().text());
    QCOMPARE(hexRowBytes(copied).toHex(' '), sim.bytes().toHex(' '));
    QCOMPARE(part<QLabel>("LogNote")->text(), QStringLiteral("Журнал скопирован в буфер обмена."));
}

// A text file to mail, through the same safe save as the specimen files.
void TestLogWindow::savesUtf8Text()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimPeer sim({.replyDelayMs = 20});
    print(sim.devicePath());
    QVERIFY(sim.waitForReceipts(1));
    openLog();
    const QString file = dir.filePath(QStringLiteral("журнал.txt"));
    DialogLog dialogs;
    const FileDialogSeen seen = saveLogAs(file);

    QCOMPARE(dialogs.names(), QStringList{"LogSaveDialog"});
    QCOMPARE(seen.title, QStringLiteral("Сохранить журнал"));
    QCOMPARE(seen.mode, QFileDialog::AcceptSave);
    QCOMPARE(seen.nameFilters, QStringList{"Текстовый файл (*.txt)"});
    QVERIFY2(seen.nameField.startsWith(QStringLiteral("журнал-обмена-")) &&
                 seen.nameField.endsWith(QStringLiteral(".txt")),
             qUtf8Printable(seen.nameField));
    const QByteArray saved = readAll(file);
    QCOMPARE(saved, m_form->transferLog().fileBytes());
    QVERIFY(saved.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(saved.mid(3));
    QCOMPARE(text.toUtf8(), saved.mid(3)); // UTF-8 throughout
    QVERIFY(text.contains(QStringLiteral("Чек направлен на печать.")));
    QCOMPARE(hexRowBytes(text).toHex(' '), sim.bytes().toHex(' '));
    QCOMPARE(part<QLabel>("LogNote")->text(),
             QStringLiteral("Журнал сохранен: ") + QDir::toNativeSeparators(file));
}

// A log of as many full prints as it keeps, near a specimen file's size limit (which is not
// its own), is saved whole.
void TestLogWindow::savesAFullLog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimPeer sim;
    QString receipt;
    for (int i = 0; i < printing::MaxLines; ++i)
        receipt += QStringLiteral("ИТОГО ПО ЧЕКУ %1").arg(i, 3, 10, QLatin1Char('0')) + '\n';
    for (int i = 0; i < printing::TransferLog::MaxPrints; ++i)
        print(sim.devicePath(), receipt);
    QVERIFY(sim.waitForReceipts(printing::TransferLog::MaxPrints));
    QCOMPARE(m_form->transferLog().size(), printing::TransferLog::MaxPrints);
    const QByteArray expected = m_form->transferLog().fileBytes();
    QVERIFY2(expected.size() > 900 * 1024, qUtf8Printable(QString::number(expected.size())));
    openLog();
    const QString file = dir.filePath(QStringLiteral("full.txt"));
    DialogLog dialogs;
    saveLogAs(file);
    QCOMPARE(dialogs.names(), QStringList{"LogSaveDialog"});
    QCOMPARE(readAll(file), expected);
}

// The log's first save opens where the specimens' dialogs open, whatever the working folder: on
// Windows the Start-menu shortcut starts the program in its folder under Program Files, where a
// user may not save. Once a log is saved, the next one is offered beside it.
void TestLogWindow::firstSaveFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path())); // as the program's own folder
    const QString qtsChoice = QFileDialog().directory().absolutePath();
    SimPeer sim;
    print(sim.devicePath());
    QVERIFY(sim.waitForReceipts(1));
    openLog();
    const FileDialogSeen first = saveLogAs(QString());
    QVERIFY(QDir::setCurrent(before));
    QVERIFY(first.seen);
    QCOMPARE(first.folder, thisSystem::firstDialogFolder(qtsChoice));

    const QString file = dir.filePath(QStringLiteral("chosen.txt"));
    saveLogAs(file);
    QVERIFY(QFileInfo::exists(file));
    const FileDialogSeen next = saveLogAs(QString());
    QCOMPARE(next.folder, dir.path());
}

// Where the save cannot replace the old file, it says why, and the old file stays whole.
void TestLogWindow::failedSaveKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = "=== the log saved before\r\n";
    const UnsavableFile target(dir.path(), old);
    if (!target.missing().isEmpty())
        QSKIP(qUtf8Printable(target.missing()));
    SimPeer sim;
    print(sim.devicePath());
    QVERIFY(sim.waitForReceipts(1));
    openLog();
    DialogLog dialogs;
    saveLogAs(target.path());

    QCOMPARE(dialogs.names(), (QStringList{"LogSaveDialog", "LogSaveErrorDialog"}));
    const ShownDialog error = dialogs.last();
    QCOMPARE(error.title, QStringLiteral("Ошибка"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QVERIFY2(error.text.contains(QDir::toNativeSeparators(target.path())) &&
                 error.text.contains(target.reason()),
             qUtf8Printable(error.text));
    QCOMPARE(readAll(target.path()), old);
    QCOMPARE(part<QLabel>("LogNote")->text(), QString());
}

// At any scale the window opens inside the screen's free area, its buttons in sight.
void TestLogWindow::fitsTheScreen()
{
    QWidget *log = openLog();
    const QString hidden = outOfSight(log);
    QVERIFY2(hidden.isEmpty(), qUtf8Printable(hidden));
}

// Every column as wide as its heading and its widest text: a line of 18 capitals, its 19 bytes,
// the delay.
void TestLogWindow::columnsFitTheirTexts()
{
    SimPeer sim({.replyDelayMs = 20});
    print(sim.devicePath(), QStringLiteral("ЖЩШЮЫМWM@ЖЩШЮЫМWM@\n"));
    QVERIFY(sim.waitForReceipts(1));
    openLog();
    auto *view = part<QTableView>("LogLines");
    QHeaderView *header = view->horizontalHeader();
    const QAbstractItemModel *model = view->model();
    const int headerMargin =
        2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int cellMargin =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        const QString cell = model->data(model->index(1, column)).toString();
        const qreal needed =
            std::max(drawnTextSize(header, header->font(), heading).width() + headerMargin,
                     drawnTextSize(view, cell).width() + cellMargin);
        QVERIFY2(header->sectionSize(column) >= needed,
                 qUtf8Printable(QStringLiteral("«%1» / «%2»: %3 px of %4")
                                    .arg(heading, cell)
                                    .arg(header->sectionSize(column))
                                    .arg(needed)));
        QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(), heading);
    }
    // Where a narrow screen cuts them, the rows and the prints' lines show whole in tooltips.
    QCOMPARE(model->data(model->index(1, 1), Qt::ToolTipRole).toString(),
             model->data(model->index(1, 1)).toString());
    const QListWidgetItem *newest = part<QListWidget>("LogPrints")->item(0);
    QCOMPARE(newest->toolTip(), newest->text());
}

// The note of a save to a long path is cut, not widening the window past the screen, and
// shown whole in its tooltip.
void TestLogWindow::longSavePathKeepsTheButtons()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/папка-с-очень-длинным-именем").repeated(6);
    QVERIFY(QDir().mkpath(folder));
    SimPeer sim;
    print(sim.devicePath());
    QVERIFY(sim.waitForReceipts(1));
    QWidget *log = openLog();
    const QSize before = log->size();
    const QString file = folder + QStringLiteral("/журнал.txt");
    saveLogAs(file);
    QVERIFY(QFileInfo::exists(file));
    auto *note = part<QLabel>("LogNote");
    QCOMPARE(note->text(), QStringLiteral("Журнал сохранен: ") + QDir::toNativeSeparators(file));
    QCoreApplication::processEvents();
    QCOMPARE(log->size(), before);
    const QString hidden = outOfSight(log);
    QVERIFY2(hidden.isEmpty(), qUtf8Printable(hidden));
    QVERIFY(!misfit(note, note->text()).isEmpty()); // the path is longer than the window
    const QPoint at = note->rect().center();
    QHelpEvent rest(QEvent::ToolTip, at, note->mapToGlobal(at));
    QApplication::sendEvent(note, &rest);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), note->text());
}

// Escape closes it, as it closes a dialog, from whichever of its parts has the focus.
void TestLogWindow::escapeCloses_data()
{
    QTest::addColumn<QByteArray>("focused");
    for (const char *name : {"LogPrints", "LogLines", "LogDetails", "LogSave"})
        QTest::newRow(name) << QByteArray(name);
}

void TestLogWindow::escapeCloses()
{
    QFETCH(QByteArray, focused);
    QWidget *log = openLog();
    log->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(log));
    auto *widget = part<QWidget>(focused.constData());
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Escape);
    QVERIFY(!log->isVisible());
    QVERIFY(m_form->isVisible());
}

// What a screen reader says of its views.
void TestLogWindow::accessibleNames()
{
    openLog();
    const struct
    {
        const char *part;
        QString name;
    } views[] = {
        {"LogPrints", QStringLiteral("Последние печати")},
        {"LogLines", QStringLiteral("Строки печати")},
        {"LogDetails", QStringLiteral("Подробности печати")},
    };
    for (const auto &view : views) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(part<QWidget>(view.part));
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), view.name);
    }
    QAccessibleInterface *lines = QAccessible::queryAccessibleInterface(part<QWidget>("LogLines"));
    QVERIFY(!lines->text(QAccessible::Description).isEmpty());
}

// The log window as the technician sees it, for the manual: a print answered line by line,
// and one to a register that stopped answering.
void TestLogWindow::screenshot()
{
    SimPeer answering, silent({.noReply = true});
    print(silent.devicePath(), QStringLiteral("ИТОГ         =1.11\nСПАСИБО\n"));
    print(answering.devicePath());
    QVERIFY(answering.waitForReceipts(1));
    QWidget *log = openLog();
    log->resize(QSize(1000, 700).boundedTo(log->screen()->availableGeometry().size()));
    QTest::qWait(50);
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QVERIFY(QDir().mkpath(dir));
    const int percent = qRound(log->devicePixelRatioF() * 100);
    const QString file =
        dir + QStringLiteral("/log-window-%1%2.png")
                  .arg(QGuiApplication::platformName(),
                       percent == 100 ? QString() : QStringLiteral("-%1").arg(percent));
    QVERIFY(log->grab().save(file));
    qInfo("screenshot: %s", qUtf8Printable(file));
}

ZELTIS_GUI_TEST_MAIN(TestLogWindow)
#include "test_logwindow.moc"
