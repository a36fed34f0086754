// The register's character translation and the Windows-1251 table.
#include "Cp1251.h"
#include "Kodirowka.h"
#include "QtCompat.h"

#include <QTest>

using printing::kodirowka;

// Checks two separate steps on the way from text to register: the Windows-1251 table, which turns
// characters into bytes, and the translation that then moves one range of those bytes. Each step
// has a table of picked cases and a sweep over all 256 byte values, so a slip outside the picked
// cases still shows. The tests share no state and can run in any order.
class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void kodirowka_data();
    void kodirowka();
    void kodirowkaLeavesAllOtherBytes();
    void cp1251AgainstQt();
    void cp1251Replacement_data();
    void cp1251Replacement();
};

void TestTranslation::kodirowka_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("wire");
    QTest::newRow("А is the first capital") << 0xC0 << 0x00;
    QTest::newRow("Б") << 0xC1 << 0x01;
    QTest::newRow("И") << 0xC8 << 0x08;
    QTest::newRow("Я is the last capital") << 0xDF << 0x1F;
    QTest::newRow("0xBF below the range") << 0xBF << 0xBF;
    QTest::newRow("а just above the range") << 0xE0 << 0xE0;
    QTest::newRow("я equals the end mark") << 0xFF << 0xFF;
    QTest::newRow("Ё") << 0xA8 << 0xA8;
    QTest::newRow("ё") << 0xB8 << 0xB8;
    QTest::newRow("NUL") << 0x00 << 0x00;
    QTest::newRow("space") << 0x20 << 0x20;
    QTest::newRow("[") << 0x5B << 0x5B;
    QTest::newRow("backslash") << 0x5C << 0x5C;
    QTest::newRow("Latin A") << 0x41 << 0x41;
}

void TestTranslation::kodirowka()
{
    QFETCH(int, byte);
    QFETCH(int, wire);
    // The leading :: is needed: inside this class the plain name finds the test method, not the
    // translation function.
    QCOMPARE(int(::kodirowka(std::uint8_t(byte))), wire);
}

// The translation cannot be undone: 0xC0 moves to 0x00, while 0x00 itself stays 0x00, so two
// inputs share one output.
void TestTranslation::kodirowkaLeavesAllOtherBytes()
{
    for (int b = 0; b < 256; ++b) {
        const int expected = (b >= 0xC0 && b <= 0xDF) ? b - 0xC0 : b;
        QCOMPARE(int(::kodirowka(std::uint8_t(b))), expected);
    }
}

// Our table against Qt's own converter, for every byte value.
void TestTranslation::cp1251AgainstQt()
{
    QStringDecoder decoder("windows-1251", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        QSKIP("this Qt build has no windows-1251 converter");
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString ours = cp1251::decode(QByteArrayView(&byte, 1));
        const QString qts = decoder.decode(QByteArrayView(&byte, 1));
        QCOMPARE(ours.size(), 1);
        if (b == 0x98) {
            // Undefined in the code page: Qt gives a replacement or U+0098, we keep the byte.
            QVERIFY2(qts == QString(QChar(0x0098)) || qts == QString(QChar(0xFFFD)),
                     qUtf8Printable(QString::number(qts.at(0).unicode(), 16)));
        } else {
            QCOMPARE(ours, qts);
        }
        // Every byte must survive decoding and encoding, 0x98 included, so no two bytes may decode
        // to the same character.
        QCOMPARE(cp1251::encode(ours), QByteArray(1, byte));
    }
    QStringEncoder encoder("windows-1251", QStringEncoder::Flag::Stateless);
    QVERIFY(encoder.isValid());
    const QString sample = QStringLiteral("ЁёАЯаяІі№€ «»—");
    QCOMPARE(cp1251::encode(sample), QByteArray(encoder.encode(sample)));
}

void TestTranslation::cp1251Replacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Latin with diacritic") << QStringLiteral("é") << QByteArray("?");
    QTest::newRow("CJK") << QStringLiteral("a中b") << QByteArray("a?b");
    // The emoji takes two UTF-16 units, yet must give one question mark, not two.
    QTest::newRow("surrogate pair is one character") << QStringLiteral("x😀y") << QByteArray("x?y");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    // Encoding alone leaves Я at 0xDF; only the register's translation would make it 0x1F.
    QTest::newRow("Cyrillic kept") << QStringLiteral("Яя") << QByteArray("\xDF\xFF");
}

void TestTranslation::cp1251Replacement()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(cp1251::encode(text), bytes);
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "test_translation.moc"
