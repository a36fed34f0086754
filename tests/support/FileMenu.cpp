#include "FileMenu.h"

#include "Modal.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

void addFileCommandRows()
{
    QTest::addColumn<FileCommand>("command");
    QTest::newRow("load") << FileCommand::Load;
    QTest::newRow("save") << FileCommand::Save;
}

DialogLog::DialogLog()
{
    qApp->installEventFilter(this);
}

DialogLog::~DialogLog()
{
    qApp->removeEventFilter(this);
}

QStringList DialogLog::names() const
{
    QStringList list;
    for (const ShownDialog &dialog : shown)
        list << dialog.objectName;
    return list;
}

bool DialogLog::eventFilter(QObject *watched, QEvent *event)
{
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (event->type() != QEvent::Show || !dialog || !dialog->isWindow())
        return false;
    ShownDialog record;
    record.objectName = dialog->objectName();
    record.parent = dialog->parentWidget();
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        record.isMessageBox = true;
        record.title = box->windowTitle();
        record.text = box->text();
        record.icon = box->icon();
        record.buttons = box->standardButtons();
        record.buttonCount = box->buttons().size();
        if (const auto answer = answers.value(box->objectName()))
            onModal(box->objectName(),
                    [answer](QWidget *modal) { answer(qobject_cast<QMessageBox *>(modal)); });
        else
            onModal(box->objectName(), dismiss);
    }
    shown << record;
    return false;
}

void answerFileDialog(const QString &path, FileDialogSeen *seen, Confirm confirm)
{
    onNextModal([path, seen, confirm](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        seen->seen = true;
        seen->objectName = dialog->objectName();
        seen->parent = dialog->parentWidget();
        seen->title = dialog->windowTitle();
        seen->mode = dialog->acceptMode();
        seen->nameFilters = dialog->nameFilters();
        seen->defaultSuffix = dialog->defaultSuffix();
        seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        seen->nameField = nameField ? nameField->text() : QString();
        seen->selectedFiles = dialog->selectedFiles();
        seen->folder = dialog->directory().absolutePath();
        if (path.isEmpty() || !nameField) {
            dialog->reject();
            return;
        }
        if (path != AsOffered)
            nameField->setText(path);
        if (confirm == Confirm::EnterKey) {
            QTest::keyClick(nameField, Qt::Key_Return);
        } else if (auto *buttons = dialog->findChild<QDialogButtonBox *>()) {
            if (QPushButton *accept = buttons->button(
                    dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                    : QDialogButtonBox::Open))
                accept->click();
        }
        if (dialog->isVisible()) {
            seen->refused = true;
            dialog->reject();
        }
    });
}

Window::Window()
{
    form.show();
    memo = form.findChild<TMemo *>(QStringLiteral("Memo1"));
    status = form.findChild<QLabel *>(QStringLiteral("StatusBar1Panel1"));
    QObject::connect(memo, &QPlainTextEdit::textChanged, &dialogs, [this] { ++textChanges; });
}

void Window::run(FileCommand command, const QString &path, Confirm confirm)
{
    const bool saving = command == FileCommand::Save;
    dialogs.shown.clear();
    fileDialog = {};
    fileDialogName = saving ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1");
    textBefore = memo->specimenText();
    statusBefore = status->text();
    textChanges = 0;
    answerFileDialog(path, &fileDialog, confirm);
    form.findChild<QAction *>(QLatin1String(saving ? "N3" : "N2"))->trigger();
}

void expectFileError(const Window &window, const QString &file, const QStringList &words)
{
    QCOMPARE(window.dialogs.names(),
             (QStringList{window.fileDialogName, QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qUtf8Printable(message));
    for (const QString &word : words)
        QVERIFY2(message.contains(word), qUtf8Printable(message));
    QCOMPARE(window.textChanges, 0);
    QCOMPARE(window.memo->specimenText(), window.textBefore);
    QCOMPARE(window.status->text(), window.statusBefore);
}
