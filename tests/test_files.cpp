// Loading and saving specimen files: the text conversions on their own, then the real window
// with its file dialogs driven by the test, on real files in a temporary folder.
#include "GuiTestMain.h"
#include "SpecimenEditor.h"
#include "SpecimenFile.h"
#include "SpecimenText.h"
#include "Startup.h"
#include "Unit1.h"
#include "WholeFiles.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// The status bar text that the load tests expect after a successful load. Tests of a failed,
// refused or cancelled action compare the status bar with what it held before instead, so the two
// outcomes cannot be confused.
const QString LoadedText = QStringLiteral("Загружен новый чек.");

// The system's words for an error code, as Qt's file classes give them: errno on Linux, a
// Windows error code on Windows.
QString systemReason(int error)
{
#ifdef Q_OS_WIN
    // The codes passed here on Windows are those of the system, not errno values, so they need
    // Qt's lookup rather than strerror.
    return qt_error_string(error);
#else
    // strerror gives bytes in the encoding of the current locale, hence fromLocal8Bit. The
    // expected text is looked up at run time, so the tests hold whatever language the system's
    // messages are in.
    return QString::fromLocal8Bit(std::strerror(error));
#endif
}

// The error codes of the failures below on this system.
#ifdef Q_OS_WIN
constexpr int FileMissing = 2;   // ERROR_FILE_NOT_FOUND
// Windows tells a missing file (2) from a missing folder on the way to it (3), so the tests need
// two constants even though both are one value on Unix.
constexpr int FolderMissing = 3; // ERROR_PATH_NOT_FOUND
constexpr int FileAsFolder = 3;  // ERROR_PATH_NOT_FOUND
#else
// Unix reports ENOENT for a missing last name and for a missing folder before it alike. A plain
// file used as a folder is a different failure there, ENOTDIR.
constexpr int FileMissing = ENOENT;
constexpr int FolderMissing = ENOENT;
constexpr int FileAsFolder = ENOTDIR;
#endif

// A literal with NULs in it, whole.
template <qsizetype N> QByteArray bytes(const char (&literal)[N])
{
    // N counts the NUL that ends the literal, so N - 1 is the text alone. The length is passed
    // because QByteArray(const char *) stops at the first NUL: bytes("\x00\x09\x1F\x7F") has N = 5
    // and gives 4 bytes, where the plain constructor would give none.
    return QByteArray(literal, N - 1);
}

// Every byte value that is no line break, in order.
QByteArray everyTextByte()
{
    // The result has 254 bytes: 0 to 9, 11, 12 and 14 to 255. CR and LF are left out because a
    // lone one is loaded as a line break and saved as CR LF, so it could not come back as the same
    // byte.
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            all += char(b);
    }
    return all;
}

// Hidden and System are asked for so that a leftover temporary file, FIFO, socket or device node
// shows in the list too. The order is by name, so that callers can compare the result with a
// literal list or with one taken earlier.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Numeric ids need no entry in the passwd file: "nobody", one more user, Debian's group "adm".
constexpr int User = 65534;
// Must differ from User: the rows that use it give a file to a stranger and save as User.
constexpr int OtherUser = 65533;
constexpr int AdmGroup = 4;

// The kinds of special file makeSpecial() can create. The save test carries them in an int column
// and casts back, so a value outside the three would reach the "unknown kind" answer.
enum class Special { Fifo, Socket, Device };

#ifdef Q_OS_UNIX
// What the limited-save helper writes: 'A' to 'Z' over and over.
QByteArray helperBytes(qsizetype size)
{
    // The array starts uninitialized because the loop writes each byte. Byte 25 is 'Z' and byte 26
    // is 'A' again. This has to match the helper's own output byte for byte, since the tests
    // compare a saved file with it.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('A' + i % 26);
    return bytes;
}

// An old specimen of the given size, unlike anything the helper writes.
QByteArray oldSpecimen(qsizetype size)
{
    // Whole 14-byte lines are added until the size is reached and the excess is cut: for 100
    // bytes, eight lines make 112 and the last 12 go. The text is in small letters and the
    // helper's in capitals, so a file that mixes old and new content matches neither. Size 0 gives
    // an empty array.
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += "old specimen\r\n";
    bytes.truncate(size);
    return bytes;
}

// Stat data of path, or of the symbolic link itself when followLinks is false. There is no
// separate error result: on failure st_mode is 0, which is no file type, so a comparison with an
// expected type or mode fails.
struct stat statOf(const QString &path, bool followLinks = true)
{
    struct stat st = {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        st.st_mode = 0;
    return st;
}

// The type bits of the name itself, without following a link: a symbolic link to a FIFO gives
// S_IFLNK, not S_IFIFO. A missing file gives 0.
mode_t typeOf(const QString &path)
{
    return statOf(path, false).st_mode & S_IFMT;
}

// The owner is changed first because chown may clear the set-user-ID and set-group-ID bits, and
// the mode given here is to be the final one. If chown fails, chmod is not tried and the result is
// false.
bool setOwner(const QString &path, uid_t owner, gid_t group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), owner, group) == 0 && ::chmod(name.constData(), mode) == 0;
}

// chmod is not subject to the umask, so modes such as 0777 or 01777 are set exactly, which
// creating a folder with that mode would not ensure.
bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Gives the file a second name of equal standing: both names lead to one inode, so a save that put
// a new file at one name would leave the old content at the other.
bool hardLink(const QString &file, const QString &secondName)
{
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(secondName).constData()) ==
           0;
}

// A small tmpfs on a folder for one test, unmounted however the test ends.
class Tmpfs
{
public:
    // A failed mount is no error here: it is kept in error(), and the test asks mounted() and
    // skips itself. The object has to be a local of the test, so that a failed check, which
    // returns from the test function, still unmounts.
    Tmpfs(const QString &folder, int kib) : m_folder(QFile::encodeName(folder))
    {
        // The mount point has to exist before the mount. Whatever is to be on the small disk has
        // to be created after it, as the mount hides the folder's earlier content.
        QDir().mkpath(folder);
        // With 64 KiB the disk takes a moment to fill. Mode 0755 lets a user other than root pass
        // through the mount point to the files below, which the rows that save as another user
        // need.
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
        if (::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0)
            m_mounted = true;
        else
            m_error = systemReason(errno);
    }
    ~Tmpfs()
    {
        // MNT_DETACH takes the mount out of the tree even if something still has a file open on
        // it, so the temporary folder can be removed afterwards. Nothing is unmounted when the
        // mount had failed.
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    Q_DISABLE_COPY_MOVE(Tmpfs)

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    // Kept in the file system's encoding, ready for the system calls of both the constructor and
    // the destructor.
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_error;
};

// Writes a filler file into folder until its filesystem has no block left.
bool fillUp(const QString &folder)
{
    // The filler stays in the folder, as deleting it would free the blocks again. A caller that
    // compares folder listings has to take the first one after this call, or fill a folder other
    // than the one it lists.
    const QByteArray name = QFile::encodeName(folder + QStringLiteral("/filler"));
    // O_EXCL makes the call fail if a filler is there already, so a disk is filled once.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A partial write still counts as progress, and the loop goes on until write returns 0 or -1.
    // For the disk to count as full, that last call must have failed with ENOSPC.
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // errno is read before close, which could change it.
    const bool full = errno == ENOSPC;
    ::close(fd);
    // ENOSPC alone might come from another limit, so the free block count of the file system is
    // checked as well. A disk with a block to spare would let a save succeed that the test expects
    // to fail.
    struct statvfs disk = {};
    return full && ::statvfs(name.constData(), &disk) == 0 && disk.f_bfree == 0;
}

// Makes a FIFO, a socket or a device node (a null device, as /dev/null is) at path. Empty on
// success, otherwise why not.
QString makeSpecial(Special kind, const QString &path)
{
    // Callers skip their test when the result is not empty, since making a device node usually
    // needs privileges that the test run may not have.
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Special::Fifo:
        return ::mkfifo(name.constData(), 0666) == 0 ? QString() : systemReason(errno);
    case Special::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must be shorter than sun_path, not just as long: the address was zeroed, and
        // the byte after the copied name is the NUL that ends it. On Linux the array holds 108
        // bytes, so 107 is the longest name accepted.
        if (size_t(name.size()) >= sizeof address.sun_path)
            return QStringLiteral("the path is too long for a socket");
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // bind is what creates the socket's name in the folder. The socket is not listened on, as
        // the tests need just the file.
        const bool bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        // Taken before close, which could overwrite errno. It covers both failures: without a
        // descriptor bind is not called, and errno is still the one from socket.
        const QString why = bound ? QString() : systemReason(errno);
        if (fd >= 0)
            ::close(fd); // the socket's name stays
        return why;
    }
    case Special::Device:
        // Device 1, 3 is the null device on Linux. If something did write to the node, the bytes
        // would vanish without an error, so the tests rely on the error message and the node's
        // unchanged type instead.
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? QString()
                                                                             : systemReason(errno);
    }
    return QStringLiteral("unknown kind");
}

// Opens a FIFO for writing after a while, writes to it and closes it, so that a load that waits
// on the FIFO ends (with the wrong outcome) instead of hanging the test.
class FifoUnblocker
{
public:
    // The thread is already running when this constructor returns, started by the initializer of
    // m_thread. The path is encoded first, because the thread reads it.
    explicit FifoUnblocker(const QString &fifo) : m_fifo(QFile::encodeName(fifo)) {}
    // Ends the wait early when the load returned by itself, which is the expected case: the thread
    // wakes, sees m_done and leaves without touching the FIFO, so a passing test does not take the
    // three seconds.
    ~FifoUnblocker()
    {
        {
            // m_done changes under the mutex so that the thread cannot check it, find it false,
            // and then miss the notification before it sleeps.
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        // A std::thread that is destroyed while joinable ends the program, and the thread uses the
        // members, so it has to be finished before they go.
        m_thread.join();
    }
    Q_DISABLE_COPY_MOVE(FifoUnblocker)

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        // wait_for returns the value of the predicate: true when the destructor has spoken, false
        // when three seconds passed first. The predicate also covers a notification sent before
        // the wait began, and spurious wake-ups.
        if (m_wake.wait_for(lock, std::chrono::seconds(3), [this] { return m_done; }))
            return;
        // Without waiting: this opens only while a reader waits on the other end.
        const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // With no reader the open fails and there is nothing to release. With one, the reader gets
        // 12 bytes and then the end of the file once the descriptor is closed, so its blocked open
        // or read returns.
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(fd, "written late", 12);
            ::close(fd);
        }
    }

    QByteArray m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread{&FifoUnblocker::run, this}; // last: starts once the rest is made
};

struct SaverRun
{
    // -1 stands for a helper that did not start, crashed or ran out of time. The tests expect 0 or
    // 1, so it fails them either way.
    int exitCode = -1;
    QString output; // the reason of a failure
    QString errors;
};

// Saves size bytes to path through the limited-save helper, with the file size limit lowered
// to limit (unless negative), and as user when given: not root, so that permissions count.
SaverRun runSaver(const QString &helper, const QString &path, qint64 limit, qsizetype size,
                  std::optional<uid_t> user)
{
    // A negative limit is passed as "-". The helper therefore always gets three arguments: path,
    // limit and size.
    QString program = helper;
    QStringList arguments{path, limit < 0 ? QStringLiteral("-") : QString::number(limit),
                          QString::number(size)};
    if (user) {
        // The helper becomes an argument of setpriv, giving "setpriv --reuid=65534 --regid=65534
        // --clear-groups helper path limit size". Clearing the groups matters: root's
        // supplementary groups would otherwise stay and could grant access that the test means to
        // deny.
        arguments = QStringList{QStringLiteral("--reuid=%1").arg(*user),
                                QStringLiteral("--regid=%1").arg(*user),
                                QStringLiteral("--clear-groups"), program} +
                    arguments;
        // Assigned after the list is built, since the list uses the old value of program.
        // findExecutable gives an empty string if setpriv is missing, so the callers check for it
        // beforehand.
        program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    }
    QProcess saver;
    saver.start(program, arguments);
    SaverRun run;
    // On a timeout the QProcess destructor kills the helper as the function returns.
    if (!saver.waitForFinished(60000) || saver.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = saver.exitCode();
    // Trimmed so that the line end after the printed reason does not spoil the comparison with
    // systemReason().
    run.output = QString::fromLocal8Bit(saver.readAllStandardOutput()).trimmed();
    run.errors = QString::fromLocal8Bit(saver.readAllStandardError());
    return run;
}
#endif

// A dialog as it was when it appeared.
struct ShownDialog
{
    QString objectName;
    // Kept for comparison with the window. It is a plain pointer, so it is of use while that
    // window exists.
    QWidget *parent = nullptr;
    bool isMessageBox = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    qsizetype buttonCount = 0;
};

// Records every dialog that appears. Message boxes are answered with OK from inside their
// exec(), so a box the test did not expect shows up in the record instead of hanging it.
class DialogLog : public QObject
{
public:
    // A filter on the application object sees the events of all objects in its thread before they
    // do, so dialogs are caught however deep in the program they are made.
    DialogLog() { qApp->installEventFilter(this); }
    ~DialogLog() override { qApp->removeEventFilter(this); }

    // In order of appearance. Window::run() clears it first, so it tells of the latest load or
    // save alone.
    QList<ShownDialog> shown;

    QStringList names() const
    {
        QStringList list;
        for (const ShownDialog &dialog : shown)
            list << dialog.objectName;
        return list;
    }
    // An empty record when nothing was shown, so that a test fails on a comparison instead of
    // reading past an empty list.
    ShownDialog last() const { return shown.isEmpty() ? ShownDialog{} : shown.last(); }

protected:
    // Returns false on each path: the events are watched, not taken, and the dialog shows as it
    // would for a user.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        // Show events also arrive for buttons, labels and other widgets, so those that are no
        // QDialog in a window of its own are passed over.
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
            // Queued, because the Show event comes before exec() has entered its event loop. The
            // call is then delivered from inside that loop, where a click ends it. With box as the
            // context object, the call is dropped if the box is destroyed first.
            QMetaObject::invokeMethod(
                box,
                [box] {
                    // A box without an OK button is rejected, so that it closes too. The record
                    // keeps its buttons, so a test can still see that it was not the expected one.
                    if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                        ok->click();
                    else
                        box->reject();
                },
                Qt::QueuedConnection);
        }
        // Added before the queued answer runs, and so before any dialog that the answer leads to.
        // That keeps the list in order.
        shown << record;
        return false;
    }
};

// A file dialog as it opened.
struct FileDialogSeen
{
    // Stays false if no file dialog came up, which tells that case from a dialog whose fields were
    // empty.
    bool seen = false;
    bool refused = false; // stayed open on the name given, and was cancelled
    QString objectName;
    QWidget *parent = nullptr;
    QString title;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList nameFilters;
    QString defaultSuffix;
    // True by default, the opposite of what the tests expect, so an unfilled record cannot pass
    // for a dialog that does not ask.
    bool confirmsOverwrite = true;
    QString nameField;
    QStringList selectedFiles;
    QString folder;
};

// Given as the path to answer with, presses the button on what the dialog offers.
const QString AsOffered = QStringLiteral("<as offered>");

// Answers the next file dialog the way a user does: puts path in the name field and presses
// the dialog's Open or Save button; an empty path cancels.
void answerFileDialog(const QString &path, FileDialogSeen *seen)
{
    // Set up before the action is triggered, since triggering blocks inside the modal dialog. The
    // record is written from within that dialog, so seen has to outlive it; Window passes a member
    // of its own.
    onNextModal([path, seen](QWidget *modal) {
        // Another kind of modal window is closed rather than left open, and seen->seen stays
        // false.
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // The name is that of the line edit inside Qt's own file dialog. A dialog without it
        // cannot be answered by typing, so it is recorded and then cancelled.
        auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        seen->seen = true;
        seen->objectName = dialog->objectName();
        seen->parent = dialog->parentWidget();
        seen->title = dialog->windowTitle();
        seen->mode = dialog->acceptMode();
        seen->nameFilters = dialog->nameFilters();
        seen->defaultSuffix = dialog->defaultSuffix();
        seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        // All that the dialog offers is recorded before the answer is typed, as typing changes the
        // name field and the selection.
        seen->nameField = nameField ? nameField->text() : QString();
        seen->selectedFiles = dialog->selectedFiles();
        seen->folder = dialog->directory().absolutePath();
        if (path.isEmpty() || !nameField) {
            dialog->reject();
            return;
        }
        // AsOffered leaves the field alone, so that the name the program itself proposed is what
        // gets accepted.
        if (path != AsOffered)
            nameField->setText(path);
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        // The standard button depends on the mode: Save in a saving dialog, Open otherwise. Going
        // through the button runs the dialog's own checks of the name, which calling accept() on
        // behalf of the user might not show.
        QPushButton *accept = buttons
                                  ? buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave
                                                        ? QDialogButtonBox::Save
                                                        : QDialogButtonBox::Open)
                                  : nullptr;
        if (accept)
            accept->click();
        // click() works at once, so a dialog still visible here did not accept the name. It is
        // cancelled to let exec() return, and refused tells the test why no load or save followed.
        if (dialog->isVisible()) {
            seen->refused = true;
            dialog->reject();
        }
    });
}

// The program's own start-up for one test (Qt's Russian texts, the Russian locale), undone at
// its end: the other tests compare with the system's own texts.
class ProgramSetup
{
public:
    // m_locale is initialized before this body runs, so it holds the default locale from before
    // prepareApplication() changed it.
    ProgramSetup() { prepareApplication(*qApp); }
    ~ProgramSetup()
    {
        // Each translator owned by the application is removed, not just those added by this
        // object. findChildren returns a list of its own, so deleting the translators during the
        // loop does not disturb it.
        for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(m_locale);
    }

private:
    QLocale m_locale; // the default before
};

// The window, shown, and what these tests look at in it.
struct Window
{
    // Declared before form on purpose: members are made in this order and destroyed in reverse, so
    // the log is watching before the window exists and until it is gone.
    DialogLog dialogs;
    TForm1 form;
    TMemo *memo = nullptr;
    QLabel *status = nullptr;
    // Filled by answerFileDialog() through a pointer, so a Window must stay where it is while a
    // dialog is open.
    FileDialogSeen fileDialog;

    Window()
    {
        form.show();
        // Looked up by object name, which makes the names part of what the tests require. The
        // pointers stay null if a name changes, and the first use would then crash.
        memo = form.findChild<TMemo *>(QStringLiteral("Memo1"));
        status = form.findChild<QLabel *>(QStringLiteral("StatusBar1Panel1"));
    }

    // Through the menu, as the user does; an empty path cancels the dialog.
    void load(const QString &path) { run("N2", path); }
    void save(const QString &path) { run("N3", path); }

    // Edits the specimen, which also puts something in the status bar that must then stay.
    void edit(const QString &text) { memo->setSpecimenText(text); }

private:
    // Clears both records, arms the answer and then triggers the action, in that order. trigger()
    // runs the connected code directly, and the dialogs are modal, so when this returns they have
    // closed and the test can check the results at once.
    void run(const char *action, const QString &path)
    {
        dialogs.shown.clear();
        fileDialog = {};
        answerFileDialog(path, &fileDialog);
        form.findChild<QAction *>(QLatin1String(action))->trigger();
    }
};

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for the slot of the same name, which is then run once per row, each time after init().
class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // The conversions on their own.
    void fromFileBytes_data();
    void fromFileBytes();
    void toFileBytes_data();
    void toFileBytes();
    void directoryIsNoSpecimenFile();

    // Saving.
    void saveWritesEditorText_data();
    void saveWritesEditorText();
    void savedMessage();
    void initialSpecimenSavedAtOnce();
    void saveWithoutExtension();
    void saveReplacesExistingFile();
    void saveFails_data();
    void saveFails();
    void interruptedSaveKeepsOldFile_data();
    void interruptedSaveKeepsOldFile();
    void nativePaths_data();
    void nativePaths();
    void saveOverReadOnlyFile();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void saveOnFullDisk_data();
    void saveOnFullDisk();
    void saveKeepsFile_data();
    void saveKeepsFile();
    void saveRefusesSpecialFile_data();
    void saveRefusesSpecialFile();

    // The dialogs.
    void fileDialogs_data();
    void fileDialogs();
    void dialogOffersLastName_data();
    void dialogOffersLastName();
    void cancel_data();
    void cancel();
    void failedNameOffered_data();
    void failedNameOffered();
    void ownDialogInRussian();

    // Loading.
    void load_data();
    void load();
    void loadSameTextLeavesEditorAlone_data();
    void loadSameTextLeavesEditorAlone();
    void everyByteSurvivesLoadAndSave_data();
    void everyByteSurvivesLoadAndSave();
    void loadFails_data();
    void loadFails();
    void sizeLimit_data();
    void sizeLimit();
    void largeFileLoadsUnderWaitCursor_data();
    void largeFileLoadsUnderWaitCursor();
    void loadRefusesSpecialFile_data();
    void loadRefusesSpecialFile();
    void loadThroughSymbolicLink();

private:
    // One folder per row, owned here. A test's own Tmpfs and Window are locals and so are gone
    // before the folder is replaced.
    QScopedPointer<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString helperFor(bool anotherUser);
};

void TestFiles::init()
{
    // Making a new folder deletes the previous one with its content, so each row starts empty and
    // the checks of the whole folder's listing hold.
    m_dir.reset(new QTemporaryDir);
    // If this fails, Qt Test does not run the test function that would follow.
    QVERIFY(m_dir->isValid());
}

// The limited-save helper where a user other than root can run it: a copy in the test's
// folder, which is then opened to everyone (the build tree may not be).
QString TestFiles::helperFor(bool anotherUser)
{
#ifndef LIMITED_SAVE
    Q_UNUSED(anotherUser);
    // An empty path says that there is no helper on this system. The callers check for it.
    return {};
#else
    if (!anotherUser)
        return QStringLiteral(LIMITED_SAVE);
    // The copy lies directly in the test's folder, so tests that use it list a subfolder, where it
    // does not show.
    const QString copy = path(QStringLiteral("limited-save"));
    // QFile::copy does not overwrite, hence the check for a copy made earlier. An empty result
    // means that copying failed.
    if (!QFile::exists(copy) && !QFile::copy(QStringLiteral(LIMITED_SAVE), copy))
        return {};
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOther | QFile::ReadOther);
    // QTemporaryDir makes a folder for its owner alone. Without read and search permission for
    // others, the other user could reach neither the helper nor the specimen: mode 0700 becomes
    // 0755.
    QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFile::ExeOther |
                                             QFile::ReadOther | QFile::ExeGroup | QFile::ReadGroup);
    return copy;
#endif
}

void TestFiles::fromFileBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    // The rows from here follow one rule: CR LF together is one break, and a CR or LF outside such
    // a pair is one break by itself.
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << "a\nb";
    QTest::newRow("lone CR") << QByteArray("a\rb") << "a\nb";
    QTest::newRow("lone LF") << QByteArray("a\nb") << "a\nb";
    // The order matters: LF is a break, and the CR after it begins no pair since "b" follows. The
    // two bytes give two breaks, unlike CR LF.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << "a\n\nb";
    QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << "a\n\nb";
    QTest::newRow("CR LF LF is two breaks") << QByteArray("a\r\n\nb") << "a\n\nb";
    QTest::newRow("final CR LF") << QByteArray("a\r\n") << "a\n";
    QTest::newRow("final lone CR") << QByteArray("a\r") << "a\n";
    // Six bytes, four breaks: CR LF, CR LF, LF, CR. The last CR is at the end of the file, where
    // there is no next byte to look at.
    QTest::newRow("breaks only") << QByteArray("\r\n\r\n\n\r") << "\n\n\n\n";
    QTest::newRow("Windows-1251") << QByteArray("\xC8\xD2\xCE\xC3\r\n\xD1\xCF\xC0\xD1\xC8\xC1\xCE")
                                  << "ИТОГ\nСПАСИБО";
}

void TestFiles::fromFileBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QCOMPARE(specimen::fromFileBytes(file), text);
}

void TestFiles::toFileBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty") << QString() << QByteArray();
    // No line break is added at the end, so a file of one line stays as long as its text.
    QTest::newRow("one line, nothing added") << "ИТОГ" << QByteArray("\xC8\xD2\xCE\xC3");
    QTest::newRow("CR LF between lines") << "a\nb" << QByteArray("a\r\nb");
    QTest::newRow("final break kept") << "a\n" << QByteArray("a\r\n");
    QTest::newRow("blank lines") << "\n\n" << QByteArray("\r\n\r\n");
    QTest::newRow("no-break space, soft hyphen, 0x98")
        << QStringLiteral("\u00A0\u00AD\u0098") << QByteArray("\xA0\xAD\x98");
    // Control bytes are in the editor as the pictures for them, U+2400 plus the byte: U+2409 is
    // 0x09 and U+241F is 0x1F. DEL has a picture of its own, U+2421, for 0x7F. bytes() is needed
    // because the expected data begins with a NUL.
    QTest::newRow("control pictures")
        << QStringLiteral("\u2400\u2409\u241F\u2421") << bytes("\x00\x09\x1F\x7F");
    // A character with no byte in the file's encoding becomes a question mark, so the save goes
    // on, but that character cannot be loaded back.
    QTest::newRow("no byte for it") << QStringLiteral("a\u4E2D") << QByteArray("a?");
    QTest::newRow("surrogate pair is one character")
        << QStringLiteral("\U0001F600b") << QByteArray("?b");
}

void TestFiles::toFileBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, file);
    QCOMPARE(specimen::toFileBytes(text), file);
}

// The file dialog does not let a folder through as a name, but the file functions must not
// take one either.
void TestFiles::directoryIsNoSpecimenFile()
{
    const QString folder = path(QStringLiteral("folder.chek"));
    QVERIFY(QDir().mkdir(folder));
    // Something inside the folder would show whether it was removed or replaced by an empty one.
    QVERIFY(writeAll(folder + QStringLiteral("/inside"), "kept"));

    const specimen::ReadResult read = specimen::readFile(folder);
    QVERIFY(!read.ok);
    QCOMPARE(read.kind, specimen::FileKind::Directory);

    // The kind is checked along with ok, so that a refusal for another reason, such as a failed
    // open, does not pass.
    const specimen::WriteResult written = specimen::writeFile(folder, "new");
    QVERIFY(!written.ok);
    QCOMPARE(written.kind, specimen::FileKind::Directory);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(entries(folder), QStringList{QStringLiteral("inside")});
    QCOMPARE(readAll(folder + QStringLiteral("/inside")), QByteArray("kept"));
}

void TestFiles::saveWritesEditorText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no final break") << "ИТОГ\n=1.11" << QByteArray("\xC8\xD2\xCE\xC3\r\n=1.11");
    QTest::newRow("final break") << "ИТОГ\n" << QByteArray("\xC8\xD2\xCE\xC3\r\n");
    QTest::newRow("blank lines") << "\n\na\n\n" << QByteArray("\r\n\r\na\r\n\r\n");
    QTest::newRow("empty editor") << QString() << QByteArray();
    // What QTextDocument::toPlainText() would have turned into a space.
    QTest::newRow("no-break spaces") << QStringLiteral("\u00A0a\u00A0\n\u00A0")
                                     << QByteArray("\xA0"
                                                   "a\xA0\r\n\xA0");
}

void TestFiles::saveWritesEditorText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, file);
    Window window;
    window.edit(text);
    // Checked before saving, so that a text the editor itself altered is not blamed on the save.
    QCOMPARE(window.memo->specimenText(), text);

    const QString target = path(QStringLiteral("receipt.chek"));
    window.save(target);
    // The exact list of names also proves that no other dialog, such as a question or an error,
    // came between.
    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("SaveDialog1"), QStringLiteral("SavedMessage")}));
    QCOMPARE(readAll(target), file);
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt.chek")});
}

void TestFiles::savedMessage()
{
    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    // Must not be empty: an empty status bar that stays empty would prove nothing about the save
    // leaving it alone.
    const QString statusBefore = window.status->text();
    QVERIFY(!statusBefore.isEmpty());

    window.save(path(QStringLiteral("a.chek")));
    QCOMPARE(window.dialogs.shown.size(), 2);
    const ShownDialog box = window.dialogs.last();
    QVERIFY(box.isMessageBox);
    QCOMPARE(box.objectName, QStringLiteral("SavedMessage"));
    QCOMPARE(box.text, QStringLiteral("Файл  сохранен."));
    QCOMPARE(box.title, QStringLiteral("Сообщение"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // standardButtons() does not count custom buttons, so the number of all buttons is compared as
    // well.
    QCOMPARE(box.buttonCount, 1);
    QCOMPARE(box.parent, &window.form);
    QCOMPARE(window.status->text(), statusBefore);
}

void TestFiles::initialSpecimenSavedAtOnce()
{
    Window window;
    const QString target = path(QStringLiteral("initial.chek"));
    window.save(target);
    const QByteArray file = readAll(target);

    QVERIFY2(file.startsWith("  \xCE\xCE\xCE \""), file.left(16).toHex(' ').constData()); // ООО
    QVERIFY2(file.endsWith("\n     \xD1\xCF\xC0\xD1\xC8\xC1\xCE\r\n\r\n\r\n"), // СПАСИБО
             file.right(24).toHex(' ').constData());
    // The three equal counts belong together. Eleven pairs use up eleven CRs and eleven LFs, so no
    // lone one of either kind is left in the file.
    QCOMPARE(file.count("\r\n"), 11);
    QCOMPARE(file.count('\r'), 11);
    QCOMPARE(file.count('\n'), 11);
}

void TestFiles::saveWithoutExtension()
{
    Window window;
    window.save(path(QStringLiteral("receipt")));
    QCOMPARE(window.dialogs.names().last(), QStringLiteral("SavedMessage"));
    // The name is used as typed: no ".chek" is added, and no second file appears.
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt")});
    QCOMPARE(readAll(path(QStringLiteral("receipt"))),
             specimen::toFileBytes(TForm1::initialSpecimen()));
}

void TestFiles::saveReplacesExistingFile()
{
    const QString target = path(QStringLiteral("receipt.chek"));
    // Much longer than the four bytes saved over it, so an old tail that was not cut off would
    // show in the comparison.
    QVERIFY(writeAll(target, QByteArray(4000, 'x')));

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    window.save(target);
    // No question whether to replace it: the save dialog, then the message.
    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("SaveDialog1"), QStringLiteral("SavedMessage")}));
    QCOMPARE(readAll(target), QByteArray("\xC8\xD2\xCE\xC3"));
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt.chek")});
}

void TestFiles::saveFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("folder that does not exist") << "нет такой папки/a.chek" << FolderMissing;
    // The name goes through old.chek, the plain file that the test itself writes before saving.
    QTest::newRow("file in place of a folder") << "old.chek/a.chek" << FileAsFolder;
}

void TestFiles::saveFails()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    const QByteArray oldFile("old specimen\r\n");
    QVERIFY(writeAll(path(QStringLiteral("old.chek")), oldFile));

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    const QString statusBefore = window.status->text();
    const QString target = path(name);
    window.save(target);

    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("SaveDialog1"), QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    // The message is searched for the path and the reason separately, so its other words may
    // change without breaking the test.
    QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
    QVERIFY2(message.contains(systemReason(error)), qPrintable(message));
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ"));
    QCOMPARE(window.status->text(), statusBefore);
    // A failed save must leave no folder, temporary file or partial file behind.
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("old.chek")});
    QCOMPARE(readAll(path(QStringLiteral("old.chek"))), oldFile);
}

void TestFiles::interruptedSaveKeepsOldFile_data()
{
    // The limit is on the file size: the write of the new file stops there, as on a full disk.
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("fits");
    // Here 64 KiB is written against a limit of 4 KiB, so the failure comes while data is still
    // being handed over. In the next row all 8 KiB may sit in the buffer first, and the error
    // comes only when that is flushed, which is easily overlooked.
    QTest::newRow("larger than Qt's write buffer") << 4096 << 64 * 1024 << false;
    QTest::newRow("within Qt's write buffer") << 1024 << 8192 << false;
    QTest::newRow("nothing fits") << 0 << 100 << false;
    // The counterpart to the failures: with the limit above the size, the same helper must
    // succeed, which shows that the limit causes them.
    QTest::newRow("everything fits") << 1024 * 1024 << 8192 << true;
}

void TestFiles::interruptedSaveKeepsOldFile()
{
#ifndef LIMITED_SAVE
    QSKIP("no file size limit to cut a save short on this system (limited-save is Linux only)");
#else
    QFETCH(int, limit);
    QFETCH(int, size);
    QFETCH(bool, fits);
    const QString target = path(QStringLiteral("receipt.chek"));
    const QByteArray oldFile = specimen::toFileBytes(TForm1::initialSpecimen());
    QVERIFY(writeAll(target, oldFile));

    QProcess saver;
    // The helper is a separate process, so the lowered limit does not touch the test program,
    // whose own files would run into it as well.
    saver.start(QStringLiteral(LIMITED_SAVE),
                {target, QString::number(limit), QString::number(size)});
    QVERIFY(saver.waitForFinished());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    const QString reason = QString::fromLocal8Bit(saver.readAllStandardOutput()).trimmed();
    // Checked before the cases part, as neither a success nor a failure may leave a temporary
    // file.
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt.chek")});

    if (fits) {
        QCOMPARE(saver.exitCode(), 0);
        QCOMPARE(readAll(target).size(), qsizetype(size));
        return;
    }
    // The failure shows however much Qt would have buffered, the old file stays whole, and
    // the reason is the system's.
    QCOMPARE(saver.exitCode(), 1);
    QCOMPARE(readAll(target), oldFile);
    // EFBIG is what a write gives at the process's file size limit. It has to come through as the
    // reason, not a general message about a failed save.
    QCOMPARE(reason, systemReason(EFBIG));
#endif
}

void TestFiles::nativePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "receipt.chek";
    QTest::newRow("in a subfolder") << "папка/receipt.chek";
}

// As the user types them: on Windows with a drive letter and backslashes.
void TestFiles::nativePaths()
{
    QFETCH(QString, name);
    // Creates the first part of the name, "папка" in "папка/receipt.chek". One level is enough for
    // these rows; a deeper path would need mkpath.
    if (name.contains(QLatin1Char('/')))
        QVERIFY(QDir(m_dir->path()).mkdir(name.section(QLatin1Char('/'), 0, 0)));
    const QString native = QDir::toNativeSeparators(QFileInfo(path(name)).absoluteFilePath());
#ifdef Q_OS_WIN
    QVERIFY2(native.at(1) == QLatin1Char(':') && native.contains(QLatin1Char('\\')),
             qPrintable(native));
#endif
    Window window;
    window.edit(QStringLiteral("ИТОГ\n"));
    window.save(native);
    QCOMPARE(window.dialogs.names().last(), QStringLiteral("SavedMessage"));
    QCOMPARE(readAll(path(name)), QByteArray("\xC8\xD2\xCE\xC3\r\n"));

    // The editor is emptied so that the text checked below can come from the file alone.
    window.edit(QString());
    window.load(native);
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ\n"));
    QCOMPARE(window.status->text(), LoadedText);
}

void TestFiles::saveOverReadOnlyFile()
{
#ifndef Q_OS_WIN
    QSKIP("on Linux the folder, not the file's own mode, decides whether it may be replaced");
#else
    const QString target = path(QStringLiteral("receipt.chek"));
    const QByteArray oldFile("old specimen\r\n");
    QVERIFY(writeAll(target, oldFile));
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadUser | QFile::ReadOther));
    QVERIFY(!QFileInfo(target).isWritable());

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    window.save(target);
    // Made writable again before the checks, which return from the function when they fail. The
    // temporary folder could otherwise not delete the file.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("SaveDialog1"), QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
    QCOMPARE(readAll(target), oldFile);
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("receipt.chek")});
#endif
}

void TestFiles::failedSaveKeepsOldFile_data()
{
    // A row sets one cause of failure: a full disk, or the limit that applies otherwise. The other
    // two flags choose the circumstances of the file, and the old size decides whether the new
    // text fits the blocks it already has.
    QTest::addColumn<bool>("fullDisk");             // else the file size limit is 4096 bytes
    QTest::addColumn<bool>("folderTakesNoNewFile"); // mode 555, and saved by a user, not root
    QTest::addColumn<bool>("secondName");
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<int>("error"); // 0: saved
    // With 4 KiB blocks, the old 100 bytes occupy one block and 6000 bytes need two, while none is
    // free.
    QTest::newRow("folder takes no new file, disk full")
        << true << true << false << 100 << 6000 << ENOSPC;
    QTest::newRow("folder takes no new file, size limit")
        << false << true << false << 100 << 6000 << EFBIG;
    // The room is there already, and the write still stops at the limit.
    QTest::newRow("folder takes no new file, old file past the size limit")
        << false << true << false << 8000 << 6000 << EFBIG;
    // The one row that ends in a save: 8000 bytes occupy two 4 KiB blocks, and 6000 bytes fit in
    // them without a new one.
    QTest::newRow("folder takes no new file, disk full, text fits the old file")
        << true << true << false << 8000 << 6000 << 0;
    QTest::newRow("second name, disk full") << true << false << true << 100 << 6000 << ENOSPC;
    QTest::newRow("second name, old file past the size limit")
        << false << false << true << 8000 << 6000 << EFBIG;
    // The ordinary case for comparison: the folder allows a new file and the old one has a single
    // name, but there is no block for new content.
    QTest::newRow("one name, disk full") << true << false << false << 100 << 6000 << ENOSPC;
}

void TestFiles::failedSaveKeepsOldFile()
{
#ifndef Q_OS_UNIX
    QSKIP("folder modes, tmpfs and file size limits are Unix settings");
#else
    QFETCH(bool, fullDisk);
    QFETCH(bool, folderTakesNoNewFile);
    QFETCH(bool, secondName);
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    QFETCH(int, error);
    if (::geteuid() != 0)
        QSKIP("needs root, to mount a tmpfs and to save as another user");
    // Left empty, the helper runs as root like the test. A folder's mode does not stop root, so
    // the rows on a folder that takes no new file need another user.
    std::optional<uid_t> user;
    if (folderTakesNoNewFile) {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv is missing: cannot save as another user");
        user = uid_t(User);
    }
    const QString helper = helperFor(bool(user));
    QVERIFY(!helper.isEmpty());

    const QString disk = path(QStringLiteral("disk"));
    // An optional, so that a mount happens just in the rows that need one and still lasts to the
    // end of the function. In the other rows, disk is an ordinary folder.
    std::optional<Tmpfs> tmpfs;
    if (fullDisk) {
        tmpfs.emplace(disk, 64);
        if (!tmpfs->mounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ") + tmpfs->error()));
    }
    const QString folder = disk + QStringLiteral("/specimens");
    // Made after the mount. A folder created before it would be hidden beneath, and the specimen
    // would land on the small disk's outside.
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/old.chek");
    const QByteArray oldFile = oldSpecimen(oldSize);
    QVERIFY(writeAll(target, oldFile));
    QStringList names{QStringLiteral("old.chek")};
    if (secondName) {
        // Created before the disk is filled, since a new folder entry may need room too.
        QVERIFY(hardLink(target, folder + QStringLiteral("/second.chek")));
        names << QStringLiteral("second.chek");
    }
    // The file is given to the user who saves, so that the folder's mode is what stands in the way
    // and not the file's.
    if (user)
        QVERIFY(setOwner(target, *user, *user, 0644));
    // The filler goes into the top folder and not into specimens, so it does not appear in the
    // list of names compared later.
    if (fullDisk)
        QVERIFY(fillUp(disk));
    if (folderTakesNoNewFile)
        QVERIFY(setMode(folder, 0555));
    // Recorded after the set-up and before the save, to show later whether the same file is still
    // behind the name.
    const ino_t inode = statOf(target).st_ino;

    // On a full disk the limit is left off, so that ENOSPC is the one failure possible; in the
    // other rows 4096 bytes is less than the 6000 to be written.
    const SaverRun saver = runSaver(helper, target, fullDisk ? -1 : 4096, newSize, user);
    QCOMPARE(entries(folder), names);
    // Either the whole old file or the whole new text; a mixture or a shortened file matches
    // neither. With two names, both must show the same content.
    const QByteArray expected = error ? oldFile : helperBytes(newSize);
    for (const QString &name : names)
        QCOMPARE(readAll(folder + QLatin1Char('/') + name), expected);
    if (!error) {
        QVERIFY2(saver.exitCode == 0, qPrintable(saver.output + saver.errors));
        return;
    }
    QVERIFY2(saver.exitCode == 1, qPrintable(saver.output + saver.errors));
    QCOMPARE(saver.output, systemReason(error));
    // The same inode means that the old file was not swapped for a copy of itself, which would
    // have parted it from its second name.
    QCOMPARE(statOf(target).st_ino, inode);
#endif
}

void TestFiles::saveOnFullDisk_data()
{
    QTest::addColumn<bool>("secondName");
    QTest::newRow("one name, replaced whole") << false;
    QTest::newRow("second name, written in place") << true;
}

// What the user sees when the disk is full, on either way of writing.
void TestFiles::saveOnFullDisk()
{
#ifndef Q_OS_UNIX
    QSKIP("tmpfs is a Unix filesystem");
#else
    QFETCH(bool, secondName);
    if (::geteuid() != 0)
        QSKIP("needs root to mount a tmpfs");
    const QString disk = path(QStringLiteral("disk"));
    // A local without optional, since both rows need the disk. It is declared before the window,
    // so it is unmounted after the window is gone.
    const Tmpfs tmpfs(disk, 64);
    if (!tmpfs.mounted())
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ") + tmpfs.error()));
    const QString target = disk + QStringLiteral("/old.chek");
    const QString second = disk + QStringLiteral("/second.chek");
    const QByteArray oldFile = oldSpecimen(100);
    QVERIFY(writeAll(target, oldFile));
    if (secondName)
        QVERIFY(hardLink(target, second));
    QVERIFY(fillUp(disk));
    // Taken after fillUp(), so the filler is in both listings.
    const QStringList before = entries(disk);

    Window window;
    // 400 lines of 16 characters and a break are 7200 bytes in the file, where each break is two
    // bytes. That is more than the one 4 KiB block which the old 100 bytes occupy.
    const QString text = QStringLiteral("0123456789ABCDEF\n").repeated(400);
    window.edit(text);
    const QString statusBefore = window.status->text();
    window.save(target);

    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("SaveDialog1"), QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
    QVERIFY2(message.contains(systemReason(ENOSPC)), qPrintable(message));
    QCOMPARE(readAll(target), oldFile);
    if (secondName)
        QCOMPARE(readAll(second), oldFile);
    QCOMPARE(entries(disk), before);
    QCOMPARE(window.memo->specimenText(), text);
    QCOMPARE(window.status->text(), statusBefore);
#endif
}

void TestFiles::saveKeepsFile_data()
{
    QTest::addColumn<int>("saver"); // a user id, or -1 for root
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("owner");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("otherName"); // "hard" or "symbolic" link to the file, or none
    // A file newly created by root would belong to root, so the owner, group and mode have to be
    // kept or put back.
    QTest::newRow("another user's file, saved by root")
        << -1 << 0755 << User << AdmGroup << 0640 << QString();
    QTest::newRow("second name") << -1 << 0755 << 0 << 0 << 0644 << QStringLiteral("hard");
    QTest::newRow("symbolic link") << -1 << 0755 << 0 << 0 << 0644 << QStringLiteral("symbolic");
    // In a sticky folder a user may create files but not rename over or delete someone else's, so
    // the content can change but the file cannot be replaced.
    QTest::newRow("sticky folder, another user's writable file")
        << User << 01777 << OtherUser << OtherUser << 0666 << QString();
    // Here replacing is allowed, but the new file would belong to the one who saved it. The row
    // expects the old owner to stay.
    QTest::newRow("writable folder, another user's writable file")
        << User << 0777 << OtherUser << OtherUser << 0666 << QString();
    // A user who is not root cannot give a file to a group he is not in, so a new file could not
    // get this one's group.
    QTest::newRow("own file of a group the user is not in")
        << User << 0777 << User << AdmGroup << 0664 << QString();
    // The user may write the file but not create another beside it, so there is no room for a
    // temporary file in the folder.
    QTest::newRow("folder takes no new file") << User << 0555 << User << User << 0644 << QString();
}

void TestFiles::saveKeepsFile()
{
#ifndef Q_OS_UNIX
    QSKIP("owners, groups and links of Unix files");
#else
    QFETCH(int, saver);
    QFETCH(int, folderMode);
    QFETCH(int, owner);
    QFETCH(int, group);
    QFETCH(int, mode);
    QFETCH(QString, otherName);
    if (::geteuid() != 0)
        QSKIP("needs root, to give files to other users and to save as one");
    std::optional<uid_t> user;
    // -1 leaves the optional empty, and the helper then runs as root without setpriv.
    if (saver >= 0) {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv is missing: cannot save as another user");
        user = uid_t(saver);
    }
    const QString helper = helperFor(bool(user));
    QVERIFY(!helper.isEmpty());

    const QString folder = path(QStringLiteral("specimens"));
    QVERIFY(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/receipt.chek");
    const QString second = folder + QStringLiteral("/second.chek");
    // Longer than the 3000 bytes saved over it, so a write in place that did not shorten the file
    // would leave 2000 old bytes at the end.
    QVERIFY(writeAll(file, oldSpecimen(5000)));
    QVERIFY(setOwner(file, uid_t(owner), gid_t(group), mode_t(mode)));
    QString target = file;
    if (otherName == QLatin1String("hard")) {
        QVERIFY(hardLink(file, second));
    } else if (otherName == QLatin1String("symbolic")) {
        target = second;
        // The target of the link is relative to the folder that holds the link, so it leads to the
        // file beside it. In this row the save is given the link's name.
        QVERIFY(::symlink("receipt.chek", QFile::encodeName(second).constData()) == 0);
    }
    QVERIFY(setMode(folder, mode_t(folderMode)));
    const QStringList before = entries(folder);

    const SaverRun run = runSaver(helper, target, -1, 3000, user);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    const QByteArray saved = helperBytes(3000);
    QCOMPARE(readAll(file), saved);
    // Read anew after the save. The mode is compared with 07777, so the sticky and set-ID bits
    // count as well as the permissions.
    const struct stat st = statOf(file);
    QCOMPARE(int(st.st_uid), owner);
    QCOMPARE(int(st.st_gid), group);
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(entries(folder), before);
    if (otherName == QLatin1String("hard")) {
        QCOMPARE(readAll(second), saved);
        // Equal content would also be true of two separate files. The shared inode and the link
        // count of 2 show that the names still belong to one.
        QCOMPARE(statOf(second).st_ino, st.st_ino);
        QCOMPARE(int(st.st_nlink), 2);
    } else if (otherName == QLatin1String("symbolic")) {
        // The link must still be a link: a save that replaced the name it was given would put a
        // plain file there and leave the real one old.
        QCOMPARE(typeOf(second), mode_t(S_IFLNK));
        QCOMPARE(QFile::symLinkTarget(second), file);
    }
#endif
}

void TestFiles::saveRefusesSpecialFile_data()
{
    QTest::addColumn<int>("kind"); // Special
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QString>("word"); // what the message calls it
    QTest::newRow("FIFO") << int(Special::Fifo) << false << "канал";
    QTest::newRow("socket") << int(Special::Socket) << false << "сокет";
    QTest::newRow("device") << int(Special::Device) << false << "устройство";
    // Reaching the file through a link must not hide what it is: the word expected is that for the
    // target, not for the link.
    QTest::newRow("symbolic link to a device") << int(Special::Device) << true << "устройство";
    QTest::newRow("symbolic link to a FIFO") << int(Special::Fifo) << true << "канал";
}

void TestFiles::saveRefusesSpecialFile()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs, sockets and device nodes are Unix files");
#else
    QFETCH(int, kind);
    QFETCH(bool, throughLink);
    QFETCH(QString, word);
    const QString special = path(QStringLiteral("special"));
    const QString why = makeSpecial(Special(kind), special);
    // A missing privilege or an unsuitable file system says nothing about the program, so the row
    // is skipped and not failed.
    if (!why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("cannot make the file: ") + why));
    QString target = special;
    if (throughLink) {
        target = path(QStringLiteral("link.chek"));
        QVERIFY(::symlink("special", QFile::encodeName(target).constData()) == 0);
    }
    const mode_t type = typeOf(special);
    // The type alone would not tell one character device from another, so the device number is
    // kept as well.
    const dev_t device = statOf(special, false).st_rdev;
    const QStringList before = entries(m_dir->path());

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    const QString statusBefore = window.status->text();
    window.save(target);

    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("SaveDialog1"), QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
    QVERIFY2(message.contains(word), qPrintable(message));
    QCOMPARE(typeOf(special), type);
    QCOMPARE(statOf(special, false).st_rdev, device);
    if (throughLink) {
        // Both the link and the special file behind it must remain, as the save could have
        // replaced either.
        QCOMPARE(typeOf(target), mode_t(S_IFLNK));
        QCOMPARE(QFile::symLinkTarget(target), special);
    }
    QCOMPARE(entries(m_dir->path()), before);
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ"));
    QCOMPARE(window.status->text(), statusBefore);
#endif
}

void TestFiles::fileDialogs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QFileDialog::AcceptMode>("mode");
    QTest::addColumn<QString>("title");
    QTest::newRow("load") << "N2"
                          << "OpenDialog1" << QFileDialog::AcceptOpen << "Открыть";
    QTest::newRow("save") << "N3"
                          << "SaveDialog1" << QFileDialog::AcceptSave << "Сохранить как";
}

void TestFiles::fileDialogs()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    QFETCH(QFileDialog::AcceptMode, mode);
    QFETCH(QString, title);
    Window window;
    // The empty path cancels, so the test sees the dialog in its first state and nothing is loaded
    // or saved.
    if (action == QLatin1String("N2"))
        window.load({});
    else
        window.save({});

    const FileDialogSeen &seen = window.fileDialog;
    QVERIFY(seen.seen);
    QCOMPARE(seen.objectName, name);
    QCOMPARE(seen.parent, &window.form);
    // Found in the window after it has closed, so the dialog has to outlive its use; a dialog
    // destroyed on closing would give null here.
    QCOMPARE(window.form.findChild<QFileDialog *>(name)->parentWidget(), &window.form);
    QCOMPARE(seen.mode, mode);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.nameFilters, QStringList{QStringLiteral("Образец чека (*.chek)")});
    // Before a file has been chosen, the name field holds the pattern itself. dialogOffersLastName
    // uses this to recognise a dialog that has no name yet.
    QCOMPARE(seen.nameField, QStringLiteral("*.chek"));
    // With no default suffix the dialog adds nothing to a name, which saveWithoutExtension depends
    // on.
    QCOMPARE(seen.defaultSuffix, QString());
    QVERIFY(!seen.confirmsOverwrite);
}

void TestFiles::dialogOffersLastName_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("load") << false;
    QTest::newRow("save") << true;
}

void TestFiles::dialogOffersLastName()
{
    QFETCH(bool, saving);
    const QString chosen = path(QStringLiteral("chosen.chek"));
    QVERIFY(writeAll(chosen, "ИТОГ"));
    Window window;
    const auto run = [&](bool save, const QString &name) {
        if (save)
            window.save(name);
        else
            window.load(name);
    };

    // Chooses the file for real; the cancelled runs that follow serve to look at what the dialog
    // offers next.
    run(saving, chosen);
    QVERIFY(!window.fileDialog.refused);
    run(saving, {});
    QCOMPARE(window.fileDialog.nameField, QStringLiteral("chosen.chek"));
    QCOMPARE(window.fileDialog.folder, m_dir->path());
    QCOMPARE(window.fileDialog.selectedFiles, QStringList{chosen});

    // Cancelling does not forget it; the other dialog has a name of its own.
    run(saving, {});
    QCOMPARE(window.fileDialog.selectedFiles, QStringList{chosen});
    // The pattern in the name field shows that this dialog has not taken over the name chosen in
    // the other.
    run(!saving, {});
    QCOMPARE(window.fileDialog.nameField, QStringLiteral("*.chek"));
}

void TestFiles::cancel_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("load") << false;
    QTest::newRow("save") << true;
}

void TestFiles::cancel()
{
    QFETCH(bool, saving);
    const QString file = path(QStringLiteral("a.chek"));
    Window window;
    // A file chosen before, so that the cancelled dialog offers a real one.
    window.save(file);
    // Both dialogs have now had this file chosen, whichever of them the row cancels.
    window.load(file);
    // The file and the editor are made to differ. A load by mistake would then change the editor,
    // and a save by mistake would change the file, while equal texts would hide both.
    QVERIFY(writeAll(file, "changed on disk"));
    window.edit(QStringLiteral("edited"));
    const QString statusBefore = window.status->text();
    QSignalSpy changes(window.memo, &QPlainTextEdit::textChanged);

    if (saving)
        window.save({});
    else
        window.load({});
    QCOMPARE(window.fileDialog.selectedFiles, QStringList{file});
    QCOMPARE(window.dialogs.names(),
             QStringList{saving ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1")});
    // The signal also catches a text that was replaced by the same text, which the comparison
    // below would miss.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(window.memo->specimenText(), QStringLiteral("edited"));
    QCOMPARE(window.status->text(), statusBefore);
    QCOMPARE(readAll(file), QByteArray("changed on disk"));
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("a.chek")});
}

void TestFiles::failedNameOffered_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("load") << false;
    QTest::newRow("save") << true;
}

// A name in a folder that does not exist is offered again whole, not as a name in the folder
// the dialog shows.
void TestFiles::failedNameOffered()
{
    QFETCH(bool, saving);
    const QString missing = path(QStringLiteral("нет такой папки/a.chek"));
    Window window;
    const auto run = [&](const QString &name) {
        if (saving)
            window.save(name);
        else
            window.load(name);
    };

    // The first attempt fails because the folder is missing, and the failed name is what the
    // dialog must offer next.
    run(missing);
    QCOMPARE(window.dialogs.names().last(), QStringLiteral("FileErrorDialog"));
    run({});
    QCOMPARE(window.fileDialog.nameField, QDir::toNativeSeparators(missing));
    QCOMPARE(window.fileDialog.selectedFiles, QStringList{missing});

    // Taken as offered, it is the same name that fails again.
    run(AsOffered);
    // A refusal by the dialog would also mean that nothing was loaded or saved. This makes sure
    // that the name went through the dialog and failed in the program.
    QVERIFY(!window.fileDialog.refused);
    QCOMPARE(window.dialogs.names().last(), QStringLiteral("FileErrorDialog"));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(missing)), qPrintable(message));
}

// Qt's own dialog, shown where the desktop offers none: its details in Russian, whatever the
// system's language, and wide enough to be read.
void TestFiles::ownDialogInRussian()
{
    // Comes before the window so that its texts are made with the translators in place, and is
    // undone after the window is destroyed.
    const ProgramSetup program;
    QVERIFY(QDir().mkdir(path(QStringLiteral("папка"))));
    // The small sizes cover the Russian plural forms: 1 байт, 2 байта, and 22 like 2. The larger
    // ones are in units of 1024: 1500 / 1024 is 1,46 and 3000000 / 1048576 is 2,86, with a decimal
    // comma.
    const QList<std::pair<qint64, QString>> files = {{0, "0 байт"},      {1, "1 байт"},
                                                     {2, "2 байта"},     {22, "22 байта"},
                                                     {1500, "1,46 КиБ"}, {3000000, "2,86 МиБ"}};
    for (const auto &[size, shown] : files)
        QVERIFY(writeAll(path(QStringLiteral("%1.chek").arg(size)), QByteArray(size, 'x')));
    Window window;
    window.load(path(QStringLiteral("2.chek"))); // the dialog opens in that folder next

    QMap<QString, QStringList> details; // name: size, type, date
    QStringList cut;
    bool allColumnsShown = false;
    // The callback uses the test's locals by reference. It runs while trigger() below is blocked
    // in the dialog, so they are still there. If there is no tree view, details stays empty and
    // the checks after it fail.
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *view = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
        if (!view) {
            modal->close();
            return;
        }
        dialog->setViewMode(QFileDialog::Detail);
        const QAbstractItemModel *model = view->model();
        // Reads the whole table anew on each call, since Qt's file model fills in its rows and
        // their details over time. It is complete with one row per file plus one for the folder,
        // seven in all, and when the largest file's size has arrived.
        const auto read = [&] {
            details.clear();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const auto text = [&](int column) {
                    return model->index(row, column, view->rootIndex()).data().toString();
                };
                details[text(0)] = QStringList{text(1), text(2), text(3)};
            }
            return details.size() == files.size() + 1 &&
                   !details.value(QStringLiteral("3000000.chek")).value(0).isEmpty();
        };
        // Keeps the event loop running between attempts, without which the model could not deliver
        // its rows. After five seconds the dialog is cancelled and the checks below report what is
        // missing.
        if (!QTest::qWaitFor(read, 5000)) {
            dialog->reject();
            return;
        }
        // Each column as wide as its title and its texts need.
        QHeaderView *header = view->header();
        // The name column, 0, is left out; the three others must not be cut. The needed width is
        // the larger of the title's and the widest cell's, and a column that falls short is noted
        // with both numbers for the failure message.
        for (int column = 1; column <= 3; ++column) {
            int needed = header->sectionSizeHint(column);
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                needed = std::max(
                    needed,
                    view->sizeHintForIndex(model->index(row, column, view->rootIndex())).width());
            if (header->sectionSize(column) < needed)
                cut << QStringLiteral("%1 (%2 < %3)")
                           .arg(model->headerData(column, Qt::Horizontal).toString())
                           .arg(header->sectionSize(column))
                           .arg(needed);
        }
        // Columns can each be wide enough and still run out of view together, so their total is
        // compared with the visible width.
        allColumnsShown = header->length() <= view->viewport()->width();
        dialog->reject();
    });
    window.form.findChild<QAction *>(QStringLiteral("N2"))->trigger();

    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QCOMPARE(details.value(QStringLiteral("папка")).value(0), QString());
    // Qt names a folder's type as the system does: "File Folder" on Windows.
#ifdef Q_OS_WIN
    QCOMPARE(details.value(QStringLiteral("папка")).value(1), QStringLiteral("Папка с файлами"));
#else
    QCOMPARE(details.value(QStringLiteral("папка")).value(1), QStringLiteral("Папка"));
#endif
    // The expected date is formatted from the file's real time with an explicit Russian locale, so
    // it depends neither on the clock nor on the system's settings.
    for (const auto &[size, shown] : files) {
        const QString name = QStringLiteral("%1.chek").arg(size);
        QCOMPARE(details.value(name).value(0), shown);
        QCOMPARE(details.value(name).value(2),
                 russian.toString(QFileInfo(path(name)).lastModified(), QLocale::ShortFormat));
    }
    // Qt 5 names a file's type by its suffix, as Explorer does ("Файл chek"); the rest is
    // Russian.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // Looks at the values, not the names. The suffix is removed first, as it may properly stand in
    // the type column, and any other Latin letter then points to an untranslated text.
    for (auto entry = details.cbegin(); entry != details.cend(); ++entry)
        QVERIFY2(!entry.value().join('|').remove(QStringLiteral("chek")).contains(latin),
                 qPrintable(entry.key() + QStringLiteral(": ") + entry.value().join('|')));
    QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("cut: ") + cut.join(", ")));
    QVERIFY(allColumnsShown);
}

void TestFiles::load_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    // All kinds of break in one file: CR LF, CR and LF give one each, LF CR after the 4 gives two,
    // and so does CR CR LF after the 5.
    QTest::newRow("mixed line breaks")
        << QByteArray("1\r\n2\r3\n4\n\r5\r\r\n\xC8\xD2\xCE\xC3") << "1\n2\n3\n4\n\n5\n\nИТОГ";
    QTest::newRow("final break") << QByteArray("a\r\n") << "a\n";
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestFiles::load()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    const QString source = path(QStringLiteral("a.chek"));
    QVERIFY(writeAll(source, file));

    Window window;
    window.load(source);
    QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
    QCOMPARE(window.memo->specimenText(), text);
    QCOMPARE(window.status->text(), LoadedText);
    // Loading must leave the file as it was, even when its line breaks are not those a save would
    // write.
    QCOMPARE(readAll(source), file);
}

void TestFiles::loadSameTextLeavesEditorAlone_data()
{
    QTest::addColumn<bool>("lineFeedsOnly");
    QTest::newRow("the file just saved") << false;
    QTest::newRow("same text with LF breaks") << true;
}

void TestFiles::loadSameTextLeavesEditorAlone()
{
    QFETCH(bool, lineFeedsOnly);
    const QString file = path(QStringLiteral("a.chek"));
    Window window;
    // Typed, so that there is an undo history that reloading must not wipe.
    window.memo->moveCursor(QTextCursor::End);
    // Goes through the keyboard path, as the undo history has to come from typing. The cursor is
    // then moved to the start, a position that can be checked after the load.
    QTest::keyClicks(window.memo, QStringLiteral("7"));
    window.memo->moveCursor(QTextCursor::Start);
    window.save(file);
    // The bytes on disk now differ from what was saved while the text stays the same, so comparing
    // bytes would not be enough to find that nothing changed.
    if (lineFeedsOnly)
        QVERIFY(writeAll(file, readAll(file).replace("\r\n", "\n")));

    const QString before = window.memo->specimenText();
    // The document's revision rises with each edit, even one that restores the same text, so an
    // equal number shows that the document was not touched.
    const int revision = window.memo->document()->revision();
    QVERIFY(window.memo->document()->isUndoAvailable());
    QSignalSpy changes(window.memo, &QPlainTextEdit::textChanged);
    window.load(file);

    QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
    QCOMPARE(changes.count(), 0);
    QCOMPARE(window.memo->specimenText(), before);
    QCOMPARE(window.memo->document()->revision(), revision);
    QVERIFY(window.memo->document()->isUndoAvailable());
    QCOMPARE(window.memo->textCursor().position(), 0);
    QCOMPARE(window.status->text(), LoadedText);
}

void TestFiles::everyByteSurvivesLoadAndSave_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray all = everyTextByte();
    QTest::newRow("all on one line") << all;

    QByteArray lines;
    // Breaks follow bytes 16, 32 and so on. The 254 bytes make fifteen full lines and a last one
    // of 14 without a break, so the end of the file is covered as well.
    for (qsizetype i = 0; i < all.size(); ++i) {
        lines += all[i];
        if (i % 16 == 15)
            lines += "\r\n";
    }
    QTest::newRow("sixteen a line") << lines;

    // What text widgets like to change, alone on lines and at the ends of lines.
    QTest::newRow("at line ends") << bytes("\xA0\r\n\x00\r\n\xAD\r\n\x98\r\n\t\r\n\x0C\r\n\x7F"
                                           "a\xA0\r\n\xA0\xA0\r\n\x00\x00\r\n\r\n");
}

void TestFiles::everyByteSurvivesLoadAndSave()
{
    QFETCH(QByteArray, file);
    const QString source = path(QStringLiteral("source.chek"));
    // Saved under another name, so that the comparison cannot pass merely because the source was
    // left untouched.
    const QString copy = path(QStringLiteral("copy.chek"));
    QVERIFY(writeAll(source, file));

    Window window;
    window.load(source);
    QCOMPARE(window.status->text(), LoadedText);
    window.save(copy);
    QCOMPARE(window.dialogs.names().last(), QStringLiteral("SavedMessage"));
    const QByteArray saved = readAll(copy);
    // Written out in hex, since many of these bytes have no visible form and a failure would
    // otherwise be hard to read.
    QVERIFY2(saved == file, qPrintable(QStringLiteral("\nloaded %1\nsaved  %2")
                                           .arg(QString::fromLatin1(file.toHex(' ')),
                                                QString::fromLatin1(saved.toHex(' ')))));
}

void TestFiles::loadFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("missing file") << "нет такого.chek" << FileMissing;
    QTest::newRow("folder that does not exist") << "нет такой папки/a.chek" << FolderMissing;
    QTest::newRow("file in place of a folder") << "old.chek/a.chek" << FileAsFolder;
}

void TestFiles::loadFails()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    // The last row goes through this file as if it were a folder. In the others it shows that a
    // failed load leaves the folder's content alone.
    QVERIFY(writeAll(path(QStringLiteral("old.chek")), "old"));

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    const QString statusBefore = window.status->text();
    // Counts changes from here on, after the edit. An editor that was cleared and then filled
    // again would have the right text but not a count of 0.
    QSignalSpy changes(window.memo, &QPlainTextEdit::textChanged);
    const QString source = path(name);
    window.load(source);

    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("OpenDialog1"), QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(source)), qPrintable(message));
    QVERIFY2(message.contains(systemReason(error)), qPrintable(message));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ"));
    QCOMPARE(window.status->text(), statusBefore);
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("old.chek")});
}

void TestFiles::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("at the limit") << specimen::MaxFileSize;
    // Together with the row before, this fixes the limit exactly: the size itself is accepted and
    // the first one above it is not.
    QTest::newRow("one byte over") << specimen::MaxFileSize + 1;
}

void TestFiles::sizeLimit()
{
    QFETCH(qint64, size);
    // Lines of 18 bytes are added past the size and then cut. At 1048576 bytes, 58254 whole lines
    // are followed by "ABCD", so the cut does not fall between a CR and its LF.
    QByteArray file;
    while (file.size() < size)
        file += "ABCDEFGHIJKLMNOP\r\n";
    file.truncate(size);
    const QString source = path(QStringLiteral("big.chek"));
    QVERIFY(writeAll(source, file));

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    const QString statusBefore = window.status->text();
    window.load(source);

    if (size <= specimen::MaxFileSize) {
        QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
        QCOMPARE(window.memo->specimenText(),
                 QString::fromLatin1(QByteArray(file).replace("\r\n", "\n")));
        QCOMPARE(window.status->text(), LoadedText);
        return;
    }
    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("OpenDialog1"), QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(source)), qPrintable(message));
    // The limit may be given in KiB, in MiB or in bytes; the message has to name it in one of
    // these ways.
    QVERIFY2(message.contains(QLatin1String("1024")) || message.contains(QLatin1String("1 М")) ||
                 message.contains(QLatin1String("1048576")),
             qPrintable(message));
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ"));
    QCOMPARE(window.status->text(), statusBefore);
}

// What a power cut leaves, 1 MiB of NUL bytes, loads at once, and with the wait cursor
// while the editor takes it; a receipt loads without the cursor flickering.
void TestFiles::largeFileLoadsUnderWaitCursor_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("waits");
    // As large as a file may be, with no line break in it, so the editor gets one line of about a
    // million characters.
    QTest::newRow("1 MiB of NUL bytes") << QByteArray(specimen::MaxFileSize, '\0') << true;
    QTest::newRow("a receipt") << QByteArray("\xC8\xD2\xCE\xC3 =1.11\r\n") << false;
}

void TestFiles::largeFileLoadsUnderWaitCursor()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, waits);
    const QString source = path(QStringLiteral("a.chek"));
    QVERIFY(writeAll(source, file));

    Window window;
    // Looked at from inside textChanged, since the cursor is set back by the time load() returns.
    QList<int> shapes; // the override cursor whenever the text changed; -1 for none
    QObject::connect(window.memo, &QPlainTextEdit::textChanged, [&shapes] {
        const QCursor *cursor = QApplication::overrideCursor();
        shapes << (cursor ? int(cursor->shape()) : -1);
    });
    window.load(source);
    QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
    QCOMPARE(window.status->text(), LoadedText);
    // QVERIFY and not QCOMPARE, so that a failure does not try to print a million characters.
    QVERIFY(window.memo->specimenText() == specimen::fromFileBytes(file));
    // A list of exactly one entry also requires that the text changed once, not in steps or by
    // clearing first.
    QCOMPARE(shapes, QList<int>{waits ? int(Qt::WaitCursor) : -1});
    // The override cursor is a stack in Qt, so a missing restore would leave the whole application
    // with the wait cursor.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestFiles::loadRefusesSpecialFile_data()
{
    // A folder cannot be chosen in the dialog; directoryIsNoSpecimenFile has it.
    QTest::addColumn<QString>("make"); // "fifo", "socket", "device" or "null link"
    QTest::addColumn<QString>("word"); // what the message calls it
    QTest::newRow("FIFO") << "fifo"
                          << "канал";
    QTest::newRow("socket") << "socket"
                            << "сокет";
    QTest::newRow("device") << "device"
                            << "устройство";
    QTest::newRow("symbolic link to /dev/null") << "null link"
                                                << "устройство";
}

void TestFiles::loadRefusesSpecialFile()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs, sockets and device nodes are Unix files");
#else
    QFETCH(QString, make);
    QFETCH(QString, word);
    const QString source = path(QStringLiteral("special.chek"));
    QString why;
    // A link to the existing device needs no privilege, so this row can run where the device row
    // is skipped.
    if (make == QLatin1String("null link"))
        why = ::symlink("/dev/null", QFile::encodeName(source).constData()) == 0
                  ? QString()
                  : systemReason(errno);
    else
        why = makeSpecial(make == QLatin1String("fifo") ? Special::Fifo
                          : make == QLatin1String("socket") ? Special::Socket
                                                            : Special::Device,
                          source);
    if (!why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("cannot make the file: ") + why));
    const mode_t type = typeOf(source);

    Window window;
    window.edit(QStringLiteral("ИТОГ"));
    const QString statusBefore = window.status->text();
    QSignalSpy changes(window.memo, &QPlainTextEdit::textChanged);
    {
        // Ends with this block, right after the load: its destructor stops and joins the thread
        // before the checks, which would return early on a failure. Only a FIFO can block a reader
        // in this way, so the other rows do without.
        std::optional<FifoUnblocker> unblocker;
        if (make == QLatin1String("fifo"))
            unblocker.emplace(source);
        window.load(source);
    }

    QCOMPARE(window.dialogs.names(),
             (QStringList{QStringLiteral("OpenDialog1"), QStringLiteral("FileErrorDialog")}));
    const QString message = window.dialogs.last().text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(source)), qPrintable(message));
    QVERIFY2(message.contains(word), qPrintable(message));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ"));
    QCOMPARE(window.status->text(), statusBefore);
    // The file must still be what it was; the load may not have replaced or removed it.
    QCOMPARE(typeOf(source), type);
#endif
}

void TestFiles::loadThroughSymbolicLink()
{
#ifndef Q_OS_UNIX
    QSKIP("QFile::link makes a shortcut on Windows, not a link the system follows");
#else
    const QString file = path(QStringLiteral("receipt.chek"));
    const QString link = path(QStringLiteral("link.chek"));
    QVERIFY(writeAll(file, "\xC8\xD2\xCE\xC3\r\n"));
    // The counterpart to the refused links: a link that leads to a regular file has to load like
    // the file itself.
    QVERIFY(QFile::link(file, link));

    Window window;
    window.load(link);
    QCOMPARE(window.dialogs.names(), QStringList{QStringLiteral("OpenDialog1")});
    QCOMPARE(window.memo->specimenText(), QStringLiteral("ИТОГ\n"));
    QCOMPARE(window.status->text(), LoadedText);
#endif
}

// A class with Q_OBJECT that is defined in a source file needs its generated code included in that
// same file, after the class, which is what the line below does.
ZELTIS_GUI_TEST_MAIN(TestFiles)
#include "test_files.moc"
