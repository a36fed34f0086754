/*
 * Writes the old bytes to a file and takes away its write permission until the destructor gives it
 * back.
 */
#include "Unsavable.h"

#include "WholeFiles.h"

#include <QFile>
#include <QFileInfo>

struct UnsavableFile::Private
{
    QString path;
    QString missing;
};

UnsavableFile::UnsavableFile(const QString &folder, const QByteArray &oldBytes)
    : d(std::make_unique<Private>())
{
    d->path = folder + QStringLiteral("/old.txt");
    // The file must exist before its permissions can change; isWritable() then checks that the
    // change took hold.
    if (!writeAll(d->path, oldBytes) ||
        !QFile::setPermissions(d->path, QFile::ReadOwner | QFile::ReadUser | QFile::ReadOther) ||
        QFileInfo(d->path).isWritable())
        d->missing = QStringLiteral("cannot mark the file read-only");
}

UnsavableFile::~UnsavableFile()
{
    // Windows refuses to delete a file while it is read-only.
    QFile::setPermissions(d->path, QFile::ReadOwner | QFile::WriteOwner);
}

QString UnsavableFile::path() const
{
    return d->path;
}

QString UnsavableFile::missing() const
{
    return d->missing;
}

QString UnsavableFile::reason() const
{
    return QString(); // the system's words, in the system's language
}
