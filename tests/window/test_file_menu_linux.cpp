// The window's load and save where the setting is Linux's: a full disk (a tmpfs of the test's
// own, as root), a read-only file system, no permission, FIFOs, sockets and devices in place of a
// specimen, and symbolic links.
#include "FileMenu.h"
#include "GuiTestMain.h"
#include "LinuxFiles.h"
#include "PosixFiles.h"
#include "System.h"
#include "TemporaryFolderTest.h"
#include "TextShapes.h"
#include "Unit1.h"
#include "WholeFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <optional>

// Runs load and save through a Window in settings that make the system refuse, then compares the
// message shown and the folder left behind with what was there before. A _data method supplies the
// rows for the slot of the same name, which prepares the files, takes a listing with entries(),
// runs the command and only then checks. That order matters: a listing taken later would hide a
// leftover or a lost file. Settings that the machine or the user's rights do not allow are
// skipped, not failed. The last slot is the opposite case, a load through a link that must
// succeed.
class TestFileMenuLinux : public TemporaryFolderTest
{
    Q_OBJECT

private slots:
    void saveOnFullDisk_data();
    void saveOnFullDisk();
    void reasonsInRussian_data();
    void reasonsInRussian();
    void longNameSaysWhy_data();
    void longNameSaysWhy();
    void saveRefusesSpecialFile_data();
    void saveRefusesSpecialFile();
    void loadRefusesSpecialFile_data();
    void loadRefusesSpecialFile();
    void loadThroughSymbolicLink();
};

void TestFileMenuLinux::saveOnFullDisk_data()
{
    // A file with a second hard link cannot be replaced by renaming a new one over it, since the
    // second name would keep the old contents. So this column decides which way of writing the
    // save has to take.
    QTest::addColumn<bool>("secondName");
    QTest::newRow("one name, replaced whole") << false;
    QTest::newRow("second name, written in place") << true;
}

// What the user sees when the disk is full, on either way of writing.
void TestFileMenuLinux::saveOnFullDisk()
{
    QFETCH(bool, secondName);
    if (!isRoot())
        QSKIP("needs root to mount a tmpfs");
    const QString disk = path(QStringLiteral("disk"));
    const Tmpfs tmpfs(disk, 64);
    if (!tmpfs.mounted())
        QSKIP(qUtf8Printable(QStringLiteral("cannot mount a tmpfs: ") + tmpfs.error()));
    const QString target = disk + QStringLiteral("/old.chek");
    const QString second = disk + QStringLiteral("/second.chek");
    const QByteArray oldFile = shapes::oldSpecimen(100);
    // The old file and its second name must exist before fillUp, as there is no room to make them
    // afterwards.
    QVERIFY(writeAll(target, oldFile));
    if (secondName)
        QVERIFY(hardLink(target, second));
    QVERIFY(fillUp(disk));
    // Listed after fillUp, so that whatever it put on the disk counts as already there.
    const QStringList before = entries(disk);

    Window window;
    // 17 characters times 400 gives 6800, too much to slip into a few spare bytes of a block
    // already in use.
    const QString text = QStringLiteral("0123456789ABCDEF\n").repeated(400);
    window.edit(text);
    window.save(target);

    EXPECT_FILE_ERROR(window, target,
                      {QStringLiteral("На устройстве не осталось свободного места")});
    // A failed save must leave the old bytes whole, even when it writes in place and so has the
    // only copy under its hands.
    QCOMPARE(readAll(target), oldFile);
    if (secondName)
        QCOMPARE(readAll(second), oldFile);
    // Catches a temporary file left behind by the failed save.
    QCOMPARE(entries(disk), before);
}

void TestFileMenuLinux::reasonsInRussian_data()
{
    QTest::addColumn<FileCommand>("command");
    // A keyword that reasonsInRussian takes apart: the beginning picks how the failure is set up,
    // and the ending "new file" means that the target does not exist yet.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("reason");
    // The four texts stand for the system errors EROFS, EACCES, ENAMETOOLONG and ELOOP, in this
    // order.
    const QString readOnly = QStringLiteral("Файловая система доступна только для чтения");
    const QString denied = QStringLiteral("Отказано в доступе");
    const QString tooLong = QStringLiteral("Слишком длинное имя файла");
    const QString loop = QStringLiteral("Слишком много уровней символьных ссылок");
    QTest::newRow("save over a file on a read-only file system")
        << FileCommand::Save << "read-only, file there" << readOnly;
    QTest::newRow("save a new file on a read-only file system")
        << FileCommand::Save << "read-only, new file" << readOnly;
    QTest::newRow("load, a folder's name too long") << FileCommand::Load << "long" << tooLong;
    QTest::newRow("save, a folder's name too long") << FileCommand::Save << "long" << tooLong;
    QTest::newRow("load through a loop of symbolic links") << FileCommand::Load << "loop" << loop;
    QTest::newRow("save through a loop of symbolic links") << FileCommand::Save << "loop" << loop;
    QTest::newRow("load root's file as nobody") << FileCommand::Load << "nobody" << denied;
    QTest::newRow("save over root's file as nobody") << FileCommand::Save << "nobody" << denied;
    QTest::newRow("save a new file in root's folder as nobody")
        << FileCommand::Save << "nobody, new file" << denied;
}

// Whatever the locale (the C library speaks English without a Russian one), the reason is in
// Russian, as the rest of the box is.
void TestFileMenuLinux::reasonsInRussian()
{
    QFETCH(FileCommand, command);
    QFETCH(QString, setting);
    QFETCH(QString, reason);
    const bool asNobody = setting.startsWith(QLatin1String("nobody"));
    if ((asNobody || setting.startsWith(QLatin1String("read-only"))) && !isRoot())
        QSKIP("needs root, to mount a tmpfs and to act as another user");
    QString target = path(QStringLiteral("receipt.chek"));
    // Declared out here so that the mount outlasts the branch that makes it and is still there for
    // the command and the checks. The other settings leave it empty.
    std::optional<Tmpfs> tmpfs;
    if (setting.startsWith(QLatin1String("read-only"))) {
        const QString disk = path(QStringLiteral("disk"));
        tmpfs.emplace(disk, 64);
        if (!tmpfs->mounted())
            QSKIP(qUtf8Printable(QStringLiteral("cannot mount a tmpfs: ") + tmpfs->error()));
        target = disk + QStringLiteral("/receipt.chek");
        // Written while the disk still takes writes; makeReadOnly has to come after. In the "new
        // file" row this file stays as a neighbour and the target moves to a name that is free.
        QVERIFY(writeAll(target, "old"));
        if (setting.endsWith(QLatin1String("new file")))
            target = disk + QStringLiteral("/new.chek");
        const QString why = tmpfs->makeReadOnly();
        QVERIFY2(why.isEmpty(), qUtf8Printable(why));
    } else if (setting == QLatin1String("long")) {
        // The folder's name has 300 bytes where Linux takes 255, while the file's own name is
        // short. The system therefore refuses the path itself, unlike the names in
        // longNameSaysWhy.
        target = path(QString(300, QLatin1Char('x')) + QStringLiteral("/receipt.chek"));
    } else if (setting == QLatin1String("loop")) {
        // The two links point at each other: receipt.chek to second.chek and back. Following
        // either never reaches a file, so the system gives up with ELOOP.
        QVERIFY(symbolicLink("second.chek", target));
        QVERIFY(symbolicLink("receipt.chek", path(QStringLiteral("second.chek"))));
    } else if (asNobody) {
        // Others need the search bit to reach the file at all; without it the refusal would come
        // from the folder and not from the file's own mode.
        QVERIFY(setMode(m_dir->path(), 0755)); // root's, and closed to others but for reading
        // A new file is refused by the folder, which others cannot write to. An existing one is
        // refused by its mode: 0600 stops nobody from reading it for a load, 0644 lets it be read
        // but not written for a save.
        if (setting.endsWith(QLatin1String("new file")))
            target = path(QStringLiteral("new.chek"));
        else
            QVERIFY(writeAll(target, "old") &&
                    setMode(target, command == FileCommand::Load ? 0600 : 0644));
    }
    const QStringList before = entries(m_dir->path());

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    // Only the command runs as nobody. The files and the window are made beforehand with root's
    // rights, which would get past the modes set above.
    if (asNobody)
        QVERIFY(runAsNobody([&] { window.run(command, target); }));
    else
        window.run(command, target);

    EXPECT_FILE_ERROR(window, target, {reason});
    // A Latin letter in the message betrays an English reason from the C library. The path is
    // taken out first because it has Latin letters of its own.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    const QString message = window.dialogs.last().text.remove(target);
    QVERIFY2(!message.contains(latin), qUtf8Printable(message));
    QCOMPARE(entries(m_dir->path()), before);
    // In the "new file" row there is nothing to read; the comparison of the listings has already
    // shown that no file appeared.
    if (asNobody && QFile::exists(target))
        QCOMPARE(readAll(target), QByteArray("old"));
}

void TestFileMenuLinux::longNameSaysWhy_data()
{
    QTest::addColumn<FileCommand>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fits");
    const QString chek = QStringLiteral(".chek");
    // The limit is 255 bytes for one name: 250 letters and the 5 of ".chek" just fit, 251 make 256
    // and do not. In the Russian row 125 letters take 2 bytes each in UTF-8, so 250 + 1 + 5 is
    // again 256 bytes, though only 131 characters.
    QTest::newRow("save, 255 bytes") << FileCommand::Save << QString(250, 'a') + chek << true;
    QTest::newRow("save, 256 bytes") << FileCommand::Save << QString(251, 'a') + chek << false;
    QTest::newRow("load, 256 bytes") << FileCommand::Load << QString(251, 'a') + chek << false;
    // Qt counts the letters, not the bytes, and would let it through to fail on saving.
    QTest::newRow("save, 256 bytes in 125 Russian letters and 6 others")
        << FileCommand::Save << QString(125, QChar(u'ч')) + QLatin1Char('a') + chek << false;
}

// A name longer than the folder takes: Qt's own dialog only greys its button out, so that Enter
// does nothing. The dialog says why, and stays open for a shorter name.
void TestFileMenuLinux::longNameSaysWhy()
{
    QFETCH(FileCommand, command);
    QFETCH(QString, name);
    QFETCH(bool, fits);
    const QStringList before = entries(m_dir->path());

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    window.run(command, path(name), Confirm::EnterKey);
    if (fits) {
        QCOMPARE(window.dialogs.names(),
                 (QStringList{window.fileDialogName, QStringLiteral("SavedMessage")}));
        // The four letters of ИТОГ in Windows-1251, one byte each, with no line end added.
        QCOMPARE(readAll(path(name)), QByteArray("\xC8\xD2\xCE\xC3"));
        return;
    }
    QCOMPARE(window.dialogs.names(),
             (QStringList{window.fileDialogName, QStringLiteral("NameTooLongMessage")}));
    QVERIFY(window.fileDialog.refused);
    const QString message = window.dialogs.last().text;
    // The message has to give both the limit and the length of this name; the rows that do not fit
    // are all 256 bytes long.
    QVERIFY2(message.contains(QStringLiteral("255 байт")) &&
                 message.contains(QStringLiteral("256 байт")),
             qUtf8Printable(message));
    QCOMPARE(entries(m_dir->path()), before);
    // A refused name must stop the command before it touches the text or the status line, on
    // loading as on saving.
    QCOMPARE(window.textChanges, 0);
    QCOMPARE(window.status->text(), window.statusBefore);
}

void TestFileMenuLinux::saveRefusesSpecialFile_data()
{
    // Carried as an int and cast back to Special in the test.
    QTest::addColumn<int>("kind"); // Special
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QString>("word"); // what the message calls it
    QTest::newRow("FIFO") << int(Special::Fifo) << false << "канал";
    QTest::newRow("socket") << int(Special::Socket) << false << "сокет";
    QTest::newRow("device") << int(Special::Device) << false << "устройство";
    QTest::newRow("symbolic link to a device") << int(Special::Device) << true << "устройство";
    QTest::newRow("symbolic link to a FIFO") << int(Special::Fifo) << true << "канал";
}

void TestFileMenuLinux::saveRefusesSpecialFile()
{
    QFETCH(int, kind);
    QFETCH(bool, throughLink);
    QFETCH(QString, word);
    const QString special = path(QStringLiteral("special"));
    // An empty string means the file was made. Making a device node usually needs root, so a
    // failure here skips the row.
    const QString why = makeSpecial(Special(kind), special);
    if (!why.isEmpty())
        QSKIP(qUtf8Printable(QStringLiteral("cannot make the file: ") + why));
    QString target = special;
    if (throughLink) {
        target = path(QStringLiteral("link.chek"));
        QVERIFY(symbolicLink("special", target));
    }
    // Type and device number are noted before the save: a save that put an ordinary file in place
    // of the special one would change the type, even if the name stayed the same.
    const mode_t type = typeOf(special);
    const dev_t device = statOf(special, false).st_rdev;
    const QStringList before = entries(m_dir->path());

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    window.save(target);

    EXPECT_FILE_ERROR(window, target, {word});
    QCOMPARE(typeOf(special), type);
    QCOMPARE(statOf(special, false).st_rdev, device);
    if (throughLink) {
        // The link must still be a link. Renaming a new file over it would leave the special file
        // alone and yet destroy the link.
        QCOMPARE(typeOf(target), mode_t(S_IFLNK));
        // symLinkTarget gives an absolute path, so it equals special although the link was made
        // with the bare name.
        QCOMPARE(QFile::symLinkTarget(target), special);
    }
    QCOMPARE(entries(m_dir->path()), before);
}

void TestFileMenuLinux::loadRefusesSpecialFile_data()
{
    // A folder cannot be chosen in the dialog; directoryIsNoSpecimenFile has it.
    QTest::addColumn<QString>("make"); // "fifo", "socket", "device" or "null link"
    QTest::addColumn<QString>("word"); // what the message calls it
    QTest::newRow("FIFO") << "fifo"
                          << "канал";
    QTest::newRow("socket") << "socket"
                            << "сокет";
    QTest::newRow("device") << "device"
                            << "устройство";
    QTest::newRow("symbolic link to /dev/null") << "null link"
                                                << "устройство";
}

void TestFileMenuLinux::loadRefusesSpecialFile()
{
    QFETCH(QString, make);
    QFETCH(QString, word);
    const QString source = path(QStringLiteral("special.chek"));
    QString why;
    // This row reaches a device without having to make one, so it can run without root. errno is
    // read straight after the failed call, before anything else can change it.
    if (make == QLatin1String("null link"))
        why = symbolicLink("/dev/null", source) ? QString() : systemReason(errno);
    else
        why = makeSpecial(make == QLatin1String("fifo")     ? Special::Fifo
                          : make == QLatin1String("socket") ? Special::Socket
                                                            : Special::Device,
                          source);
    if (!why.isEmpty())
        QSKIP(qUtf8Printable(QStringLiteral("cannot make the file: ") + why));
    const mode_t type = typeOf(source);

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    {
        // Opening a FIFO for reading normally waits until someone opens it for writing, so a load
        // that failed to refuse it could hang the test. The block ends the unblocker as soon as
        // the load returns.
        std::optional<FifoUnblocker> unblocker;
        if (make == QLatin1String("fifo"))
            unblocker.emplace(source);
        window.load(source);
    }

    EXPECT_FILE_ERROR(window, source, {word});
    // For "null link" the type is that of the link itself, so this shows that the link is still in
    // place.
    QCOMPARE(typeOf(source), type);
}

void TestFileMenuLinux::loadThroughSymbolicLink()
{
    const QString file = path(QStringLiteral("receipt.chek"));
    const QString link = path(QStringLiteral("link.chek"));
    // ИТОГ in Windows-1251 with a CR LF line end; the window must show it as ИТОГ and a single \n.
    QVERIFY(writeAll(file, "\xC8\xD2\xCE\xC3\r\n"));
    QVERIFY(QFile::link(file, link));

    Window window;
    window.load(link);
    // The open dialog is the only one: neither an error nor a question may follow it.
    QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ\n"));
    QCOMPARE(window.status->text(), LoadedText);
}

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class is defined.
ZELTIS_GUI_TEST_MAIN(TestFileMenuLinux)
#include "test_file_menu_linux.moc"
