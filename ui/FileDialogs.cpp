#include "FileDialogs.h"

#include "WindowTexts.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <array>

namespace {

// The columns of the detail view of Qt's own dialog.
enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn };

// A size as the dialog shows it: "6 байт", "1,46 КиБ".
QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return window::text::byteCount(bytes);
    static const std::array<QString, 6> units = {QStringLiteral("КиБ"), QStringLiteral("МиБ"),
                                                 QStringLiteral("ГиБ"), QStringLiteral("ТиБ"),
                                                 QStringLiteral("ПиБ"), QStringLiteral("ЭиБ")};
    double amount = double(bytes) / 1024;
    std::size_t unit = 0;
    while (amount >= 1024 && unit + 1 < units.size()) {
        amount /= 1024;
        ++unit;
    }
    return QLocale().toString(amount, 'f', 2) + QLatin1Char(' ') + units[unit];
}

// Qt's own dialog writes sizes and dates in the system's locale, whatever the program speaks,
// and its sizes in the locale's units, which Qt 6.4 has for Russian only in part ("KiB",
// "0 байты"). Here both are written in Russian.
class RussianDetails : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files ||
            (index.column() != SizeColumn && index.column() != DateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == DateColumn)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        return files->isDir(source) ? QString() : sizeText(files->size(source));
    }
};

QString typeName(const char *mimeType)
{
    return QMimeDatabase().mimeTypeForName(QLatin1String(mimeType)).comment();
}

// Wide enough for the texts a specimen folder shows, and for the column's title.
void fitColumns(QTreeView *details)
{
    QHeaderView *header = details->header();
    const QFontMetrics metrics(details->font());
    // The item view's text margin on either side (QCommonStyle).
    const int margins =
        2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
    const auto fit = [&](int column, const QStringList &samples) {
        int width = header->sectionSizeHint(column);
        for (const QString &sample : samples)
            width = std::max(width, metrics.horizontalAdvance(sample) + margins + 2);
        header->resizeSection(column, width);
    };
    fit(SizeColumn, {sizeText(1023), sizeText(1024 * 1024 - 1), sizeText(qint64(999) << 30)});
    // What Qt names a folder and the files of a specimen folder: text, other, empty.
    fit(TypeColumn,
        {QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), typeName("text/plain"),
         typeName("application/octet-stream"), typeName("application/x-zerosize")});
    fit(DateColumn,
        {QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat)});
}

// When first shown, and so laid out, the dialog grows as wide as the detail view's columns
// need, with room for a scroll bar.
class FitToColumns : public QObject
{
public:
    FitToColumns(QFileDialog *dialog, QTreeView *details)
        : QObject(dialog), m_dialog(dialog), m_details(details)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show) {
            m_dialog->removeEventFilter(this);
            const QScrollBar *scrollBar = m_details->verticalScrollBar();
            const int room = scrollBar->isVisible()
                                 ? 0
                                 : m_details->style()->pixelMetric(QStyle::PM_ScrollBarExtent,
                                                                   nullptr, scrollBar);
            const int missing =
                m_details->header()->length() + room - m_details->viewport()->width();
            if (missing > 0) {
                int width = m_dialog->width() + missing;
                if (const QScreen *screen = m_dialog->screen())
                    width = std::min(width, screen->availableGeometry().width());
                m_dialog->resize(width, m_dialog->height());
            }
        }
        return false;
    }

private:
    QFileDialog *m_dialog;
    QTreeView *m_details;
};

// Qt's own dialog greys out its Open or Save button for a name longer than the folder takes,
// without a word, and Enter then does nothing. Here Enter says why.
class NameLengthCheck : public QObject
{
public:
    NameLengthCheck(QFileDialog *dialog, QLineEdit *nameField) : QObject(dialog), m_dialog(dialog)
    {
        nameField->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        const QFileInfo file(m_dialog->selectedFiles().value(0));
        if (file.fileName().isEmpty() || file.exists())
            return false;
        const QString why = filedialog::nameTooLong(file.absolutePath(), file.fileName());
        if (why.isEmpty())
            return false;
        QMessageBox box(QMessageBox::Warning, m_dialog->windowTitle(), why, QMessageBox::Ok,
                        m_dialog);
        box.setObjectName(QStringLiteral("NameTooLongMessage"));
        box.exec();
        return true;
    }

private:
    QFileDialog *m_dialog;
};

// The file the user last picked in the list of Qt's own dialog, until a name is typed or another
// folder is shown. The dialog's choice must be that file: Qt makes it from the name field, which
// may not hold every character a name can have (a line break).
class PickedFile : public QObject
{
public:
    PickedFile(QFileDialog *dialog, QLineEdit *nameField) : QObject(dialog)
    {
        setObjectName(name());
        connect(dialog, &QFileDialog::currentChanged, this, [this](const QString &path) {
            m_path = QFileInfo(path).isDir() ? QString() : path;
        });
        connect(dialog, &QFileDialog::directoryEntered, this, &PickedFile::forget);
        connect(nameField, &QLineEdit::textEdited, this, &PickedFile::forget);
    }

    // Found by its name: findChild() of a class without a meta-object of its own would take
    // any child.
    static QString name() { return QStringLiteral("zeltisPickedFile"); }
    static PickedFile *of(const QFileDialog *dialog)
    {
        return static_cast<PickedFile *>(
            dialog->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly));
    }

    QString path() const { return m_path; }
    void forget() { m_path.clear(); }

private:
    QString m_path;
};

// A name as the user saw it in the list: the line breaks and other control characters, which
// a message would break the line at or leave out, as their Unicode pictures.
QString shownName(const QString &path)
{
    QString shown = QDir::toNativeSeparators(path);
    for (QChar &c : shown) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
    }
    return shown;
}

// Empty when chosen is what the user picked in the list (or the user picked nothing there);
// else what to tell the user.
QString otherThanPicked(const QFileDialog *dialog, const QString &chosen)
{
    const PickedFile *picked = PickedFile::of(dialog);
    if (!picked || picked->path().isEmpty() || picked->path() == chosen)
        return QString();
    return dialog->acceptMode() == QFileDialog::AcceptOpen
               ? window::text::otherFileNotLoaded(shownName(picked->path()), shownName(chosen))
               : window::text::otherFileNotSaved(shownName(picked->path()), shownName(chosen));
}

void prepare(QFileDialog *dialog)
{
    // Only Qt's own dialog has the detail view; the desktop's dialog speaks for itself.
    auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return;
    dialog->setProxyModel(new RussianDetails(dialog));
    fitColumns(details);
    new FitToColumns(dialog, details);
    if (auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        new NameLengthCheck(dialog, nameField);
        new PickedFile(dialog, nameField);
    }
}

void openInStartFolder(QFileDialog *dialog)
{
    const QString folder = filedialog::startFolder();
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
}

void offerName(QFileDialog *dialog, const QString &name)
{
    dialog->selectFile(name);
    // For a name in a folder that does not exist Qt's own dialog stays in its folder and shows
    // the name without its leading separator, so it would offer a name in the wrong folder.
    const QFileInfo file(name);
    if (!file.isAbsolute() || file.dir().exists())
        return;
    if (auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        nameField->setText(QDir::toNativeSeparators(name));
}

void closeLeftoverPopups()
{
    // Enter in the name field of Qt's own dialog accepts the dialog while the field's
    // completion list may still be open. The list is a popup window of its own that outlives
    // the dialog, and an open popup takes the next click anywhere to close itself.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        popup->hide();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
}

} // namespace

namespace filedialog {

QFileDialog *make(QWidget *parent, const QString &objectName, QFileDialog::AcceptMode mode,
                  const QString &caption, const QString &filter)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setAcceptMode(mode);
    // Qt's own dialog has a caption of itself; a dialog of the desktop has none.
    dialog->setWindowTitle(caption);
    dialog->setFileMode(QFileDialog::AnyFile); // no check that the file exists
    dialog->setNameFilter(filter);
    dialog->setOption(QFileDialog::DontConfirmOverwrite); // saving over a file asks nothing
    dialog->setDefaultSuffix(QString());                  // the name as typed: no suffix is added
    openInStartFolder(dialog);
    prepare(dialog);
    return dialog;
}

QString choose(QFileDialog *dialog, const QString &offered, QString *folder)
{
    const QFileInfo offeredFile(offered);
    if (folder && !folder->isEmpty() && QFileInfo(*folder).isDir() &&
        (!offeredFile.isAbsolute() || offeredFile.dir().exists())) {
        dialog->setDirectory(*folder);
        offerName(dialog, offeredFile.isAbsolute() ? QDir(*folder).filePath(offeredFile.fileName())
                                                   : offered);
    } else {
        offerName(dialog, offered);
    }
    if (PickedFile *picked = PickedFile::of(dialog))
        picked->forget();
    const bool accepted = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    closeLeftoverPopups();
    if (!accepted)
        return QString();
    const QString chosen = dialog->selectedFiles().constFirst();
    if (const QString why = otherThanPicked(dialog, chosen); !why.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, dialog->windowTitle(), why, QMessageBox::Ok,
                        dialog->parentWidget());
        box.setObjectName(QStringLiteral("OtherFileMessage"));
        box.exec();
        return QString();
    }
    if (folder && QFileInfo(chosen).dir().exists())
        *folder = QFileInfo(chosen).absolutePath();
    return chosen;
}

} // namespace filedialog
