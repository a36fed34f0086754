#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

// Settings of a Linux machine that the file tests make for themselves, as root: a small disk of
// their own, and a save by another user.

// A small tmpfs on a folder for one test, unmounted however the test ends.
class Tmpfs
{
public:
    Tmpfs(const QString &folder, int kib);
    ~Tmpfs();
    Tmpfs(const Tmpfs &) = delete;
    Tmpfs &operator=(const Tmpfs &) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_error;
};

struct SaverRun
{
    int exitCode = -1;
    QString output; // the reason of a failure
    QString errors;
};

// Whether a save can run as another user here (setpriv, of util-linux).
bool canSaveAsAnotherUser();

// Saves size bytes to path through the limited-save helper, with the file size limit lowered
// to limit (unless negative), and as user when given: not root, so that permissions count.
SaverRun runSaver(const QString &helper, const QString &path, qint64 limit, qsizetype size,
                  std::optional<uid_t> user);
