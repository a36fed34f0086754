// The specimen's text and files without widgets: the conversions between a file's bytes and
// the editor's text, and what the file functions take. The cases that need Linux's settings
// are in test_specimen_linux.cpp; the window's load and save in tests/window.
#include "Fixtures.h"
#include "SpecimenFile.h"
#include "SpecimenText.h"
#include "TemporaryFolderTest.h"
#include "TextShapes.h"
#include "WholeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// Checks the specimen functions at two levels. The conversions are run from tables of input and
// expected output, byte for byte: Windows-1251 file to text, text to file, and the recognition of
// UTF-8 files with Cyrillic. The file functions are run on real files in the test's folder, and
// there the checks cover both the returned result and what is left on disk, since a refused write
// must change nothing. Text inside the editor has LF breaks and files get CR LF, so the two
// directions have separate tables and are not exact inverses.
class TestSpecimen : public TemporaryFolderTest
{
    Q_OBJECT

private slots:
    void fromFileBytes_data();
    void fromFileBytes();
    void toFileBytes_data();
    void toFileBytes();
    void fromUtf8CyrillicBytes_data();
    void fromUtf8CyrillicBytes();
    void directoryIsNoSpecimenFile();
    void whatIsSavedLoads_data();
    void whatIsSavedLoads();
};

void TestSpecimen::fromFileBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << "a\nb";
    QTest::newRow("lone CR") << QByteArray("a\rb") << "a\nb";
    QTest::newRow("lone LF") << QByteArray("a\nb") << "a\nb";
    // Only CR followed by LF is one break. In the opposite order each of the two counts by itself.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << "a\n\nb";
    // The first CR stands alone and the second pairs with the LF, which makes two breaks and not
    // three.
    QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << "a\n\nb";
    QTest::newRow("CR LF LF is two breaks") << QByteArray("a\r\n\nb") << "a\n\nb";
    QTest::newRow("final CR LF") << QByteArray("a\r\n") << "a\n";
    QTest::newRow("final lone CR") << QByteArray("a\r") << "a\n";
    // Read from the left: CR LF, CR LF, a lone LF, a lone CR, so four breaks.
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
    // A break at the end is written as it stands; the row "one line, nothing added" shows the
    // opposite case, where none is supplied.
    QTest::newRow("final break kept") << "a\n" << QByteArray("a\r\n");
    QTest::newRow("blank lines") << "\n\n" << QByteArray("\r\n\r\n");
    QTest::newRow("no-break space, soft hyphen, 0x98")
        << QStringLiteral("\u00A0\u00AD\u0098") << QByteArray("\xA0\xAD\x98");
    // The pictures stand for control bytes: U+2400 plus n gives byte n, so U+2409 gives 0x09, and
    // U+2421 gives 0x7F. The expected value begins with a zero byte, which a QByteArray made from
    // a plain literal would take as its end.
    QTest::newRow("control pictures")
        << QStringLiteral("\u2400\u2409\u241F\u2421") << bytes("\x00\x09\x1F\x7F");
    // A character that Windows-1251 lacks becomes a question mark; the save conversion does not
    // drop it.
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

void TestSpecimen::fromUtf8CyrillicBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("isUtf8"); // else any file that a Windows-1251 specimen may be
    QTest::addColumn<QString>("text");
    const QByteArray check = QStringLiteral("Чек").toUtf8();
    QTest::newRow("Russian") << check << true << "Чек";
    QTest::newRow("byte order mark left out") << "\xEF\xBB\xBF" + check << true << "Чек";
    QTest::newRow("line breaks as in a Windows-1251 file")
        << QStringLiteral("Ч\r\nе\nк\rи\n\r").toUtf8() << true << "Ч\nе\nк\nи\n\n";
    // The check mark and the emoji have no Windows-1251 byte and become one question mark each.
    // The euro sign has one, so it stays.
    QTest::newRow("no byte for it, as typed")
        << QStringLiteral("Чек ✓ \U0001F600 €").toUtf8() << true << "Чек ? ? €";
    // Control bytes turn into their pictures: tab, 0x09, into U+2409 and 0x01 into U+2401.
    QTest::newRow("control bytes, as typed")
        << QStringLiteral("Чек\t\x01").toUtf8() << true << QStringLiteral("Чек\u2409\u2401");

    // ASCII bytes read the same in both encodings, so nothing marks the file as UTF-8 and the
    // function leaves it alone.
    QTest::newRow("ASCII") << QByteArray("ITOG =1.11\r\n") << false << QString();
    // Valid UTF-8 is not enough: without a Cyrillic letter the bytes may just as well be
    // Windows-1251.
    QTest::newRow("Latin letters only") << QStringLiteral("café").toUtf8() << false << QString();
    QTest::newRow("the initial specimen")
        << specimen::toFileBytes(fixtures::initialSpecimenLines().join('\n')) << false << QString();
    QTest::newRow("every byte") << shapes::everyTextByte() << false << QString();
    // Each of the three letters takes two bytes, so without the last byte the file ends in a lead
    // byte alone and is not valid UTF-8.
    QTest::newRow("cut off in a letter") << check.chopped(1) << false << QString();
    // Windows-1251 that happens to be UTF-8 too: "ВЁ" is U+00A8, "Р°В…" a letter and a C1
    // control.
    QTest::newRow("Windows-1251 \"ВЁ\"") << QByteArray("\xC2\xA8") << false << QString();
    QTest::newRow("Windows-1251 \"Р°В…\"") << QByteArray("\xD0\xB0\xC2\x85") << false << QString();
}

void TestSpecimen::fromUtf8CyrillicBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, isUtf8);
    QFETCH(QString, text);
    const std::optional<QString> taken = specimen::fromUtf8CyrillicBytes(file);
    // A failed QCOMPARE returns from the test, so the dereference below is reached only when there
    // is a value.
    QCOMPARE(taken.has_value(), isUtf8);
    if (isUtf8)
        QCOMPARE(*taken, text);
}

// The file dialog does not let a folder through as a name, but the file functions must not
// take one either.
void TestSpecimen::directoryIsNoSpecimenFile()
{
    const QString folder = path(QStringLiteral("folder.chek"));
    QVERIFY(QDir().mkdir(folder));
    // The file inside makes damage visible: if the write emptied or replaced the folder, the
    // checks at the end would miss this name or its content.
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

void TestSpecimen::whatIsSavedLoads_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<qint64>("maxSize");
    // The values streamed into a row must have exactly the type of their column, and limit + 1
    // stays a qint64.
    const qint64 limit = specimen::MaxFileSize;
    QTest::newRow("at the load limit") << limit << true << limit;
    QTest::newRow("one byte over, new file") << limit + 1 << false << limit;
    QTest::newRow("one byte over, over an old file") << limit + 1 << true << limit;
    // The transfer log's file is no specimen: it is not held to their size.
    QTest::newRow("over it, no limit asked") << limit + 1 << true << specimen::NoSizeLimit;
}

// A save that the load would refuse is refused itself, before the file is touched.
void TestSpecimen::whatIsSavedLoads()
{
    QFETCH(qint64, size);
    QFETCH(bool, oldFile);
    QFETCH(qint64, maxSize);
    const QString file = path(QStringLiteral("receipt.chek"));
    if (oldFile)
        QVERIFY(writeAll(file, "old"));
    const QByteArray bytes(size, 'x');

    const specimen::WriteResult written = specimen::writeFile(file, bytes, maxSize);
    // Without a limit the save must succeed even one byte over. The row ends here because the load
    // below is held to MaxFileSize.
    if (maxSize == specimen::NoSizeLimit) {
        QVERIFY2(written.ok, qUtf8Printable(written.error));
        QVERIFY(readAll(file) == bytes);
        return;
    }
    const specimen::ReadResult read = specimen::readFile(file);
    // A size of exactly MaxFileSize still counts as allowed, for the save and the load alike.
    if (size <= specimen::MaxFileSize) {
        QVERIFY2(written.ok, qUtf8Printable(written.error));
        QVERIFY(read.ok);
        QVERIFY(read.bytes == bytes);
        return;
    }
    QVERIFY(!written.ok);
    // This flag tells the refusal for size apart from an error of the system.
    QVERIFY(written.tooLarge);
    // Regular is expected in both rows that get here, also in the one where no file exists yet.
    QCOMPARE(written.kind, specimen::FileKind::Regular);
    // The exact list also rules out leftovers: no temporary file, and in the row without an old
    // file no empty receipt.chek.
    QCOMPARE(entries(m_dir->path()),
             oldFile ? QStringList{QStringLiteral("receipt.chek")} : QStringList());
    if (oldFile)
        QCOMPARE(readAll(file), QByteArray("old"));
}

QTEST_GUILESS_MAIN(TestSpecimen)
#include "test_specimen.moc"
