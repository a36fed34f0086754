// Loading and saving specimen files: the text conversions on their own, then the real window
// with its file dialogs driven by the test, on real files in a temporary folder.
#include "GuiTestMain.h"
#include "SpecimenEditor.h"
#include "SpecimenFile.h"
#include "SpecimenText.h"
#include "Unit1.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

const QString LoadedText = QStringLiteral("Загружен новый чек.");

// The system's words for an error code, as Qt's file classes give them: errno on Linux, a
// Windows error code on Windows.
QString systemReason(int error)
{
#ifdef Q_OS_WIN
    return qt_error_string(error);
#else
    return QString::fromLocal8Bit(std::strerror(error));
#endif
}

// The error codes of the failures below on this system.
#ifdef Q_OS_WIN
constexpr int FileMissing = 2;   // ERROR_FILE_NOT_FOUND
constexpr int FolderMissing = 3; // ERROR_PATH_NOT_FOUND
constexpr int FileAsFolder = 3;  // ERROR_PATH_NOT_FOUND
#else
constexpr int FileMissing = ENOENT;
constexpr int FolderMissing = ENOENT;
constexpr int FileAsFolder = ENOTDIR;
#endif

// A literal with NULs in it, whole.
template <qsizetype N> QByteArray bytes(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

// Every byte value that is no line break, in order.
QByteArray everyTextByte()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            all += char(b);
    }
    return all;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A dialog as it was when it appeared.
struct ShownDialog
{
    QString objectName;
    QWidget *parent = nullptr;
    bool isMessageBox = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    qsizetype buttonCount = 0;
};

// Records every dialog that appears. Message boxes are answered with OK from inside their
// exec(), so a box the test did not expect shows up in the record instead of hanging it.
class DialogLog : public QObject
{
public:
    DialogLog() { qApp->installEventFilter(this); }
    ~DialogLog() override { qApp->removeEventFilter(this); }

    QList<ShownDialog> shown;

    QStringList names() const
    {
        QStringList list;
        for (const ShownDialog &dialog : shown)
            list << dialog.objectName;
        return list;
    }
    ShownDialog last() const { return shown.isEmpty() ? ShownDialog{} : shown.last(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() != QEvent::Show || !dialog || !dialog->isWindow())
            return false;
        ShownDialog record;
        record.objectName = dialog->objectName();
        record.parent = dialog->parentWidget();
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            record.isMessageBox = true;
            record.title = box->windowTitle();
            record.text = box->text();
            record.icon = box->icon();
            record.buttons = box->standardButtons();
            record.buttonCount = box->buttons().size();
            QMetaObject::invokeMethod(
                box,
                [box] {
                    if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                        ok->click();
                    else
                        box->reject();
                },
                Qt::QueuedConnection);
        }
        shown << record;
        return false;
    }
};

// A file dialog as it opened.
struct FileDialogSeen
{
    bool seen = false;
    bool refused = false; // stayed open on the name given, and was cancelled
    QString objectName;
    QWidget *parent = nullptr;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList nameFilters;
    QString defaultSuffix;
    bool confirmsOverwrite = true;
    QString nameField;
    QStringList selectedFiles;
    QString folder;
};

// Answers the next file dialog the way a user does: puts path in the name field and presses
// the dialog's Open or Save button; an empty path cancels.
void answerFileDialog(const QString &path, FileDialogSeen *seen)
{
    onNextModal([path, seen](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        seen->seen = true;
        seen->objectName = dialog->objectName();
        seen->parent = dialog->parentWidget();
        seen->mode = dialog->acceptMode();
        seen->nameFilters = dialog->nameFilters();
        seen->defaultSuffix = dialog->defaultSuffix();
        seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        seen->nameField = nameField ? nameField->text() : QString();
        seen->selectedFiles = dialog->selectedFiles();
        seen->folder = dialog->directory().absolutePath();
        if (path.isEmpty() || !nameField) {
            dialog->reject();
            return;
        }
        nameField->setText(path);
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QPushButton *accept = buttons
                                  ? buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave
                                                        ? QDialogButtonBox::Save
                                                        : QDialogButtonBox::Open)
                                  : nullptr;
        if (accept)
            accept->click();
        if (dialog->isVisible()) {
            seen->refused = true;
            dialog->reject();
        }
    });
}

// The window, shown, and what these tests look at in it.
struct Window
{
    DialogLog dialogs;
    TForm1 form;
    TMemo *memo = nullptr;
    QLabel *status = nullptr;
    FileDialogSeen fileDialog;

    Window()
    {
        form.show();
        memo = form.findChild<TMemo *>(QStringLiteral("Memo1"));
        status = form.findChild<QLabel *>(QStringLiteral("StatusBar1Panel1"));
    }

    // Through the menu, as the user does; an empty path cancels the dialog.
    void load(const QString &path) { run("N2", path); }
    void save(const QString &path) { run("N3", path); }

    // Edits the specimen, which also puts something in the status bar that must then stay.
    void edit(const QString &text) { memo->setSpecimenText(text); }

private:
    void run(const char *action, const QString &path)
    {
        dialogs.shown.clear();
        fileDialog = {};
        answerFileDialog(path, &fileDialog);
        form.findChild<QAction *>(QLatin1String(action))->trigger();
    }
};

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // The conversions on their own.
    void fromFileBytes_data();
    void fromFileBytes();
    void toFileBytes_data();
    void toFileBytes();
    void directoryIsNoSpecimenFile();

    // Saving.
    void saveWritesEditorText_data();
    void saveWritesEditorText();
    void savedMessage();
    void initialSpecimenSavedAtOnce();
    void saveWithoutExtension();
    void saveReplacesExistingFile();
    void saveFails_data();
    void saveFails();
    void interruptedSaveKeepsOldFile_data();
    void interruptedSaveKeepsOldFile();
    void nativePaths_data();
    void nativePaths();
    void saveOverReadOnlyFile();

    // The dialogs.
    void fileDialogs_data();
    void fileDialogs();
    void dialogOffersLastName_data();
    void dialogOffersLastName();
    void cancel_data();
    void cancel();

    // Loading.
    void load_data();
    void load();
    void loadSameTextLeavesEditorAlone_data();
    void loadSameTextLeavesEditorAlone();
    void everyByteSurvivesLoadAndSave_data();
    void everyByteSurvivesLoadAndSave();
    void loadFails_data();
    void loadFails();
    void sizeLimit_data();
    void sizeLimit();

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestFiles::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestFiles::fromFileBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << "a\nb";
    QTest::newRow("lone CR") << QByteArray("a\rb") << "a\nb";
    QTest::newRow("lone LF") << QByteArray("a\nb") << "a\nb";
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << "a\n\nb";
    QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << "a\n\nb";
    QTest::newRow("CR LF LF is two breaks") << QByteArray("a\r\n\nb") << "a\n\nb";
    QTest::newRow("final CR LF") << QByteArray("a\r\n") << "a\n";
    QTest::newRow("final lone CR") << QByteArray("a\r") << "a\n";
    QTest::newRow("breaks only") << QByteArray("\r\n\r\n\n\r") << "\n\n\n\n";
    QTest::newRow("Windows-1251") << QByteArray("\xC8\xD2\xCE\xC3\r\n\xD1\xCF\xC0\xD1\xC8\xC1\xCE")
                                  << "ИТОГ\nСПАСИБО";
}

void TestFiles::fromFileBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QCOMPARE(specimen::fromFileBytes(file), text);
}

void TestFiles::toFileBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("one line, nothing added") << "ИТОГ" << QByteArray("\xC8\xD2\xCE\xC3");
    QTest::newRow("CR LF between lines") << "a\nb" << QByteArray("a\r\nb");
    QTest::newRow("final break kept") << "a\n" << QByteArray("a\r\n");
    QTest::newRow("blank lines") << "\n\n" << QByteArray("\r\n\r\n");
    QTest::newRow("no-break space, soft hyphen, 0x98")
        << QStringLiteral("\u00A0\u00AD\u0098") << QByteArray("\xA0\xAD\x98");
    QTest::newRow("control pictures")
        << QStringLiteral("\u2400\u2409\u241F\u2421") << bytes("\x00\x09\x1F\x7F");
    QTest::newRow("no byte for it") << QStringLiteral("a\u4E2D") << QByteArray("a?");
    QTest::newRow("surrogate pair is one character")
        << QStringLiteral("\U0001F600b") << QByteArray("?b");
}

void TestFiles::toFileBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, file);
    QCOMPARE(specimen::toFileBytes(text), file);
}

// The file dialog does not let a folder through as a name, but the file functions must not
// take one either.
void TestFiles::directoryIsNoSpecimenFile()
{
    const QString folder = path(QStringLiteral("folder.chek"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(writeAll(folder + QStringLiteral("/inside"), "kept"));

    const specimen::ReadResult read = specimen::readFile(folder);
    QVERIFY(!read.ok);
    QVERIFY(!read.error.isEmpty());

    QVERIFY(!specimen::writeFile(folder, "new").isEmpty());
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(entries(folder), QStringList{QStringLiteral("inside")});
    QCOMPARE(readAll(folder + QStringLiteral("/inside")), QByteArray("kept"));
}

void TestFiles::saveWritesEditorText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no final break") << "ИТОГ\n=1.11" << QByteArray("\xC8\xD2\xCE\xC3\r\n=1.11");
    QTest::newRow("final break") << "ИТОГ\n" << QByteArray("\xC8\xD2\xCE\xC3\r\n");
    QTest::newRow("blank lines") << "\n\na\n\n" << QByteArray("\r\n\r\na\r\n\r\n");
    QTest::newRow("empty editor") << QString() << QByteArray();
    // What QTextDocument::toPlainText() would have turned into a space.
    QTest::newRow("no-break spaces") << QStringLiteral("\u00A0a\u00A0\n\u00A0")
                                     << QByteArray("\xA0"
                                                   "a\xA0\r\n\xA0");
}

void TestFiles::saveWritesEditorText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, file);
    Window window;
    window.edit(text);
    QCOMPARE(window.memo->specimenText(), text);

    const QString target = path(QStringLiteral("receipt.chek"));
    window.save(target);
    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("SaveDialog1"), QStringLiteral("SavedMessage")}));
    QCOMPARE(readAll(target), file);
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt.chek")});
}

void TestFiles::savedMessage()
{
    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    const QString statusBefore = window.status->text();
    QVERIFY(!statusBefore.isEmpty());

    window.save(path(QStringLiteral("a.chek")));
    QCOMPARE(window.dialogs.shown.size(), 2);
    const ShownDialog box = window.dialogs.last();
    QVERIFY(box.isMessageBox);
    QCOMPARE(box.objectName, QStringLiteral("SavedMessage"));
    QCOMPARE(box.text, QStringLiteral("Файл  сохранен."));
    QCOMPARE(box.title, QStringLiteral("Сообщение"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.buttonCount, 1);
    QCOMPARE(box.parent, &window.form);
    QCOMPARE(window.status->text(), statusBefore);
}

void TestFiles::initialSpecimenSavedAtOnce()
{
    Window window;
    const QString target = path(QStringLiteral("initial.chek"));
    window.save(target);
    const QByteArray file = readAll(target);

    QVERIFY2(file.startsWith("  \xCE\xCE\xCE \""), file.left(16).toHex(' ').constData()); // ООО
    QVERIFY2(file.endsWith("\n     \xD1\xCF\xC0\xD1\xC8\xC1\xCE\r\n\r\n\r\n"), // СПАСИБО
             file.right(24).toHex(' ').constData());
    QCOMPARE(file.count("\r\n"), 11);
    QCOMPARE(file.count('\r'), 11);
    QCOMPARE(file.count('\n'), 11);
}

void TestFiles::saveWithoutExtension()
{
    Window window;
    window.save(path(QStringLiteral("receipt")));
    QCOMPARE(window.dialogs.names().last(), QStringLiteral("SavedMessage"));
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt")});
    QCOMPARE(readAll(path(QStringLiteral("receipt"))),
             specimen::toFileBytes(TForm1::initialSpecimen()));
}

void TestFiles::saveReplacesExistingFile()
{
    const QString target = path(QStringLiteral("receipt.chek"));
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

void TestFiles::saveFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("folder that does not exist") << "нет такой папки/a.chek" << FolderMissing;
    QTest::newRow("file in place of a folder") << "old.chek/a.chek" << FileAsFolder;
}

void TestFiles::saveFails()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    const QByteArray oldFile("old specimen\r\n");
    QVERIFY(writeAll(path(QStringLiteral("old.chek")), oldFile));

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    const QString statusBefore = window.status->text();
    const QString target = path(name);
    window.save(target);

    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("SaveDialog1"), QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
    QVERIFY2(message.contains(systemReason(error)), qPrintable(message));
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ"));
    QCOMPARE(window.status->text(), statusBefore);
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("old.chek")});
    QCOMPARE(readAll(path(QStringLiteral("old.chek"))), oldFile);
}

void TestFiles::interruptedSaveKeepsOldFile_data()
{
    // The limit is on the file size: the write of the new file stops there, as on a full disk.
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("fits");
    QTest::newRow("larger than Qt's write buffer") << 4096 << 64 * 1024 << false;
    QTest::newRow("within Qt's write buffer") << 1024 << 8192 << false;
    QTest::newRow("nothing fits") << 0 << 100 << false;
    QTest::newRow("everything fits") << 1024 * 1024 << 8192 << true;
}

void TestFiles::interruptedSaveKeepsOldFile()
{
#ifndef LIMITED_SAVE
    QSKIP("no file size limit to cut a save short on this system (limited-save is Linux only)");
#else
    QFETCH(int, limit);
    QFETCH(int, size);
    QFETCH(bool, fits);
    const QString target = path(QStringLiteral("receipt.chek"));
    const QByteArray oldFile = specimen::toFileBytes(TForm1::initialSpecimen());
    QVERIFY(writeAll(target, oldFile));

    QProcess saver;
    saver.start(QStringLiteral(LIMITED_SAVE),
                {target, QString::number(limit), QString::number(size)});
    QVERIFY(saver.waitForFinished());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    const QString reason = QString::fromLocal8Bit(saver.readAllStandardOutput()).trimmed();
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt.chek")});

    if (fits) {
        QCOMPARE(saver.exitCode(), 0);
        QCOMPARE(readAll(target).size(), qsizetype(size));
        return;
    }
    // The failure shows however much Qt would have buffered, the old file stays whole, and
    // the reason is the system's.
    QCOMPARE(saver.exitCode(), 1);
    QCOMPARE(readAll(target), oldFile);
    QCOMPARE(reason, systemReason(EFBIG));
#endif
}

void TestFiles::nativePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "receipt.chek";
    QTest::newRow("in a subfolder") << "папка/receipt.chek";
}

// As the user types them: on Windows with a drive letter and backslashes.
void TestFiles::nativePaths()
{
    QFETCH(QString, name);
    if (name.contains(QLatin1Char('/')))
        QVERIFY(QDir(m_dir->path()).mkdir(name.section(QLatin1Char('/'), 0, 0)));
    const QString native = QDir::toNativeSeparators(QFileInfo(path(name)).absoluteFilePath());
#ifdef Q_OS_WIN
    QVERIFY2(native.at(1) == QLatin1Char(':') && native.contains(QLatin1Char('\\')),
             qPrintable(native));
#endif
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

void TestFiles::saveOverReadOnlyFile()
{
#ifndef Q_OS_WIN
    QSKIP("on Linux the folder, not the file's own mode, decides whether it may be replaced");
#else
    const QString target = path(QStringLiteral("receipt.chek"));
    const QByteArray oldFile("old specimen\r\n");
    QVERIFY(writeAll(target, oldFile));
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadUser | QFile::ReadOther));
    QVERIFY(!QFileInfo(target).isWritable());

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    window.save(target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("SaveDialog1"), QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
    QCOMPARE(readAll(target), oldFile);
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt.chek")});
#endif
}

void TestFiles::fileDialogs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QFileDialog::AcceptMode>("mode");
    QTest::newRow("load") << "N2"
                          << "OpenDialog1" << QFileDialog::AcceptOpen;
    QTest::newRow("save") << "N3"
                          << "SaveDialog1" << QFileDialog::AcceptSave;
}

void TestFiles::fileDialogs()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    QFETCH(QFileDialog::AcceptMode, mode);
    Window window;
    if (action == QLatin1String("N2"))
        window.load({});
    else
        window.save({});

    const FileDialogSeen &seen = window.fileDialog;
    QVERIFY(seen.seen);
    QCOMPARE(seen.objectName, name);
    QCOMPARE(seen.parent, &window.form);
    QCOMPARE(window.form.findChild<QFileDialog *>(name)->parentWidget(), &window.form);
    QCOMPARE(seen.mode, mode);
    QCOMPARE(seen.nameFilters, QStringList{QStringLiteral("Образец чека (*.chek)")});
    QCOMPARE(seen.nameField, QStringLiteral("*.chek"));
    QCOMPARE(seen.defaultSuffix, QString());
    QVERIFY(!seen.confirmsOverwrite);
}

void TestFiles::dialogOffersLastName_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("load") << false;
    QTest::newRow("save") << true;
}

void TestFiles::dialogOffersLastName()
{
    QFETCH(bool, saving);
    const QString chosen = path(QStringLiteral("chosen.chek"));
    QVERIFY(writeAll(chosen, "ИТОГ"));
    Window window;
    const auto run = [&](bool save, const QString &name) {
        if (save)
            window.save(name);
        else
            window.load(name);
    };

    run(saving, chosen);
    QVERIFY(!window.fileDialog.refused);
    run(saving, {});
    QCOMPARE(window.fileDialog.nameField, QStringLiteral("chosen.chek"));
    QCOMPARE(window.fileDialog.folder, m_dir->path());
    QCOMPARE(window.fileDialog.selectedFiles, QStringList{chosen});

    // Cancelling does not forget it; the other dialog has a name of its own.
    run(saving, {});
    QCOMPARE(window.fileDialog.selectedFiles, QStringList{chosen});
    run(!saving, {});
    QCOMPARE(window.fileDialog.nameField, QStringLiteral("*.chek"));
}

void TestFiles::cancel_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("load") << false;
    QTest::newRow("save") << true;
}

void TestFiles::cancel()
{
    QFETCH(bool, saving);
    const QString file = path(QStringLiteral("a.chek"));
    Window window;
    // A file chosen before, so that the cancelled dialog offers a real one.
    window.save(file);
    window.load(file);
    QVERIFY(writeAll(file, "changed on disk"));
    window.edit(QStringLiteral("edited"));
    const QString statusBefore = window.status->text();
    QSignalSpy changes(window.memo, &QPlainTextEdit::textChanged);

    if (saving)
        window.save({});
    else
        window.load({});
    QCOMPARE(window.fileDialog.selectedFiles, QStringList{file});
    QCOMPARE(window.dialogs.names(),
             QStringList{saving ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1")});
    QCOMPARE(changes.count(), 0);
    QCOMPARE(window.memo->specimenText(), QStringLiteral("edited"));
    QCOMPARE(window.status->text(), statusBefore);
    QCOMPARE(readAll(file), QByteArray("changed on disk"));
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("a.chek")});
}

void TestFiles::load_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("mixed line breaks")
        << QByteArray("1\r\n2\r3\n4\n\r5\r\r\n\xC8\xD2\xCE\xC3") << "1\n2\n3\n4\n\n5\n\nИТОГ";
    QTest::newRow("final break") << QByteArray("a\r\n") << "a\n";
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestFiles::load()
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
    QCOMPARE(readAll(source), file);
}

void TestFiles::loadSameTextLeavesEditorAlone_data()
{
    QTest::addColumn<bool>("lineFeedsOnly");
    QTest::newRow("the file just saved") << false;
    QTest::newRow("same text with LF breaks") << true;
}

void TestFiles::loadSameTextLeavesEditorAlone()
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

void TestFiles::everyByteSurvivesLoadAndSave_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray all = everyTextByte();
    QTest::newRow("all on one line") << all;

    QByteArray lines;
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

void TestFiles::everyByteSurvivesLoadAndSave()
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
    QVERIFY2(saved == file, qPrintable(QStringLiteral("\nloaded %1\nsaved  %2")
                                           .arg(QString::fromLatin1(file.toHex(' ')),
                                                QString::fromLatin1(saved.toHex(' ')))));
}

void TestFiles::loadFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("missing file") << "нет такого.chek" << FileMissing;
    QTest::newRow("folder that does not exist") << "нет такой папки/a.chek" << FolderMissing;
    QTest::newRow("file in place of a folder") << "old.chek/a.chek" << FileAsFolder;
}

void TestFiles::loadFails()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    QVERIFY(writeAll(path(QStringLiteral("old.chek")), "old"));

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    const QString statusBefore = window.status->text();
    QSignalSpy changes(window.memo, &QPlainTextEdit::textChanged);
    const QString source = path(name);
    window.load(source);

    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("OpenDialog1"), QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(source)), qPrintable(message));
    QVERIFY2(message.contains(systemReason(error)), qPrintable(message));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ"));
    QCOMPARE(window.status->text(), statusBefore);
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("old.chek")});
}

void TestFiles::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("at the limit") << specimen::MaxFileSize;
    QTest::newRow("one byte over") << specimen::MaxFileSize + 1;
}

void TestFiles::sizeLimit()
{
    QFETCH(qint64, size);
    QByteArray file;
    while (file.size() < size)
        file += "ABCDEFGHIJKLMNOP\r\n";
    file.truncate(size);
    const QString source = path(QStringLiteral("big.chek"));
    QVERIFY(writeAll(source, file));

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    const QString statusBefore = window.status->text();
    window.load(source);

    if (size <= specimen::MaxFileSize) {
        QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
        QCOMPARE(window.memo->specimenText(),
                 QString::fromLatin1(QByteArray(file).replace("\r\n", "\n")));
        QCOMPARE(window.status->text(), LoadedText);
        return;
    }
    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("OpenDialog1"), QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(source)), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("1024")) || message.contains(QLatin1String("1 М")) ||
                 message.contains(QLatin1String("1048576")),
             qPrintable(message));
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ"));
    QCOMPARE(window.status->text(), statusBefore);
}

ZELTIS_GUI_TEST_MAIN(TestFiles)
#include "test_files.moc"
