/*
 * Drives a form's load and save actions in Qt tests and checks what a failed command leaves
 * behind. A command first resets the record of the previous one and snapshots the editor and
 * status texts, then arranges the answer to the coming file dialog, and only then triggers the
 * action. The answer callback fills in what it saw of the dialog and ends it, while an
 * application-wide event filter logs dialogs as they show and arranges replies to message boxes.
 * The failure check compares the log and the snapshots with the window's present state, so it
 * speaks of the latest command alone.
 */
#include "FileMenu.h"

#include "Modal.h"
#include "WaitUntil.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

// Belongs in a test's _data function, where Qt Test accepts columns and rows.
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
    // Returning false here and at the end lets the event travel on, so logging never keeps a
    // dialog from showing. A QDialog embedded in another widget is not a window and is skipped.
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
        // Counts custom buttons too, which standardButtons() does not report.
        record.buttonCount = box->buttons().size();
        // A name without an entry yields an empty std::function, which tests false. The lookup
        // happens as the box shows, so a test must fill answers before it triggers the command.
        if (const auto answer = answers.value(box->objectName()))
            onModal(box->objectName(),
                    [answer](QWidget *modal) { answer(qobject_cast<QMessageBox *>(modal)); });
        else
            onModal(box->objectName(), dismiss);
    }
    shown << record;
    return false;
}

namespace {

void recordDialog(QFileDialog *dialog, FileDialogSeen *seen)
{
    auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    seen->seen = true;
    seen->objectName = dialog->objectName();
    seen->parent = dialog->parentWidget();
    seen->title = dialog->windowTitle();
    seen->mode = dialog->acceptMode();
    seen->nameFilters = dialog->nameFilters();
    seen->defaultSuffix = dialog->defaultSuffix();
    seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    // Read before the caller enters or clicks a name, so this is the dialog's own offer; null when
    // there is no such field.
    seen->nameField = nameField ? nameField->text() : QString();
    seen->selectedFiles = dialog->selectedFiles();
    seen->folder = dialog->directory().absolutePath();
}

void pressAccept(QFileDialog *dialog)
{
    if (auto *buttons = dialog->findChild<QDialogButtonBox *>()) {
        // click() does nothing on a disabled button; the dialog then stays open and the callers
        // mark it refused.
        if (QPushButton *accept = buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave
                                                      ? QDialogButtonBox::Save
                                                      : QDialogButtonBox::Open))
            accept->click();
    }
}

} // namespace

void answerFileDialog(const QString &path, FileDialogSeen *seen, Confirm confirm)
{
    onNextModal([path, seen, confirm](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        recordDialog(dialog, seen);
        // The dialog is already recorded here, so a cancelled one still has seen set, unlike a
        // modal that is no file dialog.
        if (path.isEmpty() || !nameField) {
            dialog->reject();
            return;
        }
        if (path != AsOffered)
            nameField->setText(path);
        if (confirm == Confirm::EnterKey)
            QTest::keyClick(nameField, Qt::Key_Return);
        else
            pressAccept(dialog);
        // An accepted dialog is hidden by now. One still visible did not take the name, and must
        // be rejected for its modal loop to end.
        if (dialog->isVisible()) {
            seen->refused = true;
            dialog->reject();
        }
    });
}

void pickInFileDialog(const QString &path, FileDialogSeen *seen, const QString &nameField)
{
    onNextModal([path, seen, nameField](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // The list or the detail view, whichever the dialog shows.
        QAbstractItemView *list = nullptr;
        if (dialog) {
            list = dialog->viewMode() == QFileDialog::Detail
                       ? static_cast<QAbstractItemView *>(
                             dialog->findChild<QTreeView *>(QStringLiteral("treeView")))
                       : dialog->findChild<QListView *>(QStringLiteral("listView"));
        }
        if (!list) {
            modal->close();
            return;
        }
        dialog->setDirectory(QFileInfo(path).absolutePath());
        auto *files = dialog->findChild<QFileSystemModel *>();
        QModelIndex entry;
        // The folder is read in the background; its files come in a moment later.
        waitUntil([&] {
            // The view shows the proxy's rows, so the file model's index has to be mapped first. A
            // valid index may not be laid out yet, and an empty rectangle gives nothing to click.
            entry = dialog->proxyModel()->mapFromSource(files->index(path));
            return entry.isValid() && !list->visualRect(entry).isEmpty();
        });
        // Recorded after the move to path's folder, so folder holds that one, not the folder the
        // dialog opened in.
        recordDialog(dialog, seen);
        if (!entry.isValid()) {
            seen->refused = true;
            dialog->reject();
            return;
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
        // Tests for null, not empty: an empty but non-null name still replaces the field's text.
        if (!nameField.isNull()) {
            // As a dialog whose name field makes the choice: the field's file is selected.
            if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                field->setText(nameField);
            // With the dialog in /tmp and nameField "a.txt", the row of /tmp/a.txt replaces the
            // clicked one; a name without a row leaves nothing selected.
            const QModelIndex named = dialog->proxyModel()->mapFromSource(
                files->index(QDir(dialog->directory()).filePath(nameField)));
            if (named.isValid())
                list->selectionModel()->select(named, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
            else
                list->selectionModel()->clearSelection();
        }
        pressAccept(dialog);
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
    // Window is no QObject, so dialogs serves as the connection's context. It is declared before
    // form and therefore outlives the editor that sends the signal.
    QObject::connect(memo, &QPlainTextEdit::textChanged, &dialogs, [this] { ++textChanges; });
}

void Window::run(FileCommand command, const QString &path, Confirm confirm)
{
    begin(command);
    answerFileDialog(path, &fileDialog, confirm);
    form.findChild<QAction *>(QLatin1String(command == FileCommand::Save ? "N3" : "N2"))->trigger();
}

void Window::pick(FileCommand command, const QString &path, const QString &nameField)
{
    // Must precede pickInFileDialog and the trigger, because it clears the fileDialog that the
    // callback fills.
    begin(command);
    pickInFileDialog(path, &fileDialog, nameField);
    form.findChild<QAction *>(QLatin1String(command == FileCommand::Save ? "N3" : "N2"))->trigger();
}

void Window::begin(FileCommand command)
{
    const bool saving = command == FileCommand::Save;
    dialogs.shown.clear();
    fileDialog = {};
    fileDialogName = saving ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1");
    textBefore = memo->specimenText();
    statusBefore = status->text();
    textChanges = 0;
}

void expectFileError(const Window &window, const QString &file, const QStringList &words)
{
    // Compares order and count as well: a failed load must give exactly OpenDialog1, then
    // FileErrorDialog. This also ensures that last() below is the error dialog.
    QCOMPARE(window.dialogs.names(),
             (QStringList{window.fileDialogName, QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qUtf8Printable(message));
    for (const QString &word : words)
        QVERIFY2(message.contains(word), qUtf8Printable(message));
    // Catches what the text comparison cannot: an editor cleared and then restored ends with equal
    // text but a count above 0.
    QCOMPARE(window.textChanges, 0);
    QCOMPARE(window.memo->specimenText(), window.textBefore);
    QCOMPARE(window.status->text(), window.statusBefore);
}
