#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// An old file that a save cannot replace on this system: on a full disk on Linux (as root, on
// a tmpfs of its own), marked read-only on Windows. Undone when it goes.
class UnsavableFile
{
public:
    UnsavableFile(const QString &folder, const QByteArray &oldBytes);
    ~UnsavableFile();
    UnsavableFile(const UnsavableFile &) = delete;
    UnsavableFile &operator=(const UnsavableFile &) = delete;

    QString path() const;
    // Why it could not be made here, for the test to skip; empty when it was.
    QString missing() const;
    // What the error message must say of it, besides the file's name.
    QString reason() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
