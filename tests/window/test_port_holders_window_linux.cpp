// The window, offscreen, when another program has the port open: nothing reaches the register,
// and the tooltip names the program and what to do about it.
#include "GuiTestMain.h"
#include "HolderProbe.h"
#include "SimPeer.h"
#include "Unit1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

// Starts another process that holds a simulated register's port, then prints to that port through
// the main window and expects a refusal. A data row gives the lock, the holder's name, whether it
// runs as another user, and the phrases the status tooltip must contain. The holder must have the
// port before the click, and the bytes the simulator received are checked last.
class TestPortHoldersWindow : public QObject
{
    Q_OBJECT

private slots:
    void printRefusedWhileHeld_data();
    void printRefusedWhileHeld();
};

void TestPortHoldersWindow::printRefusedWhileHeld_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<QStringList>("says"); // %pid: the holder's process id
    // What was sent before: the register got the other program's bytes between ours.
    QTest::newRow("a script with no lock")
        << "none"
        << "python3" << false
        << QStringList{"Порт занят другой программой: python3 (процесс %pid). Закройте её"};
    QTest::newRow("ModemManager of root, with the exclusive flag root passes")
        << "excl"
        << "ModemManager" << true
        << QStringList{"Порт занят другой программой: ModemManager (процесс %pid).",
                       "sudo systemctl disable --now ModemManager",
                       "Система сообщает: Устройство или ресурс занято."};
}

void TestPortHoldersWindow::printRefusedWhileHeld()
{
    QFETCH(QString, lock);
    QFETCH(QString, name);
    QFETCH(bool, otherUser);
    QFETCH(QStringList, says);
    // Skips only this row, before the simulator or the holder is started; the row without another
    // user still runs.
    if (otherUser && !canRunAsAnotherUser())
        QSKIP("needs root and setpriv, to start the other program as another user");
    SimPeer sim;
    if (::geteuid() == 0)
        likeASerialPort(sim.devicePath());
    const auto other = holder(lock, name, sim.devicePath(),
                              otherUser ? std::optional<uid_t>(OtherUser) : std::nullopt);
    // The print below proves something only once the other process has reported that it holds the
    // port.
    QCOMPARE(other->said(), QStringLiteral("held"));
    // The process id exists only after the start: with 4321, "процесс %pid" becomes "процесс
    // 4321".
    says.replaceInStrings(QLatin1String("%pid"), QString::number(other->pid()));

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *port = findPart<QComboBox>(&form, "ComboBox1");
    // Typed keys replace a selection, so the field ends up with the device path alone.
    port->lineEdit()->selectAll();
    QTest::keyClicks(port->lineEdit(), sim.devicePath());
    QTest::mouseClick(findPart<QPushButton>(&form, "Button1"), Qt::LeftButton);

    QCOMPARE(form.statusPanel(1), QStringLiteral("Ошибка подключения СОМ порта."));
    const QString hint = findPart<QLabel>(&form, "StatusBar1Panel1")->toolTip();
    for (const QString &text : std::as_const(says))
        QVERIFY2(hint.contains(text), qUtf8Printable(hint));
    // No event marks bytes that never come, so an empty result counts only after a pause.
    QTest::qWait(100); // whatever was sent would have arrived
    QCOMPARE(sim.bytes(), QByteArray());
}

ZELTIS_GUI_TEST_MAIN(TestPortHoldersWindow)
#include "test_port_holders_window_linux.moc"
