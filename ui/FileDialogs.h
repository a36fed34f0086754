#pragma once

class QFileDialog;
class QString;

// What the window adds to its file dialogs. Where the desktop offers a dialog of its own (GTK,
// the desktop portal) Qt shows that one and these change nothing in it.
namespace filedialog {

// For Qt's own dialog: sizes and dates in Russian, columns wide enough to read them, and a word
// on a name too long for its folder, which Qt takes silently.
void prepare(QFileDialog *dialog);

// A new dialog opens in the system's start folder, where the system has one.
void openInStartFolder(QFileDialog *dialog);

// Offers name, the file chosen last, when the dialog opens.
void offerName(QFileDialog *dialog, const QString &name);

// Closes the popups that a closed dialog left open.
void closeLeftoverPopups();

// The system's part, in FileDialogs_<system>.cpp: where a dialog opens before a file was
// chosen, empty where Qt's own choice stands; why name is too long for folder, empty where it
// is not (or the folder does not tell).
QString startFolder();
QString nameTooLong(const QString &folder, const QString &name);

} // namespace filedialog
