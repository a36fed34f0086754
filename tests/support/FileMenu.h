#pragma once

#include "SpecimenEditor.h"
#include "Unit1.h"

#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

// The window's menu "Образец чека" as the user drives it, on real files: the file dialogs
// answered as a user would, every dialog recorded as it appeared.

// The menu's two commands: "Загрузить" (N2, through OpenDialog1) and "Сохранить" (N3, through
// SaveDialog1).
enum class FileCommand { Load, Save };
Q_DECLARE_METATYPE(FileCommand)

// The column "command" with a row for each: "load" and "save".
void addFileCommandRows();

inline const QString LoadedText = QStringLiteral("Загружен новый чек.");

// A dialog as it was when it appeared.
struct ShownDialog
{
    QString objectName;
    QWidget *parent = nullptr;
    bool isMessageBox = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    qsizetype buttonCount = 0;
};

// Records every dialog that appears. Message boxes are answered with OK, or as answers says
// for their object name, so a box the test did not expect shows up in the record instead of
// hanging it.
class DialogLog : public QObject
{
public:
    DialogLog();
    ~DialogLog() override;

    QList<ShownDialog> shown;
    QHash<QString, std::function<void(QMessageBox *)>> answers;

    QStringList names() const;
    ShownDialog last() const { return shown.isEmpty() ? ShownDialog{} : shown.last(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A file dialog as it opened.
struct FileDialogSeen
{
    bool seen = false;
    bool refused = false; // stayed open on the name given, and was cancelled
    QString objectName;
    QWidget *parent = nullptr;
    QString title;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList nameFilters;
    QString defaultSuffix;
    bool confirmsOverwrite = true;
    QString nameField;
    QStringList selectedFiles;
    QString folder;
};

// Given as the path to answer with, presses the button on what the dialog offers.
inline const QString AsOffered = QStringLiteral("<as offered>");

// How the user takes the name: the dialog's Open or Save button, or Enter in the name field.
enum class Confirm { Button, EnterKey };

// Answers the next file dialog the way a user does: puts path in the name field and confirms it;
// an empty path cancels.
void answerFileDialog(const QString &path, FileDialogSeen *seen, Confirm confirm = Confirm::Button);

// Answers the next file dialog by a click on path in the dialog's list of files, once the list
// shows its folder, then on the Open or Save button. Qt's own dialog only. A nameField not null
// is what the dialog makes of the name after the click, in its name field and its selection,
// as a dialog does whose name field cannot hold every name.
void pickInFileDialog(const QString &path, FileDialogSeen *seen,
                      const QString &nameField = QString());

// The window, shown, and what the file tests look at in it.
struct Window
{
    DialogLog dialogs;
    TForm1 form;
    TMemo *memo = nullptr;
    QLabel *status = nullptr;
    FileDialogSeen fileDialog;
    // As the last command found them, and how often the editor's text changed since.
    QString fileDialogName;
    QString textBefore;
    QString statusBefore;
    int textChanges = 0;

    Window();

    // Through the menu, as the user does; an empty path cancels the dialog.
    void run(FileCommand command, const QString &path, Confirm confirm = Confirm::Button);
    // The same, with path clicked in the dialog's list of files.
    void pick(FileCommand command, const QString &path, const QString &nameField = QString());
    void load(const QString &path) { run(FileCommand::Load, path); }
    void save(const QString &path) { run(FileCommand::Save, path); }

    // Edits the specimen, which also puts something in the status bar that must then stay.
    void edit(const QString &text) { memo->setSpecimenText(text); }

private:
    void begin(FileCommand command); // notes what the command starts from
};

// After a load or a save that failed: the command's file dialog, then the error dialog, whose
// text names file and says each of words; the editor and the status bar as they were.
void expectFileError(const Window &window, const QString &file, const QStringList &words = {});

// The same, ending the test when it does not hold.
#define EXPECT_FILE_ERROR(...)                                                                     \
    do {                                                                                           \
        expectFileError(__VA_ARGS__);                                                              \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)
