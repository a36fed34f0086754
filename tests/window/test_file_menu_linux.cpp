// The window's load and save where the setting is Linux's: a full disk (a tmpfs of the test's
// own, as root), FIFOs, sockets and devices in place of a specimen, and symbolic links.
#include "FileMenu.h"
#include "GuiTestMain.h"
#include "LinuxFiles.h"
#include "PosixFiles.h"
#include "System.h"
#include "TextShapes.h"
#include "Unit1.h"
#include "WholeFiles.h"

#include <QDir>
#include <QFile>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>

class TestFileMenuLinux : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void saveOnFullDisk_data();
    void saveOnFullDisk();
    void saveRefusesSpecialFile_data();
    void saveRefusesSpecialFile();
    void loadRefusesSpecialFile_data();
    void loadRefusesSpecialFile();
    void loadThroughSymbolicLink();

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestFileMenuLinux::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestFileMenuLinux::saveOnFullDisk_data()
{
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
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ") + tmpfs.error()));
    const QString target = disk + QStringLiteral("/old.chek");
    const QString second = disk + QStringLiteral("/second.chek");
    const QByteArray oldFile = shapes::oldSpecimen(100);
    QVERIFY(writeAll(target, oldFile));
    if (secondName)
        QVERIFY(hardLink(target, second));
    QVERIFY(fillUp(disk));
    const QStringList before = entries(disk);

    Window window;
    const QString text = QStringLiteral("0123456789ABCDEF\n").repeated(400);
    window.edit(text);
    window.save(target);

    EXPECT_FILE_ERROR(window, target, {systemReason(ENOSPC)});
    QCOMPARE(readAll(target), oldFile);
    if (secondName)
        QCOMPARE(readAll(second), oldFile);
    QCOMPARE(entries(disk), before);
}

void TestFileMenuLinux::saveRefusesSpecialFile_data()
{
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
    const QString why = makeSpecial(Special(kind), special);
    if (!why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("cannot make the file: ") + why));
    QString target = special;
    if (throughLink) {
        target = path(QStringLiteral("link.chek"));
        QVERIFY(symbolicLink("special", target));
    }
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
        QCOMPARE(typeOf(target), mode_t(S_IFLNK));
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
    if (make == QLatin1String("null link"))
        why = symbolicLink("/dev/null", source) ? QString() : systemReason(errno);
    else
        why = makeSpecial(make == QLatin1String("fifo")     ? Special::Fifo
                          : make == QLatin1String("socket") ? Special::Socket
                                                            : Special::Device,
                          source);
    if (!why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("cannot make the file: ") + why));
    const mode_t type = typeOf(source);

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    {
        std::optional<FifoUnblocker> unblocker;
        if (make == QLatin1String("fifo"))
            unblocker.emplace(source);
        window.load(source);
    }

    EXPECT_FILE_ERROR(window, source, {word});
    QCOMPARE(typeOf(source), type);
}

void TestFileMenuLinux::loadThroughSymbolicLink()
{
    const QString file = path(QStringLiteral("receipt.chek"));
    const QString link = path(QStringLiteral("link.chek"));
    QVERIFY(writeAll(file, "\xC8\xD2\xCE\xC3\r\n"));
    QVERIFY(QFile::link(file, link));

    Window window;
    window.load(link);
    QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ\n"));
    QCOMPARE(window.status->text(), LoadedText);
}

ZELTIS_GUI_TEST_MAIN(TestFileMenuLinux)
#include "test_file_menu_linux.moc"
