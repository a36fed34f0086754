/*
 * Writes the old bytes to a file on a small tmpfs mounted under the folder, then fills that disk
 * so a save finds no room. A step that fails leaves its cause in missing().
 */
#include "Unsavable.h"

#include "LinuxFiles.h"
#include "PosixFiles.h"
#include "System.h"
#include "WholeFiles.h"

struct UnsavableFile::Private
{
    std::unique_ptr<Tmpfs> disk;
    QString path;
    QString missing;
};

UnsavableFile::UnsavableFile(const QString &folder, const QByteArray &oldBytes)
    : d(std::make_unique<Private>())
{
    if (!isRoot()) {
        d->missing = QStringLiteral("needs root to mount a tmpfs");
        return;
    }
    const QString disk = folder + QStringLiteral("/disk");
    d->disk = std::make_unique<Tmpfs>(disk, 64);
    if (!d->disk->mounted()) {
        d->missing = QStringLiteral("cannot mount a tmpfs: ") + d->disk->error();
        return;
    }
    d->path = disk + QStringLiteral("/old.txt");
    // The old file goes in first: on a full disk its own bytes would not fit.
    if (!writeAll(d->path, oldBytes) || !fillUp(disk))
        d->missing = QStringLiteral("cannot fill the tmpfs");
}

// Defined here, where Private is complete, as unique_ptr needs to delete it.
UnsavableFile::~UnsavableFile() = default;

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
    return QStringLiteral("На устройстве не осталось свободного места"); // whatever the locale
}
