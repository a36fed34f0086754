// The specimen's text and files without widgets: the conversions between a file's bytes and
// the editor's text, and what the file functions take. The cases that need Linux's settings
// are in test_specimen_linux.cpp; the window's load and save in tests/window.
#include "SpecimenFile.h"
#include "SpecimenText.h"
#include "WholeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>

class TestSpecimen : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void fromFileBytes_data();
    void fromFileBytes();
    void toFileBytes_data();
    void toFileBytes();
    void directoryIsNoSpecimenFile();

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestSpecimen::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestSpecimen::fromFileBytes_data()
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

void TestSpecimen::fromFileBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QCOMPARE(specimen::fromFileBytes(file), text);
}

void TestSpecimen::toFileBytes_data()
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

void TestSpecimen::toFileBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, file);
    QCOMPARE(specimen::toFileBytes(text), file);
}

// The file dialog does not let a folder through as a name, but the file functions must not
// take one either.
void TestSpecimen::directoryIsNoSpecimenFile()
{
    const QString folder = path(QStringLiteral("folder.chek"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(writeAll(folder + QStringLiteral("/inside"), "kept"));

    const specimen::ReadResult read = specimen::readFile(folder);
    QVERIFY(!read.ok);
    QCOMPARE(read.kind, specimen::FileKind::Directory);

    const specimen::WriteResult written = specimen::writeFile(folder, "new");
    QVERIFY(!written.ok);
    QCOMPARE(written.kind, specimen::FileKind::Directory);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(entries(folder), QStringList{QStringLiteral("inside")});
    QCOMPARE(readAll(folder + QStringLiteral("/inside")), QByteArray("kept"));
}

QTEST_GUILESS_MAIN(TestSpecimen)
#include "test_specimen.moc"
