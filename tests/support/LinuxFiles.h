#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

// Settings of a Linux machine that the file tests make for themselves, as root: a small disk of
// their own, and a save by another user.

// A file system of one test's own on a folder, unmounted however the test ends.
class Mount
{
public:
    ~Mount();
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    // Mounted again read-only; empty on success, otherwise why not.
    QString makeReadOnly();

protected:
    explicit Mount(const QString &folder);
    void mount(const char *source, const char *type, const QByteArray &options);

    QByteArray m_folder;
    bool m_mounted = false;
    QString m_error;
};

// A small tmpfs.
class Tmpfs : public Mount
{
public:
    Tmpfs(const QString &folder, int kib);
};

// An ext4 file system of kib KiB in the file image, through a loop device (which the kernel
// frees again when it is unmounted).
class Ext4Image : public Mount
{
public:
    Ext4Image(const QString &image, const QString &folder, int kib);
};

struct SaverRun
{
    int exitCode = -1;
    int error = 0;  // the errno of a failure, as the file layer gave it
    QString output; // the system's words for it
    QString errors;
};

// Whether a save can run as another user here (setpriv, of util-linux).
bool canSaveAsAnotherUser();

// Saves size bytes to path through the limited-save helper, with the file size limit lowered
// to limit (unless negative), and as user when given: not root, so that permissions count.
SaverRun runSaver(const QString &helper, const QString &path, qint64 limit, qsizetype size,
                  std::optional<uid_t> user);

// A program of the system run to its end (setfacl, getfattr, ...): its output, or nullopt
// where it is missing or failed, with why in *why.
std::optional<QString> runTool(const QString &program, const QStringList &arguments,
                               QString *why = nullptr);
