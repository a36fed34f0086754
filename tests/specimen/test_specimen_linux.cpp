// Saving specimen files where the setting needs Linux and root: a file size limit that cuts a
// save short, a full disk (a tmpfs of the test's own), a folder that takes no new file, other
// users' files, second names and symbolic links, ACLs and extended attributes (on a tmpfs and
// on ext4 in an image of the test's own). The saves run in the limited-save helper
// (LIMITED_SAVE), with the limit lowered and as another user where a row asks for it.
#include "Fixtures.h"
#include "LinuxFiles.h"
#include "PosixFiles.h"
#include "SpecimenFile.h"
#include "SpecimenText.h"
#include "System.h"
#include "TemporaryFolderTest.h"
#include "TextShapes.h"
#include "WholeFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <optional>

namespace {

// Numeric ids need no entry in the passwd file: "nobody", one more user, Debian's group "adm".
constexpr int User = 65534;
constexpr int OtherUser = 65533;
constexpr int AdmGroup = 4;

const QString initialSpecimen = fixtures::initialSpecimenLines().join(QLatin1Char('\n')) + '\n';

} // namespace

class TestSpecimenLinux : public TemporaryFolderTest
{
    Q_OBJECT

private slots:
    void interruptedSaveKeepsOldFile_data();
    void interruptedSaveKeepsOldFile();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void saveKeepsFile_data();
    void saveKeepsFile();
    void saveKeepsAttributes_data();
    void saveKeepsAttributes();
    void readOnlyFile_data();
    void readOnlyFile();

private:
    QString helperFor(bool anotherUser);

    // Who saves for a row: a user id, or -1 for root; skip is why that cannot be here.
    struct Saver
    {
        std::optional<uid_t> user;
        QString helper;
        QString skip;
    };
    Saver saverFor(int id);
};

// The limited-save helper where a user other than root can run it: a copy in the test's
// folder, which is then opened to everyone (the build tree may not be).
QString TestSpecimenLinux::helperFor(bool anotherUser)
{
    if (!anotherUser)
        return QStringLiteral(LIMITED_SAVE);
    const QString copy = path(QStringLiteral("limited-save"));
    if (!QFile::exists(copy) && !QFile::copy(QStringLiteral(LIMITED_SAVE), copy))
        return {};
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOther | QFile::ReadOther);
    QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFile::ExeOther |
                                             QFile::ReadOther | QFile::ExeGroup | QFile::ReadGroup);
    return copy;
}

TestSpecimenLinux::Saver TestSpecimenLinux::saverFor(int id)
{
    Saver saver;
    if (id >= 0) {
        if (!canSaveAsAnotherUser())
            saver.skip = QStringLiteral("setpriv is missing: cannot save as another user");
        saver.user = uid_t(id);
    }
    saver.helper = helperFor(bool(saver.user));
    return saver;
}

void TestSpecimenLinux::interruptedSaveKeepsOldFile_data()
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

void TestSpecimenLinux::interruptedSaveKeepsOldFile()
{
    QFETCH(int, limit);
    QFETCH(int, size);
    QFETCH(bool, fits);
    const QString target = path(QStringLiteral("receipt.chek"));
    const QByteArray oldFile = specimen::toFileBytes(initialSpecimen);
    QVERIFY(writeAll(target, oldFile));

    QProcess saver;
    saver.start(QStringLiteral(LIMITED_SAVE),
                {target, QString::number(limit), QString::number(size)});
    QVERIFY(saver.waitForFinished());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    const QStringList said =
        QString::fromLocal8Bit(saver.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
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
    QCOMPARE(said, (QStringList{QString::number(EFBIG), systemReason(EFBIG)}));
}

void TestSpecimenLinux::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<bool>("fullDisk");             // else the file size limit is 4096 bytes
    QTest::addColumn<bool>("folderTakesNoNewFile"); // mode 555, and saved by a user, not root
    QTest::addColumn<bool>("secondName");
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<int>("error"); // 0: saved
    QTest::newRow("folder takes no new file, disk full")
        << true << true << false << 100 << 6000 << ENOSPC;
    QTest::newRow("folder takes no new file, size limit")
        << false << true << false << 100 << 6000 << EFBIG;
    // The room is there already, and the write still stops at the limit.
    QTest::newRow("folder takes no new file, old file past the size limit")
        << false << true << false << 8000 << 6000 << EFBIG;
    QTest::newRow("folder takes no new file, disk full, text fits the old file")
        << true << true << false << 8000 << 6000 << 0;
    QTest::newRow("second name, disk full") << true << false << true << 100 << 6000 << ENOSPC;
    QTest::newRow("second name, old file past the size limit")
        << false << false << true << 8000 << 6000 << EFBIG;
    QTest::newRow("one name, disk full") << true << false << false << 100 << 6000 << ENOSPC;
}

void TestSpecimenLinux::failedSaveKeepsOldFile()
{
    QFETCH(bool, fullDisk);
    QFETCH(bool, folderTakesNoNewFile);
    QFETCH(bool, secondName);
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    QFETCH(int, error);
    if (!isRoot())
        QSKIP("needs root, to mount a tmpfs and to save as another user");
    const Saver saver = saverFor(folderTakesNoNewFile ? User : -1);
    if (!saver.skip.isEmpty())
        QSKIP(qUtf8Printable(saver.skip));
    QVERIFY(!saver.helper.isEmpty());
    const std::optional<uid_t> user = saver.user;

    const QString disk = path(QStringLiteral("disk"));
    std::optional<Tmpfs> tmpfs;
    if (fullDisk) {
        tmpfs.emplace(disk, 64);
        if (!tmpfs->mounted())
            QSKIP(qUtf8Printable(QStringLiteral("cannot mount a tmpfs: ") + tmpfs->error()));
    }
    const QString folder = disk + QStringLiteral("/specimens");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/old.chek");
    const QByteArray oldFile = shapes::oldSpecimen(oldSize);
    QVERIFY(writeAll(target, oldFile));
    QStringList names{QStringLiteral("old.chek")};
    if (secondName) {
        QVERIFY(hardLink(target, folder + QStringLiteral("/second.chek")));
        names << QStringLiteral("second.chek");
    }
    if (user)
        QVERIFY(setOwner(target, *user, *user, 0644));
    if (fullDisk)
        QVERIFY(fillUp(disk));
    if (folderTakesNoNewFile)
        QVERIFY(setMode(folder, 0555));
    const ino_t inode = statOf(target).st_ino;

    const SaverRun run = runSaver(saver.helper, target, fullDisk ? -1 : 4096, newSize, user);
    QCOMPARE(entries(folder), names);
    const QByteArray expected = error ? oldFile : shapes::alphabet(newSize);
    for (const QString &name : names)
        QCOMPARE(readAll(folder + QLatin1Char('/') + name), expected);
    if (!error) {
        QVERIFY2(run.exitCode == 0, qUtf8Printable(run.output + run.errors));
        return;
    }
    QVERIFY2(run.exitCode == 1, qUtf8Printable(run.output + run.errors));
    QCOMPARE(run.error, error);
    QCOMPARE(run.output, systemReason(error));
    QCOMPARE(statOf(target).st_ino, inode);
}

void TestSpecimenLinux::saveKeepsFile_data()
{
    QTest::addColumn<int>("saver"); // a user id, or -1 for root
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("owner");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("otherName"); // "hard" or "symbolic" link to the file, or none
    QTest::newRow("another user's file, saved by root")
        << -1 << 0755 << User << AdmGroup << 0640 << QString();
    QTest::newRow("second name") << -1 << 0755 << 0 << 0 << 0644 << QStringLiteral("hard");
    QTest::newRow("symbolic link") << -1 << 0755 << 0 << 0 << 0644 << QStringLiteral("symbolic");
    QTest::newRow("sticky folder, another user's writable file")
        << User << 01777 << OtherUser << OtherUser << 0666 << QString();
    QTest::newRow("writable folder, another user's writable file")
        << User << 0777 << OtherUser << OtherUser << 0666 << QString();
    QTest::newRow("own file of a group the user is not in")
        << User << 0777 << User << AdmGroup << 0664 << QString();
    QTest::newRow("folder takes no new file") << User << 0555 << User << User << 0644 << QString();
}

void TestSpecimenLinux::saveKeepsFile()
{
    QFETCH(int, saver);
    QFETCH(int, folderMode);
    QFETCH(int, owner);
    QFETCH(int, group);
    QFETCH(int, mode);
    QFETCH(QString, otherName);
    if (!isRoot())
        QSKIP("needs root, to give files to other users and to save as one");
    const Saver as = saverFor(saver);
    if (!as.skip.isEmpty())
        QSKIP(qUtf8Printable(as.skip));
    QVERIFY(!as.helper.isEmpty());

    const QString folder = path(QStringLiteral("specimens"));
    QVERIFY(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/receipt.chek");
    const QString second = folder + QStringLiteral("/second.chek");
    QVERIFY(writeAll(file, shapes::oldSpecimen(5000)));
    QVERIFY(setOwner(file, uid_t(owner), gid_t(group), mode_t(mode)));
    QString target = file;
    if (otherName == QLatin1String("hard")) {
        QVERIFY(hardLink(file, second));
    } else if (otherName == QLatin1String("symbolic")) {
        target = second;
        QVERIFY(symbolicLink("receipt.chek", second));
    }
    QVERIFY(setMode(folder, mode_t(folderMode)));
    const QStringList before = entries(folder);

    const SaverRun run = runSaver(as.helper, target, -1, 3000, as.user);
    QVERIFY2(run.exitCode == 0, qUtf8Printable(run.output + run.errors));
    const QByteArray saved = shapes::alphabet(3000);
    QCOMPARE(readAll(file), saved);
    const struct stat st = statOf(file);
    QCOMPARE(int(st.st_uid), owner);
    QCOMPARE(int(st.st_gid), group);
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(entries(folder), before);
    if (otherName == QLatin1String("hard")) {
        QCOMPARE(readAll(second), saved);
        QCOMPARE(statOf(second).st_ino, st.st_ino);
        QCOMPARE(int(st.st_nlink), 2);
    } else if (otherName == QLatin1String("symbolic")) {
        QCOMPARE(typeOf(second), mode_t(S_IFLNK));
        QCOMPARE(QFile::symLinkTarget(second), file);
    }
}

void TestSpecimenLinux::saveKeepsAttributes_data()
{
    QTest::addColumn<QString>("disk"); // "tmpfs" or "ext4"
    QTest::addColumn<int>("saver");    // a user id, or -1 for root
    QTest::addColumn<int>("owner");    // and group
    QTest::addColumn<int>("mode");     // before the ACL is set
    QTest::addColumn<QStringList>("acl");
    QTest::addColumn<QString>("folderDefaultAcl");
    QTest::addColumn<QStringList>("attributes"); // name=value
    QTest::addColumn<bool>("replaced");          // else written in place
    const QString named = QStringLiteral("u:%1:rw").arg(OtherUser);
    for (const char *disk : {"tmpfs", "ext4"}) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qUtf8Printable(QStringLiteral("%1: %2").arg(disk, name)))
                   << QString::fromLatin1(disk);
        };
        // Replaced without the ACL, the group had the mask's write right and the user none.
        row("named user in the ACL of a 640 file, saved by root")
            << -1 << 0 << 0640 << QStringList{named} << QString() << QStringList() << true;
        row("named group and a mask narrower than the group, saved by the owner")
            << User << User << 0660
            << QStringList{QStringLiteral("g:%1:rw").arg(AdmGroup), QStringLiteral("m::r")}
            << QString() << QStringList() << true;
        // A new file takes the folder's default ACL, which the old file did not have.
        row("folder with a default ACL, file without one")
            << -1 << 0 << 0644 << QStringList() << QStringLiteral("u:%1:rwx").arg(OtherUser)
            << QStringList() << true;
        row("user attribute, saved by the owner")
            << User << User << 0644 << QStringList() << QString()
            << QStringList{QStringLiteral("user.zeltis.origin=shop 7")} << true;
        row("security and trusted attributes, saved by root")
            << -1 << 0 << 0644 << QStringList{named} << QString()
            << QStringList{QStringLiteral("security.zeltis=label"),
                           QStringLiteral("trusted.zeltis=root only")}
            << true;
        // Only root may give a security attribute: the owner's save keeps it in place.
        row("security attribute, saved by the owner")
            << User << User << 0644 << QStringList() << QString()
            << QStringList{QStringLiteral("security.zeltis=label")} << false;
    }
}

void TestSpecimenLinux::saveKeepsAttributes()
{
    QFETCH(QString, disk);
    QFETCH(int, saver);
    QFETCH(int, owner);
    QFETCH(int, mode);
    QFETCH(QStringList, acl);
    QFETCH(QString, folderDefaultAcl);
    QFETCH(QStringList, attributes);
    QFETCH(bool, replaced);
    if (!isRoot())
        QSKIP("needs root, to mount a file system of the test's own and to save as another user");
    const Saver as = saverFor(saver);
    if (!as.skip.isEmpty())
        QSKIP(qUtf8Printable(as.skip));
    QVERIFY(!as.helper.isEmpty());

    const QString mountPoint = path(QStringLiteral("disk"));
    std::optional<Tmpfs> tmpfs;
    std::optional<Ext4Image> ext4;
    const Mount &mount = disk == QLatin1String("tmpfs")
                             ? static_cast<const Mount &>(tmpfs.emplace(mountPoint, 1024))
                             : ext4.emplace(path(QStringLiteral("ext4.img")), mountPoint, 4096);
    if (!mount.mounted())
        QSKIP(qUtf8Printable(QStringLiteral("cannot mount %1: %2").arg(disk, mount.error())));
    const QString folder = mountPoint + QStringLiteral("/specimens");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(setOwner(folder, uid_t(std::max(saver, 0)), gid_t(std::max(saver, 0)), 0755));
    const QString file = folder + QStringLiteral("/receipt.chek");
    QVERIFY(writeAll(file, shapes::oldSpecimen(5000)));
    QVERIFY(setOwner(file, uid_t(owner), gid_t(owner), mode_t(mode)));

    // What the system's tools show, and what they could not set here.
    QString why;
    const auto tool = [&](const char *program, QStringList arguments) {
        return runTool(QLatin1String(program), arguments << file, &why);
    };
    if ((!acl.isEmpty() && !tool("setfacl", {QStringLiteral("-m"), acl.join(',')})) ||
        (!folderDefaultAcl.isEmpty() &&
         !runTool(QStringLiteral("setfacl"),
                  {QStringLiteral("-d"), QStringLiteral("-m"), folderDefaultAcl, folder}, &why)))
        QSKIP(qUtf8Printable(QStringLiteral("no ACL on %1 here: %2").arg(disk, why)));
    for (const QString &attribute : attributes) {
        if (!tool("setfattr", {QStringLiteral("-n"), attribute.section('=', 0, 0),
                               QStringLiteral("-v"), attribute.section('=', 1)}))
            QSKIP(
                qUtf8Printable(QStringLiteral("no such attribute on %1 here: %2").arg(disk, why)));
    }
    const auto shown = [&] {
        const std::optional<QString> acl =
            tool("getfacl", {QStringLiteral("--numeric"), QStringLiteral("--absolute-names")});
        const std::optional<QString> all = tool(
            "getfattr", {QStringLiteral("--dump"), QStringLiteral("--match=-"),
                         QStringLiteral("--encoding=hex"), QStringLiteral("--absolute-names")});
        return acl && all ? *acl + *all : QStringLiteral("<not shown: %1>").arg(why);
    };
    const QString before = shown();
    const struct stat old = statOf(file);

    const SaverRun run = runSaver(as.helper, file, -1, 3000, as.user);
    QVERIFY2(run.exitCode == 0, qUtf8Printable(run.output + run.errors));
    QCOMPARE(readAll(file), shapes::alphabet(3000));
    QCOMPARE(shown(), before);
    const struct stat now = statOf(file);
    QCOMPARE(now.st_mode, old.st_mode);
    QCOMPARE(now.st_uid, old.st_uid);
    QCOMPARE(now.st_gid, old.st_gid);
    QCOMPARE(now.st_ino != old.st_ino, replaced);
    QCOMPARE(entries(folder), QStringList{QStringLiteral("receipt.chek")});
}

void TestSpecimenLinux::readOnlyFile_data()
{
    QTest::addColumn<int>("saver"); // a user id, or -1 for root
    QTest::newRow("saved by its owner") << User;
    QTest::newRow("saved by root") << -1;
}

// One's own read-only file in one's own folder: the folder would let it be replaced, but the
// file says no, and only root writes it.
void TestSpecimenLinux::readOnlyFile()
{
    QFETCH(int, saver);
    if (!isRoot())
        QSKIP("needs root, to save as another user");
    const Saver as = saverFor(saver);
    if (!as.skip.isEmpty())
        QSKIP(qUtf8Printable(as.skip));
    QVERIFY(!as.helper.isEmpty());
    const QString folder = path(QStringLiteral("specimens"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(setOwner(folder, User, User, 0755));
    const QString file = folder + QStringLiteral("/receipt.chek");
    const QByteArray oldFile = shapes::oldSpecimen(100);
    QVERIFY(writeAll(file, oldFile));
    QVERIFY(setOwner(file, User, User, 0444));

    const SaverRun run = runSaver(as.helper, file, -1, 3000, as.user);
    const struct stat st = statOf(file);
    QCOMPARE(int(st.st_mode & 07777), 0444);
    QCOMPARE(int(st.st_uid), User);
    QCOMPARE(entries(folder), QStringList{QStringLiteral("receipt.chek")});
    if (as.user) {
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.error, EACCES);
        QCOMPARE(readAll(file), oldFile);
    } else {
        QVERIFY2(run.exitCode == 0, qUtf8Printable(run.output + run.errors));
        QCOMPARE(readAll(file), shapes::alphabet(3000));
    }
}

QTEST_GUILESS_MAIN(TestSpecimenLinux)
#include "test_specimen_linux.moc"
