// Loading and saving specimen files through the window's menu "Образец чека", as a user does:
// the real window with its file dialogs driven by the test, on real files in a temporary
// folder. What only one system has is in test_file_menu_linux.cpp and test_file_menu_win.cpp;
// the file layer on its own in tests/specimen.
#include "FileMenu.h"
#include "GuiTestMain.h"
#include "Modal.h"
#include "SpecimenEditor.h"
#include "SpecimenFile.h"
#include "SpecimenText.h"
#include "Startup.h"
#include "TemporaryFolderTest.h"
#include "TextShapes.h"
#include "Unit1.h"
#include "WholeFiles.h"
#include "WindowSystem.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <utility>

namespace {

// The program's own start-up for one test (Qt's Russian texts, the Russian locale), undone at
// its end: the other tests compare with the system's own texts.
class ProgramSetup
{
public:
    ProgramSetup() { prepareApplication(*qApp); }
    ~ProgramSetup()
    {
        // Translators are found by their parent, qApp, and not by a record of what
        // prepareApplication installed, so one that a test gives to qApp itself goes too.
        // findChildren returns a separate list, which stays valid while the children are deleted.
        for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(m_locale);
    }

private:
    // A default-constructed QLocale is the current default, and members are built before the
    // constructor's body runs. So this copy is taken before prepareApplication sets another
    // default.
    QLocale m_locale; // the default before
};

} // namespace

class TestFileMenu : public TemporaryFolderTest
{
    Q_OBJECT

private slots:
    // Saving.
    void saveWritesEditorText_data();
    void saveWritesEditorText();
    void savedMessage();
    void initialSpecimenSavedAtOnce();
    void saveWithoutExtension();
    void saveReplacesExistingFile();
    void saveFails_data();
    void saveFails();
    void nativePaths_data();
    void nativePaths();

    // The dialogs.
    void fileDialogs_data();
    void fileDialogs();
    void firstDialogFolder_data();
    void firstDialogFolder();
    void dialogOffersLastName_data();
    void dialogOffersLastName();
    void dialogsOpenWhereLastChosen_data();
    void dialogsOpenWhereLastChosen();
    void cancel_data();
    void cancel();
    void failedNameOffered_data();
    void failedNameOffered();
    void pickedFileIsTheOneUsed_data();
    void pickedFileIsTheOneUsed();
    void ownDialogInRussian();

    // Loading.
    void load_data();
    void load();
    void loadSameTextLeavesEditorAlone_data();
    void loadSameTextLeavesEditorAlone();
    void everyByteSurvivesLoadAndSave_data();
    void everyByteSurvivesLoadAndSave();
    void loadFails_data();
    void loadFails();
    void utf8FileAsked_data();
    void utf8FileAsked();
    void sizeLimit_data();
    void sizeLimit();
    void saveSizeLimit_data();
    void saveSizeLimit();
    void largeFileLoadsUnderWaitCursor_data();
    void largeFileLoadsUnderWaitCursor();
};

void TestFileMenu::saveWritesEditorText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");
    // Windows-1251 has one byte a letter: C8 D2 CE C3 is ИТОГ. Each line break in the editor
    // becomes CR LF, and a text that ends without a break gets none.
    QTest::newRow("no final break") << "ИТОГ\n=1.11" << QByteArray("\xC8\xD2\xCE\xC3\r\n=1.11");
    QTest::newRow("final break") << "ИТОГ\n" << QByteArray("\xC8\xD2\xCE\xC3\r\n");
    QTest::newRow("blank lines") << "\n\na\n\n" << QByteArray("\r\n\r\na\r\n\r\n");
    QTest::newRow("empty editor") << QString() << QByteArray();
    // What QTextDocument::toPlainText() would have turned into a space.
    QTest::newRow("no-break spaces") << QStringLiteral("\u00A0a\u00A0\n\u00A0")
                                     << QByteArray("\xA0"
                                                   "a\xA0\r\n\xA0");
}

void TestFileMenu::saveWritesEditorText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, file);
    Window window;
    window.edit(text);
    // Checks the setup: the editor must give back the text as it was put in, or a difference in
    // the file would say nothing about saving.
    QCOMPARE(window.memo->specimenText(), text);

    const QString target = path(QStringLiteral("receipt.chek"));
    window.save(target);
    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("SaveDialog1"), QStringLiteral("SavedMessage")}));
    QCOMPARE(readAll(target), file);
    // The file must exist even for the empty text, and nothing may lie beside it, such as a
    // temporary file.
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt.chek")});
}

void TestFileMenu::savedMessage()
{
    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    const QString statusBefore = window.status->text();
    // An empty status line would make the last comparison pass without showing anything.
    QVERIFY(!statusBefore.isEmpty());

    window.save(path(QStringLiteral("a.chek")));
    QCOMPARE(window.dialogs.shown.size(), 2);
    const ShownDialog box = window.dialogs.last();
    QVERIFY(box.isMessageBox);
    QCOMPARE(box.objectName, QStringLiteral("SavedMessage"));
    // Compared exactly, with both spaces between the words.
    QCOMPARE(box.text, QStringLiteral("Файл  сохранен."));
    QCOMPARE(box.title, QStringLiteral("Сообщение"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.buttonCount, 1);
    QCOMPARE(box.parent, &window.form);
    QCOMPARE(window.status->text(), statusBefore);
}

void TestFileMenu::initialSpecimenSavedAtOnce()
{
    Window window;
    const QString target = path(QStringLiteral("initial.chek"));
    // Nothing is edited first, so the file holds the text that the window starts with.
    window.save(target);
    const QByteArray file = readAll(target);

    QVERIFY2(file.startsWith("  \xCE\xCE\xCE \""), file.left(16).toHex(' ').constData()); // ООО
    QVERIFY2(file.endsWith("\n     \xD1\xCF\xC0\xD1\xC8\xC1\xCE\r\n\r\n\r\n"), // СПАСИБО
             file.right(24).toHex(' ').constData());
    // The three counts together show that no CR and no LF stands alone: eleven pairs use up all
    // eleven of each.
    QCOMPARE(file.count("\r\n"), 11);
    QCOMPARE(file.count('\r'), 11);
    QCOMPARE(file.count('\n'), 11);
}

void TestFileMenu::saveWithoutExtension()
{
    Window window;
    window.save(path(QStringLiteral("receipt")));
    QCOMPARE(window.dialogs.names().last(), QStringLiteral("SavedMessage"));
    // The name is taken as typed: the folder gets "receipt", not "receipt.chek".
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt")});
    QCOMPARE(readAll(path(QStringLiteral("receipt"))),
             specimen::toFileBytes(TForm1::initialSpecimen()));
}

void TestFileMenu::saveReplacesExistingFile()
{
    const QString target = path(QStringLiteral("receipt.chek"));
    // Much longer than the four bytes saved over it. If the old file were overwritten without
    // being shortened, 3996 x's would remain and the comparison would fail.
    QVERIFY(writeAll(target, QByteArray(4000, 'x')));

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    window.save(target);
    // No question whether to replace it: the save dialog, then the message.
    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("SaveDialog1"), QStringLiteral("SavedMessage")}));
    QCOMPARE(readAll(target), QByteArray("\xC8\xD2\xCE\xC3"));
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt.chek")});
}

void TestFileMenu::saveFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder that does not exist")
        << "нет такой папки/a.chek" << thisSystem::fileErrors().folderMissing;
    // saveFails writes old.chek as a file in both rows, so here the path runs through something
    // that is not a folder.
    QTest::newRow("file in place of a folder")
        << "old.chek/a.chek" << thisSystem::fileErrors().fileAsFolder;
}

void TestFileMenu::saveFails()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QByteArray oldFile("old specimen\r\n");
    QVERIFY(writeAll(path(QStringLiteral("old.chek")), oldFile));

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    const QString target = path(name);
    window.save(target);

    EXPECT_FILE_ERROR(window, target, {reason});
    // A failed save leaves no traces: the missing folder is not created, no partial file stays,
    // and the old file keeps its bytes.
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("old.chek")});
    QCOMPARE(readAll(path(QStringLiteral("old.chek"))), oldFile);
}

void TestFileMenu::nativePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "receipt.chek";
    QTest::newRow("in a subfolder") << "папка/receipt.chek";
}

// As the user types them: on Windows with a drive letter and backslashes.
void TestFileMenu::nativePaths()
{
    QFETCH(QString, name);
    if (name.contains(QLatin1Char('/')))
        QVERIFY(QDir(m_dir->path()).mkdir(name.section(QLatin1Char('/'), 0, 0)));
    const QString native = QDir::toNativeSeparators(QFileInfo(path(name)).absoluteFilePath());
    QVERIFY2(thisSystem::typedAsUsersDo(native), qUtf8Printable(native));
    Window window;
    window.edit(QStringLiteral("ИТОГ\n"));
    window.save(native);
    QCOMPARE(window.dialogs.names().last(), QStringLiteral("SavedMessage"));
    QCOMPARE(readAll(path(name)), QByteArray("\xC8\xD2\xCE\xC3\r\n"));

    window.edit(QString());
    window.load(native);
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ\n"));
    QCOMPARE(window.status->text(), LoadedText);
}

void TestFileMenu::fileDialogs_data()
{
    QTest::addColumn<FileCommand>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QFileDialog::AcceptMode>("mode");
    QTest::addColumn<QString>("title");
    QTest::newRow("load") << FileCommand::Load << "OpenDialog1" << QFileDialog::AcceptOpen
                          << "Открыть";
    QTest::newRow("save") << FileCommand::Save << "SaveDialog1" << QFileDialog::AcceptSave
                          << "Сохранить как";
}

void TestFileMenu::fileDialogs()
{
    QFETCH(FileCommand, command);
    QFETCH(QString, name);
    QFETCH(QFileDialog::AcceptMode, mode);
    QFETCH(QString, title);
    Window window;
    // No name is given, so the dialog is shown, its properties are noted and it is cancelled.
    window.run(command, {});

    const FileDialogSeen &seen = window.fileDialog;
    QVERIFY(seen.seen);
    QCOMPARE(seen.objectName, name);
    QCOMPARE(seen.parent, &window.form);
    // Looked up after run has returned: the dialog must still exist as a child of the form and not
    // only while it is shown.
    QCOMPARE(window.form.findChild<QFileDialog *>(name)->parentWidget(), &window.form);
    QCOMPARE(seen.mode, mode);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.nameFilters, QStringList{QStringLiteral("Образец чека (*.chek)")});
    QCOMPARE(seen.nameField, QStringLiteral("*.chek"));
    // With a default suffix, Qt would add it to a name typed without one, and saveWithoutExtension
    // expects such a name to stay as it is.
    QCOMPARE(seen.defaultSuffix, QString());
    QVERIFY(!seen.confirmsOverwrite);
}

void TestFileMenu::firstDialogFolder_data()
{
    addFileCommandRows();
}

// Before a file is chosen a dialog opens where users of the system expect it, whatever the
// working folder: a program started from its Start-menu shortcut on Windows works in its own
// folder under Program Files, where a user may not save.
void TestFileMenu::firstDialogFolder()
{
    QFETCH(FileCommand, command);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path())); // as the program's own folder
    // Asked after the working folder has changed, because Qt's choice can depend on it. On Linux
    // this is the very folder expected below; on Windows the function ignores it and returns the
    // user's documents.
    const QString qtsChoice = QFileDialog().directory().absolutePath();
    {
        Window window;
        window.run(command, {});
        QVERIFY(window.fileDialog.seen);
        // Put back before the comparisons below: a failed QCOMPARE returns at once, and the
        // working folder belongs to the whole process, so later tests would start in the temporary
        // folder.
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(window.fileDialog.folder, thisSystem::firstDialogFolder(qtsChoice));
        QCOMPARE(window.fileDialog.nameField, QStringLiteral("*.chek"));

        // Once a file is chosen, the dialog opens where it is.
        const QString chosen = path(QStringLiteral("chosen.chek"));
        // No chosen.chek is made first, so for the load command this is the name of a missing
        // file. The dialog is still expected to open in its folder the next time.
        window.run(command, chosen);
        window.run(command, {});
        QCOMPARE(window.fileDialog.folder, m_dir->path());
    }
    QDir::setCurrent(before);
}

void TestFileMenu::dialogOffersLastName_data()
{
    addFileCommandRows();
}

void TestFileMenu::dialogOffersLastName()
{
    QFETCH(FileCommand, command);
    const QString chosen = path(QStringLiteral("chosen.chek"));
    // Load needs the file to exist; Save replaces it.
    QVERIFY(writeAll(chosen, "ИТОГ"));
    Window window;
    window.run(command, chosen);
    QVERIFY(!window.fileDialog.refused);
    window.run(command, {});
    QCOMPARE(window.fileDialog.nameField, QStringLiteral("chosen.chek"));
    QCOMPARE(window.fileDialog.folder, m_dir->path());
    // Looks at the path that the dialog would return, beyond what its name field shows.
    QCOMPARE(window.fileDialog.selectedFiles, QStringList{chosen});

    // Cancelling does not forget it; the other dialog has a name of its own.
    window.run(command, {});
    QCOMPARE(window.fileDialog.selectedFiles, QStringList{chosen});
    // The command not tested in this row. Its dialog still has the bare pattern in the name field,
    // so the two dialogs don't share the last name.
    window.run(command == FileCommand::Save ? FileCommand::Load : FileCommand::Save, {});
    QCOMPARE(window.fileDialog.nameField, QStringLiteral("*.chek"));
}

void TestFileMenu::dialogsOpenWhereLastChosen_data()
{
    addFileCommandRows();
}

// Each dialog opens in the folder of the last file chosen in either of them, and offers the
// name of its own last file there.
void TestFileMenu::dialogsOpenWhereLastChosen()
{
    QFETCH(FileCommand, command);
    const FileCommand other = command == FileCommand::Save ? FileCommand::Load : FileCommand::Save;
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("первая")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("вторая")));
    const QString first = path(QStringLiteral("первая/a.chek"));
    const QString second = path(QStringLiteral("вторая/b.chek"));
    QVERIFY(writeAll(first, "A"));
    QVERIFY(writeAll(second, "B"));
    Window window;
    window.run(other, first);
    window.run(command, second);
    QVERIFY(!window.fileDialog.refused);

    window.run(other, {});
    QCOMPARE(window.fileDialog.folder, path(QStringLiteral("вторая")));
    QCOMPARE(window.fileDialog.nameField, QStringLiteral("a.chek"));
    window.run(command, {});
    QCOMPARE(window.fileDialog.folder, path(QStringLiteral("вторая")));
    QCOMPARE(window.fileDialog.nameField, QStringLiteral("b.chek"));

    // Cancelled, a dialog moves nobody.
    window.run(other, {});
    QCOMPARE(window.fileDialog.folder, path(QStringLiteral("вторая")));
    // Taken as offered, the other's name is a file of the folder shown.
    window.run(other, AsOffered);
    QVERIFY(!window.fileDialog.refused);
    QCOMPARE(window.fileDialog.selectedFiles, QStringList{path(QStringLiteral("вторая/a.chek"))});
}

void TestFileMenu::cancel_data()
{
    addFileCommandRows();
}

void TestFileMenu::cancel()
{
    QFETCH(FileCommand, command);
    const QString file = path(QStringLiteral("a.chek"));
    Window window;
    // A file chosen before, so that the cancelled dialog offers a real one.
    window.save(file);
    window.load(file);
    // Now the disk and the editor hold different texts. If the cancelled command went on
    // regardless, a load would replace "edited" and a save would replace "changed on disk", so
    // either one would show.
    QVERIFY(writeAll(file, "changed on disk"));
    window.edit(QStringLiteral("edited"));
    const QString statusBefore = window.status->text();
    // Created after the edit above, whose own signal would otherwise be counted.
    QSignalSpy changes(window.memo, &QPlainTextEdit::textChanged);

    window.run(command, {});
    QCOMPARE(window.fileDialog.selectedFiles, QStringList{file});
    QCOMPARE(window.dialogs.names(), QStringList{window.fileDialogName});
    QCOMPARE(changes.count(), 0);
    QCOMPARE(window.memo->specimenText(), QStringLiteral("edited"));
    QCOMPARE(window.status->text(), statusBefore);
    QCOMPARE(readAll(file), QByteArray("changed on disk"));
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("a.chek")});
}

void TestFileMenu::failedNameOffered_data()
{
    addFileCommandRows();
}

// A name in a folder that does not exist is offered again whole, not as a name in the folder
// the dialog shows.
void TestFileMenu::failedNameOffered()
{
    QFETCH(FileCommand, command);
    // Both the folder and the file are missing, so the command fails for saving as well as for
    // loading.
    const QString missing = path(QStringLiteral("нет такой папки/a.chek"));
    Window window;
    window.run(command, missing);
    EXPECT_FILE_ERROR(window, missing);
    window.run(command, {});
    // The field shows the whole path with the system's separators, while selectedFiles gives it
    // with Qt's forward slashes. If only "a.chek" were offered, accepting it would mean a file in
    // the folder on view, and the second error would name another path.
    QCOMPARE(window.fileDialog.nameField, QDir::toNativeSeparators(missing));
    QCOMPARE(window.fileDialog.selectedFiles, QStringList{missing});

    // Taken as offered, it is the same name that fails again.
    window.run(command, AsOffered);
    QVERIFY(!window.fileDialog.refused);
    EXPECT_FILE_ERROR(window, missing);
}

void TestFileMenu::pickedFileIsTheOneUsed_data()
{
    QTest::addColumn<FileCommand>("command");
    QTest::addColumn<QString>("name");       // of the file clicked in the dialog's list
    QTest::addColumn<QString>("twin");       // a file beside it, that the dialog could name instead
    QTest::addColumn<bool>("breaksDropped"); // the name field holds the name without its breaks
    for (const auto &[command, what] :
         {std::pair(FileCommand::Load, "load"), std::pair(FileCommand::Save, "save")}) {
        QTest::addRow("%s, a plain name", what)
            << command << QStringLiteral("ab.chek") << QStringLiteral("a b.chek") << false;
        QTest::addRow("%s, a line feed", what)
            << command << QStringLiteral("a\nb.chek") << QStringLiteral("ab.chek") << false;
        QTest::addRow("%s, a tab", what)
            << command << QStringLiteral("a\tb.chek") << QStringLiteral("ab.chek") << false;
        // What a trial saw, where Qt's name field did not keep a line break, and so the dialog
        // named the file beside the one clicked, or one that was not there. Qt 6.4 keeps it:
        // these rows make the dialog name what the trial's did.
        QTest::addRow("%s, a line feed the name field drops, the name without it beside", what)
            << command << QStringLiteral("a\nb.chek") << QStringLiteral("ab.chek") << true;
        QTest::addRow("%s, a line feed the name field drops, alone", what)
            << command << QStringLiteral("a\nb.chek") << QString() << true;
        QTest::addRow("%s, line feed and carriage return the name field drops", what)
            << command << QStringLiteral("a\r\nb.chek") << QStringLiteral("ab.chek") << true;
    }
}

// A file clicked in the dialog's list is the file read or written, or, where the dialog
// would name another one, none is: the user is told, and every file stays as it was.
void TestFileMenu::pickedFileIsTheOneUsed()
{
    QFETCH(FileCommand, command);
    QFETCH(QString, name);
    QFETCH(QString, twin);
    QFETCH(bool, breaksDropped);
    const QString picked = path(name);
    const QByteArray pickedBytes("\xD1\xCF\xC0\xD1\xC8\xC1\xCE\r\n"); // СПАСИБО
    if (!writeAll(picked, pickedBytes)) {
        // Windows names hold no control characters; a plain name must be written anywhere.
        QVERIFY2(name != QStringLiteral("ab.chek"), "the plain name could not be written");
        QSKIP("this system's file names cannot hold a line break or a tab");
    }
    const QByteArray twinBytes("\xC8\xD2\xCE\xC3\r\n"); // ИТОГ
    if (!twin.isEmpty())
        QVERIFY(writeAll(path(twin), twinBytes));
    const QStringList before = entries(m_dir->path());

    Window window;
    window.edit(QStringLiteral("ЧЕК"));
    const QString statusBefore = window.status->text();
    window.pick(command, picked,
                breaksDropped ? QString(name).remove(QRegularExpression(QStringLiteral("[\r\n]")))
                              : QString());
    QVERIFY(window.fileDialog.seen);
    QVERIFY(!window.fileDialog.refused);
    if (!twin.isEmpty())
        QCOMPARE(readAll(path(twin)), twinBytes);
    QCOMPARE(entries(m_dir->path()), before);
    if (!breaksDropped) {
        if (command == FileCommand::Load) {
            QCOMPARE(window.dialogs.names(), QStringList{window.fileDialogName});
            QCOMPARE(window.memo->specimenText(), QStringLiteral("СПАСИБО\n"));
            QCOMPARE(window.status->text(), LoadedText);
        } else {
            QCOMPARE(window.dialogs.names(),
                     (QStringList{window.fileDialogName, QStringLiteral("SavedMessage")}));
            QCOMPARE(readAll(picked), QByteArray("\xD7\xC5\xCA"));
        }
        return;
    }
    QCOMPARE(window.dialogs.names(),
             (QStringList{window.fileDialogName, QStringLiteral("OtherFileMessage")}));
    const ShownDialog said = window.dialogs.last();
    QCOMPARE(said.parent, &window.form);
    QCOMPARE(said.icon, QMessageBox::Warning);
    QCOMPARE(said.buttons, QMessageBox::Ok);
    // The name as the user saw it in the list, its breaks shown as their signs.
    const QString shown =
        QDir::toNativeSeparators(path(QString(name)
                                          .replace(QLatin1Char('\n'), QChar(0x240A))
                                          .replace(QLatin1Char('\r'), QChar(0x240D))));
    QVERIFY2(said.text.startsWith((command == FileCommand::Load
                                       ? QStringLiteral("Файл не загружен: в списке выбран ")
                                       : QStringLiteral("Файл не сохранен: в списке выбран ")) +
                                  shown + QStringLiteral(", а окно выбора назвало другой файл, ")),
             qUtf8Printable(said.text));
    QVERIFY2(said.text.contains(command == FileCommand::Load
                                    ? QStringLiteral("Ничего не прочитано.")
                                    : QStringLiteral("Ничего не записано.")),
             qUtf8Printable(said.text));
    QCOMPARE(readAll(picked), pickedBytes);
    QCOMPARE(window.textChanges, 0);
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ЧЕК"));
    QCOMPARE(window.status->text(), statusBefore);
}

// Qt's own dialog, shown where the desktop offers none: its details in Russian, whatever the
// system's language, and wide enough to be read.
void TestFileMenu::ownDialogInRussian()
{
    const ProgramSetup program;
    QVERIFY(QDir().mkdir(path(QStringLiteral("папка"))));
    const QList<std::pair<qint64, QString>> files = {{0, "0 байт"},      {1, "1 байт"},
                                                     {2, "2 байта"},     {22, "22 байта"},
                                                     {1500, "1,46 КиБ"}, {3000000, "2,86 МиБ"}};
    for (const auto &[size, shown] : files)
        QVERIFY(writeAll(path(QStringLiteral("%1.chek").arg(size)), QByteArray(size, 'x')));
    Window window;
    window.load(path(QStringLiteral("2.chek"))); // the dialog opens in that folder next

    QMap<QString, QStringList> details; // name: size, type, date
    QStringList cut;
    bool allColumnsShown = false;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *view = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
        if (!view) {
            modal->close();
            return;
        }
        dialog->setViewMode(QFileDialog::Detail);
        const QAbstractItemModel *model = view->model();
        const auto read = [&] {
            details.clear();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const auto text = [&](int column) {
                    return model->index(row, column, view->rootIndex()).data().toString();
                };
                details[text(0)] = QStringList{text(1), text(2), text(3)};
            }
            return details.size() == files.size() + 1 &&
                   !details.value(QStringLiteral("3000000.chek")).value(0).isEmpty();
        };
        if (!QTest::qWaitFor(read, 5000)) {
            dialog->reject();
            return;
        }
        // Each column as wide as its title and its texts need.
        QHeaderView *header = view->header();
        for (int column = 1; column <= 3; ++column) {
            int needed = header->sectionSizeHint(column);
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                needed = std::max(
                    needed,
                    view->sizeHintForIndex(model->index(row, column, view->rootIndex())).width());
            if (header->sectionSize(column) < needed)
                cut << QStringLiteral("%1 (%2 < %3)")
                           .arg(model->headerData(column, Qt::Horizontal).toString())
                           .arg(header->sectionSize(column))
                           .arg(needed);
        }
        allColumnsShown = header->length() <= view->viewport()->width();
        dialog->reject();
    });
    window.form.findChild<QAction *>(QStringLiteral("N2"))->trigger();

    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QCOMPARE(details.value(QStringLiteral("папка")).value(0), QString());
    // Qt names a folder's type as the system does: "File Folder" on Windows.
    QCOMPARE(details.value(QStringLiteral("папка")).value(1), thisSystem::folderType());
    for (const auto &[size, shown] : files) {
        const QString name = QStringLiteral("%1.chek").arg(size);
        QCOMPARE(details.value(name).value(0), shown);
        QCOMPARE(details.value(name).value(2),
                 russian.toString(QFileInfo(path(name)).lastModified(), QLocale::ShortFormat));
    }
    // Qt 5 names a file's type by its suffix, as Explorer does ("Файл chek"); the rest is
    // Russian.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (auto entry = details.cbegin(); entry != details.cend(); ++entry)
        QVERIFY2(!entry.value().join('|').remove(QStringLiteral("chek")).contains(latin),
                 qUtf8Printable(entry.key() + QStringLiteral(": ") + entry.value().join('|')));
    QVERIFY2(cut.isEmpty(), qUtf8Printable(QStringLiteral("cut: ") + cut.join(", ")));
    QVERIFY(allColumnsShown);
}

void TestFileMenu::load_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    // CR LF, a lone CR and a lone LF each count as one break. LF CR after the 4 is therefore two
    // breaks, which gives an empty line, and so is CR CR LF after the 5: a lone CR and then a
    // pair.
    QTest::newRow("mixed line breaks")
        << QByteArray("1\r\n2\r3\n4\n\r5\r\r\n\xC8\xD2\xCE\xC3") << "1\n2\n3\n4\n\n5\n\nИТОГ";
    QTest::newRow("final break") << QByteArray("a\r\n") << "a\n";
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestFileMenu::load()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    const QString source = path(QStringLiteral("a.chek"));
    QVERIFY(writeAll(source, file));

    Window window;
    window.load(source);
    QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
    QCOMPARE(window.memo->specimenText(), text);
    QCOMPARE(window.status->text(), LoadedText);
    // Loading must not write to the file, even when its line breaks differ from those that saving
    // would produce.
    QCOMPARE(readAll(source), file);
}

void TestFileMenu::loadSameTextLeavesEditorAlone_data()
{
    QTest::addColumn<bool>("lineFeedsOnly");
    QTest::newRow("the file just saved") << false;
    // The bytes differ from what was saved but the text is the same, so the window has to compare
    // texts, not files, to leave the editor alone.
    QTest::newRow("same text with LF breaks") << true;
}

void TestFileMenu::loadSameTextLeavesEditorAlone()
{
    QFETCH(bool, lineFeedsOnly);
    const QString file = path(QStringLiteral("a.chek"));
    Window window;
    // Typed, so that there is an undo history that reloading must not wipe.
    window.memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(window.memo, QStringLiteral("7"));
    window.memo->moveCursor(QTextCursor::Start);
    window.save(file);
    if (lineFeedsOnly)
        QVERIFY(writeAll(file, readAll(file).replace("\r\n", "\n")));

    const QString before = window.memo->specimenText();
    // Setting the same text again would go unnoticed in a comparison of texts. The revision, the
    // missing signal and the undo history that is still available show that the document was not
    // touched.
    const int revision = window.memo->document()->revision();
    QVERIFY(window.memo->document()->isUndoAvailable());
    QSignalSpy changes(window.memo, &QPlainTextEdit::textChanged);
    window.load(file);

    QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
    QCOMPARE(changes.count(), 0);
    QCOMPARE(window.memo->specimenText(), before);
    QCOMPARE(window.memo->document()->revision(), revision);
    QVERIFY(window.memo->document()->isUndoAvailable());
    QCOMPARE(window.memo->textCursor().position(), 0);
    QCOMPARE(window.status->text(), LoadedText);
}

void TestFileMenu::everyByteSurvivesLoadAndSave_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray all = shapes::everyTextByte();
    QTest::newRow("all on one line") << all;

    QByteArray lines;
    // A break follows the bytes at i = 15, 31, 47 and so on. If fewer than sixteen remain at the
    // end, that last line has no break, and saving must not add one.
    for (qsizetype i = 0; i < all.size(); ++i) {
        lines += all[i];
        if (i % 16 == 15)
            lines += "\r\n";
    }
    QTest::newRow("sixteen a line") << lines;

    // What text widgets like to change, alone on lines and at the ends of lines.
    QTest::newRow("at line ends") << bytes("\xA0\r\n\x00\r\n\xAD\r\n\x98\r\n\t\r\n\x0C\r\n\x7F"
                                           "a\xA0\r\n\xA0\xA0\r\n\x00\x00\r\n\r\n");
}

void TestFileMenu::everyByteSurvivesLoadAndSave()
{
    QFETCH(QByteArray, file);
    const QString source = path(QStringLiteral("source.chek"));
    const QString copy = path(QStringLiteral("copy.chek"));
    QVERIFY(writeAll(source, file));

    Window window;
    window.load(source);
    QCOMPARE(window.status->text(), LoadedText);
    window.save(copy);
    QCOMPARE(window.dialogs.names().last(), QStringLiteral("SavedMessage"));
    const QByteArray saved = readAll(copy);
    QVERIFY2(saved == file, qUtf8Printable(QStringLiteral("\nloaded %1\nsaved  %2")
                                               .arg(QString::fromLatin1(file.toHex(' ')),
                                                    QString::fromLatin1(saved.toHex(' ')))));
}

void TestFileMenu::loadFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "нет такого.chek" << thisSystem::fileErrors().fileMissing;
    // The name stands as it is, the reason after it.
    QTest::newRow("missing file, %1 and %2 in its name")
        << "нет %1 такого %2.chek" << thisSystem::fileErrors().fileMissing;
    // Windows tells this from a missing file, with error 3 instead of 2; on Linux both rows expect
    // the same text.
    QTest::newRow("folder that does not exist")
        << "нет такой папки/a.chek" << thisSystem::fileErrors().folderMissing;
    QTest::newRow("file in place of a folder")
        << "old.chek/a.chek" << thisSystem::fileErrors().fileAsFolder;
}

void TestFileMenu::loadFails()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(writeAll(path(QStringLiteral("old.chek")), "old"));

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    const QString source = path(name);
    window.load(source);

    EXPECT_FILE_ERROR(window, source, {reason});
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("old.chek")});
}

void TestFileMenu::utf8FileAsked_data()
{
    QTest::addColumn<QString>("answer"); // "convert", or the key pressed
    QTest::addColumn<QString>("text");
    // The check mark has no place in Windows-1251, so it becomes a question mark; the Russian
    // letters convert.
    QTest::newRow("converted") << "convert"
                               << "Чек ?";
    // The same bytes taken as Windows-1251, one character each. Ч is D0 A7 in UTF-8 and shows as
    // "Р§", and the three bytes of the check mark, E2 9C 93, show as "вњ“".
    QTest::newRow("Enter keeps the bytes") << "Enter" << QString::fromUtf8("Р§РµРє вњ“");
    QTest::newRow("Escape keeps the bytes") << "Escape" << QString::fromUtf8("Р§РµРє вњ“");
}

// A file in UTF-8 with Russian letters would show them garbled: the window offers to take it as
// UTF-8, and keeps the bytes as they are unless told otherwise.
void TestFileMenu::utf8FileAsked()
{
    QFETCH(QString, answer);
    QFETCH(QString, text);
    const QString source = path(QStringLiteral("utf8 %1.chek"));
    const QByteArray file = QStringLiteral("Чек ✓").toUtf8();
    QVERIFY(writeAll(source, file));

    Window window;
    QString buttons;
    window.dialogs.answers[QStringLiteral("Utf8Question")] = [&](QMessageBox *box) {
        for (QAbstractButton *button : box->buttons())
            buttons += button->text() + QLatin1Char('|');
        if (answer == QLatin1String("convert"))
            box->button(QMessageBox::Yes)->click();
        else
            QTest::keyClick(box,
                            answer == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
    };
    window.load(source);

    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("OpenDialog1"), QStringLiteral("Utf8Question")}));
    const ShownDialog question = window.dialogs.last();
    QCOMPARE(question.parent, &window.form);
    QCOMPARE(question.icon, QMessageBox::Question);
    QVERIFY2(question.text.contains(QDir::toNativeSeparators(source)) &&
                 question.text.contains(QLatin1String("UTF-8")),
             qUtf8Printable(question.text));
    QCOMPARE(buttons, QStringLiteral("Перевести в Windows-1251|Оставить как есть|"));
    QCOMPARE(window.memo->specimenText(), text);
    QCOMPARE(window.status->text(), LoadedText);
    QCOMPARE(readAll(source), file);
}

void TestFileMenu::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("name");
    QTest::newRow("at the limit") << specimen::MaxFileSize << "big.chek";
    QTest::newRow("one byte over") << specimen::MaxFileSize + 1 << "big.chek";
    // The name stands as it is, the limit after it.
    QTest::newRow("one byte over, %1 and %2 in the name")
        << specimen::MaxFileSize + 1 << "big %1 %2.chek";
}

void TestFileMenu::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(QString, name);
    QByteArray file;
    // Whole lines of 18 bytes are added until the size is reached, and the excess is cut off. The
    // limit of 1048576 is 58254 lines and 4 bytes, so the file ends in "ABCD", or in "ABCDE" when
    // one byte over, and the cut does not split a CR LF.
    while (file.size() < size)
        file += "ABCDEFGHIJKLMNOP\r\n";
    file.truncate(size);
    const QString source = path(name);
    QVERIFY(writeAll(source, file));

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    window.load(source);

    // A file of exactly the limit still loads; refusal starts one byte above it.
    if (size <= specimen::MaxFileSize) {
        QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
        // The text is plain ASCII, so Latin-1 gives the same characters. The replacement works in
        // place, hence on a copy.
        QCOMPARE(window.memo->specimenText(),
                 QString::fromLatin1(QByteArray(file).replace("\r\n", "\n")));
        QCOMPARE(window.status->text(), LoadedText);
        return;
    }
    EXPECT_FILE_ERROR(window, source, {QStringLiteral("1024 КиБ")});
}

void TestFileMenu::saveSizeLimit_data()
{
    QTest::addColumn<qint64>("size"); // of the file the text makes
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("oldFile");
    QTest::newRow("at the limit") << specimen::MaxFileSize << "big.chek" << false;
    QTest::newRow("one byte over") << specimen::MaxFileSize + 1 << "big.chek" << false;
    QTest::newRow("one byte over, over an old file")
        << specimen::MaxFileSize + 1 << "big.chek" << true;
    QTest::newRow("one byte over, %1 and %2 in the name")
        << specimen::MaxFileSize + 1 << "big %1 %2.chek" << false;
}

// What the window saves, it loads again: a text whose file would be over the load limit is not
// saved, and the message says why before anything is written.
void TestFileMenu::saveSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(QString, name);
    QFETCH(bool, oldFile);
    // Each line is 18 bytes in the file, its CR LF counted.
    const QString line = QStringLiteral("ABCDEFGHIJKLMNOP\n");
    // At the limit this is 58254 lines and four more letters. In the editor that is only 990322
    // characters, as a break counts once there and twice in the file, so a check of the text's
    // length instead of the file's would let too much through.
    const QString text = line.repeated(size / 18) + QString(size % 18, QLatin1Char('A'));
    // Confirms the arithmetic with the conversion that saving is held to.
    QCOMPARE(specimen::toFileBytes(text).size(), size);
    const QString target = path(name);
    if (oldFile)
        QVERIFY(writeAll(target, "old"));
    // Taken after the old file was written, so it lists that file in the row that has one and is
    // empty in the others. A refused save must leave the same list.
    const QStringList before = entries(m_dir->path());

    Window window;
    window.edit(text);
    window.save(target);
    if (size <= specimen::MaxFileSize) {
        QCOMPARE(window.dialogs.names().last(), QStringLiteral("SavedMessage"));
        window.edit(QString());
        window.load(target);
        QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
        QVERIFY(window.memo->specimenText() == text);
        return;
    }
    EXPECT_FILE_ERROR(window, target, {QStringLiteral("1024 КиБ")});
    QCOMPARE(entries(m_dir->path()), before);
    // The refusal has to come before the target is opened for writing, or the old file would
    // already have been emptied.
    if (oldFile)
        QCOMPARE(readAll(target), QByteArray("old"));
}

// What a power cut leaves, 1 MiB of NUL bytes, loads at once, and with the wait cursor
// while the editor takes it; a receipt loads without the cursor flickering.
void TestFileMenu::largeFileLoadsUnderWaitCursor_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("waits");
    // There is no line break in it, so the editor gets a single line of 1048576 characters.
    QTest::newRow("1 MiB of NUL bytes") << QByteArray(specimen::MaxFileSize, '\0') << true;
    QTest::newRow("a receipt") << QByteArray("\xC8\xD2\xCE\xC3 =1.11\r\n") << false;
}

void TestFileMenu::largeFileLoadsUnderWaitCursor()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, waits);
    const QString source = path(QStringLiteral("a.chek"));
    QVERIFY(writeAll(source, file));

    Window window;
    QList<int> shapes; // the override cursor whenever the text changed; -1 for none
    // The cursor has to be looked at from within the load, at the moment the editor changes: once
    // load has returned, the override is expected to be gone.
    QObject::connect(window.memo, &QPlainTextEdit::textChanged, [&shapes] {
        const QCursor *cursor = QApplication::overrideCursor();
        shapes << (cursor ? int(cursor->shape()) : -1);
    });
    window.load(source);
    QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
    QCOMPARE(window.status->text(), LoadedText);
    QVERIFY(window.memo->specimenText() == specimen::fromFileBytes(file));
    // Exactly one entry, so the text must arrive in a single change: under the wait cursor for the
    // large file, with no override (-1) for the receipt.
    QCOMPARE(shapes, QList<int>{waits ? int(Qt::WaitCursor) : -1});
    // Each override cursor set has to be taken off again, or the program would go on showing the
    // wait cursor after the load.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the code that
// moc generates for it has to be included below, after the class is complete.
ZELTIS_GUI_TEST_MAIN(TestFileMenu)
#include "test_file_menu.moc"
