/*
 * Mounts small file systems for the file tests and runs helper programs to their end. The Mount
 * base creates the folder, a derived constructor mounts on it, and the destructor unmounts only
 * what was mounted. Failures are not thrown: they stay in error(), or come back as a SaverRun with
 * exit code -1 or an empty optional, so the caller has to look.
 */
#include "LinuxFiles.h"

#include "System.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>

#include <sys/mount.h>

Mount::Mount(const QString &folder) : m_folder(QFile::encodeName(folder))
{
    QDir().mkpath(folder);
}

Mount::~Mount()
{
    // MNT_DETACH takes the mount out of the tree even while a file on it is still open, where a
    // plain unmount would fail as busy.
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

void Mount::mount(const char *source, const char *type, const QByteArray &options)
{
    if (::mount(source, m_folder.constData(), type, 0, options.constData()) == 0)
        m_mounted = true;
    else
        m_error = systemReason(errno);
}

QString Mount::makeReadOnly()
{
    // A remount ignores source and type, hence the null pointers. The kernel refuses it while a
    // file there is open for writing.
    if (::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return systemReason(errno);
    return {};
}

Tmpfs::Tmpfs(const QString &folder, int kib) : Mount(folder)
{
    // For kib 64 the options read "size=64k,mode=0755": others may enter the top folder, but only
    // its owner may create files in it.
    mount("tmpfs", "tmpfs", "size=" + QByteArray::number(kib) + "k,mode=0755");
}

Ext4Image::Ext4Image(const QString &image, const QString &folder, int kib) : Mount(folder)
{
    QFile file(image);
    // mkfs.ext4 takes the size of the file system from the file, so the file is stretched first:
    // 4096 KiB gives 4194304 bytes. The cast comes before the multiplication, which would overflow
    // an int from 2097152 KiB on.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(kib) * 1024)) {
        m_error = file.errorString();
        return;
    }
    file.close();
    if (!runTool(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image},
                 &m_error))
        return;
    // mount(8) finds a free loop device and has the kernel free it on unmounting.
    if (!runTool(QStringLiteral("mount"),
                 {QStringLiteral("-o"), QStringLiteral("loop"), image, QFile::decodeName(m_folder)},
                 &m_error))
        return;
    // Set by hand, since the mount program did the work and not Mount::mount; without it the
    // destructor would leave the disk mounted.
    m_mounted = true;
}

namespace {

QString setpriv()
{
    return QStandardPaths::findExecutable(QStringLiteral("setpriv"));
}

} // namespace

bool canSaveAsAnotherUser()
{
    return !setpriv().isEmpty();
}

SaverRun runSaver(const QString &helper, const QString &path, qint64 limit, qsizetype size,
                  std::optional<uid_t> user)
{
    QString program = helper;
    QStringList arguments{path, limit < 0 ? QStringLiteral("-") : QString::number(limit),
                          QString::number(size)};
    if (user) {
        // setpriv switches the ids and then runs the helper with its own arguments. Clearing the
        // groups matters, as root's supplementary groups would otherwise still grant access.
        arguments = QStringList{QStringLiteral("--reuid=%1").arg(*user),
                                QStringLiteral("--regid=%1").arg(*user),
                                QStringLiteral("--clear-groups"), program} +
                    arguments;
        program = setpriv();
    }
    QProcess saver;
    saver.start(program, arguments);
    SaverRun run;
    // Also reached when the program could not start. The untouched exitCode of -1 tells this from
    // a helper that ran and reported a failure.
    if (!saver.waitForFinished(60000) || saver.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = saver.exitCode();
    // The errno on the first line, the system's words on the second.
    const QString output = QString::fromLocal8Bit(saver.readAllStandardOutput()).trimmed();
    run.error = output.section(QLatin1Char('\n'), 0, 0).toInt();
    run.output = output.section(QLatin1Char('\n'), 1);
    run.errors = QString::fromLocal8Bit(saver.readAllStandardError());
    return run;
}

std::optional<QString> runTool(const QString &program, const QStringList &arguments, QString *why)
{
    const QString found = QStandardPaths::findExecutable(program);
    // The sbin folders are tried second, because tools such as mkfs.ext4 live there and PATH may
    // not include them.
    const QString path = found.isEmpty()
                             ? QStandardPaths::findExecutable(
                                   program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                             : found;
    // Puts the program's name before the reason, as in "mkfs.ext4: not installed". On success *why
    // is left as it was.
    const auto failed = [&](const QString &reason) -> std::optional<QString> {
        if (why)
            *why = program + QStringLiteral(": ") + reason;
        return std::nullopt;
    };
    if (path.isEmpty())
        return failed(QStringLiteral("not installed"));
    QProcess tool;
    tool.start(path, arguments);
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return failed(QStringLiteral("did not finish"));
    if (tool.exitCode() != 0)
        return failed(QString::fromLocal8Bit(tool.readAllStandardError()).trimmed());
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}
