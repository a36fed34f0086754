// The window's save where the setting is Windows': a file marked read-only, which Windows does
// not let be replaced.
#include "FileMenu.h"
#include "GuiTestMain.h"
#include "TemporaryFolderTest.h"
#include "WholeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

// Saves a window's text over a read-only file and checks that the save reports an error for that
// path, leaves the old bytes and adds no other file to the folder.
class TestFileMenuWin : public TemporaryFolderTest
{
    Q_OBJECT

private slots:
    void saveOverReadOnlyFile();
};

void TestFileMenuWin::saveOverReadOnlyFile()
{
    const QString target = path(QStringLiteral("receipt.chek"));
    const QByteArray oldFile("old specimen\r\n");
    QVERIFY(writeAll(target, oldFile));
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadUser | QFile::ReadOther));
    QVERIFY(!QFileInfo(target).isWritable());

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    window.save(target);
    // Write permission comes back before the checks, since a failing one returns at once and
    // Windows does not delete a read-only file.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

    EXPECT_FILE_ERROR(window, target);
    QCOMPARE(readAll(target), oldFile);
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt.chek")});
}

ZELTIS_GUI_TEST_MAIN(TestFileMenuWin)
#include "test_file_menu_win.moc"
