#pragma once

#include <QFileDialog>

class QString;

// The program's file dialogs, for specimens and for the transfer log. Where the desktop offers
// a dialog of its own (GTK, the desktop portal) Qt shows that one, and what is said below of
// Qt's own dialog changes nothing in it.
namespace filedialog {

// A new dialog: any name may be given (the file need not exist), saving over a file asks
// nothing, the name is taken as typed with no suffix added, and it opens in the system's start
// folder where the system has one. In Qt's own dialog: sizes and dates in Russian, columns wide
// enough to read them, and a word on a name too long for its folder, which Qt takes silently.
QFileDialog *make(QWidget *parent, const QString &objectName, QFileDialog::AcceptMode mode,
                  const QString &caption, const QString &filter);

// Runs the dialog with offered in it (the file chosen last, or a name to start from); the file
// chosen, or empty where none was. Where the dialog names another file than the one the user
// picked in its list, says so and gives empty. With folder, the dialog opens in it (where the
// user last chose a file, in this dialog or another) and offers offered's name there, and
// folder becomes the chosen file's.
QString choose(QFileDialog *dialog, const QString &offered, QString *folder = nullptr);

// The system's part, in FileDialogs_<system>.cpp: where a dialog opens before a file was
// chosen, empty where Qt's own choice stands; why name is too long for folder, empty where it
// is not (or the folder does not tell).
QString startFolder();
QString nameTooLong(const QString &folder, const QString &name);

} // namespace filedialog
