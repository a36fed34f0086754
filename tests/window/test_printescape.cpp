// Escape during a print through the window: it ends the waiting for a register that does not
// answer, the rest of the receipt goes out whole, and everything else pressed meanwhile is
// still dropped. The progress tells about Escape once a line has gone unanswered.
#include "Fixtures.h"
#include "GuiTestMain.h"
#include "Messages.h"
#include "SimPeer.h"
#include "SpecimenEditor.h"
#include "TransferLog.h"
#include "Unit1.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <memory>
#include <thread>
#include <vector>

namespace {

// What a label showed, each time it was painted.
class ShownTexts : public QObject
{
public:
    explicit ShownTexts(QLabel *label) : m_label(label) { label->installEventFilter(this); }
    QStringList texts;
    QString painted; // the text of the last paint

    // From now on, only what is painted after the text painted last.
    void restart() { texts.clear(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && painted != m_label->text()) {
            painted = m_label->text();
            texts << painted;
        }
        return false;
    }

private:
    QLabel *m_label;
};

QKeyEvent *key(Qt::Key which, const QString &text = QString())
{
    return new QKeyEvent(QEvent::KeyPress, which, Qt::NoModifier, text);
}

} // namespace

class TestPrintEscape : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void escapeEndsTheWaiting_data();
    void escapeEndsTheWaiting();
    void progressTellsAboutEscape_data();
    void progressTellsAboutEscape();

private:
    template <typename T> T *part(const char *name) { return findPart<T>(m_form.get(), name); }

    std::unique_ptr<TForm1> m_form;
};

void TestPrintEscape::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestPrintEscape::cleanup()
{
    m_form.reset();
}

void TestPrintEscape::escapeEndsTheWaiting_data()
{
    QTest::addColumn<bool>("otherInput"); // a key into the editor, a click on Печать
    QTest::newRow("Escape") << false;
    QTest::newRow("Escape among other input") << true;
}

// To a register that never answers, the initial specimen would wait 5.5 s; Escape during
// line 2 sends the rest at once, and the register has a whole, well-formed receipt.
void TestPrintEscape::escapeEndsTheWaiting()
{
    QFETCH(bool, otherInput);
    SimPeer sim({.noReply = true});
    part<QComboBox>("ComboBox1")->setEditText(sim.devicePath());
    auto *memo = part<TMemo>("Memo1");
    const QString text = memo->specimenText();
    const QByteArray stream = fixtures::initialSpecimenStream();
    // The events are made here: the first of them makes Qt's input devices, which belong here.
    std::vector<std::pair<QObject *, QEvent *>> input;
    if (otherInput) {
        input.emplace_back(memo, key(Qt::Key_Z, QStringLiteral("z")));
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            input.emplace_back(part<QPushButton>("Button1"),
                               new QMouseEvent(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                                               Qt::LeftButton, Qt::NoModifier));
    }
    input.emplace_back(memo, key(Qt::Key_Escape));
    std::thread user([&] {
        if (sim.waitForBytes(1 + 16 + 1)) { // the count, line 1, line 2's length
            for (const auto &[receiver, event] : input)
                QCoreApplication::postEvent(receiver, event);
        } else {
            for (const auto &[receiver, event] : input)
                delete event;
        }
    });
    part<QPushButton>("Button1")->click();
    user.join();

    QVERIFY(sim.waitForReceipts(1));
    QCOMPARE(sim.bytes().toHex(' '), stream.toHex(' '));
    QVERIFY(sim.errors().isEmpty());
    QCOMPARE(m_form->statusPanel(1), QStringLiteral("Чек направлен на печать, ответа не ждали."));
    const printing::PrintRecord &print = m_form->transferLog().print(0);
    QVERIFY2(print.waitingEndedAt >= 1 && print.waitingEndedAt <= 3,
             qUtf8Printable(QString::number(print.waitingEndedAt)));
    QCOMPARE(print.outcome, printing::PrintOutcome::PrintedWithoutWaiting);
    QTest::qWait(100);
    QCOMPARE(sim.receipts().size(), size_t(1)); // the click meanwhile printed nothing
    QCOMPARE(memo->specimenText(), text);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestPrintEscape::progressTellsAboutEscape_data()
{
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("a register that never answers")
        << false
        << QStringList{"СОМ подключен.", "Печать: строка 1 из 2",
                       "Строка 1 из 2 без ответа, Esc — не ждать",
                       "Строка 2 из 2 без ответа, Esc — не ждать",
                       "Чек направлен на печать, но ККМ не ответила."};
    // Without a silent line nothing changes.
    QTest::newRow("a register that answers")
        << true
        << QStringList{"СОМ подключен.", "Печать: строка 1 из 2", "Печать: строка 2 из 2",
                       "Чек направлен на печать."};
}

void TestPrintEscape::progressTellsAboutEscape()
{
    QFETCH(bool, answers);
    QFETCH(QStringList, shown);
    SimPeer sim(answers ? registersim::Options{} : registersim::Options{.noReply = true});
    part<QComboBox>("ComboBox1")->setEditText(sim.devicePath());
    ShownTexts status(part<QLabel>("StatusBar1Panel1"));
    part<TMemo>("Memo1")->setSpecimenText(QStringLiteral("1\n2\n"));
    // «Чек редактируется...» painted before the print. On Windows a paint may take more than
    // one pass of the event loop to come.
    QTRY_COMPARE(status.painted, QStringLiteral("Чек редактируется..."));
    status.restart();
    part<QPushButton>("Button1")->click();
    QCOMPARE(status.texts, shown);
}

ZELTIS_GUI_TEST_MAIN(TestPrintEscape)
#include "test_printescape.moc"
