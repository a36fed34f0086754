// A Qt Test that speaks each way a test does: Russian in a row's name (the source's UTF-8), in
// a test's own text through qUtf8Printable, as the tests hand their QVERIFY2 messages, and in
// the messages that Qt Test formats itself (qInfo, qWarning, a skip's reason).
// tests/wine/output-check runs it under Wine and reads what reaches ctest.
#include <QTest>

class TestWineOutput : public QObject
{
    Q_OBJECT

private slots:
    void message_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("по-русски") << QStringLiteral("Café «COM1»: порт занят");
    }
    void message()
    {
        QFETCH(QString, text);
        qInfo().noquote() << text;
        qWarning().noquote() << QStringLiteral("Ошибка передачи чека в СОМ порт.");
    }
    void expectedFailure()
    {
        QEXPECT_FAIL("", qUtf8Printable(QStringLiteral("Файл не найден.")), Continue);
        QVERIFY(false);
    }
    void skipped() { QSKIP("в этом Wine нет префикса win32"); }
};

QTEST_GUILESS_MAIN(TestWineOutput)
#include "wine_output_probe.moc"
