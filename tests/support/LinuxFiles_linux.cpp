#include "LinuxFiles.h"

#include "System.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>

#include <sys/mount.h>

Tmpfs::Tmpfs(const QString &folder, int kib) : m_folder(QFile::encodeName(folder))
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
    if (::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0)
        m_mounted = true;
    else
        m_error = systemReason(errno);
}

Tmpfs::~Tmpfs()
{
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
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
        arguments = QStringList{QStringLiteral("--reuid=%1").arg(*user),
                                QStringLiteral("--regid=%1").arg(*user),
                                QStringLiteral("--clear-groups"), program} +
                    arguments;
        program = setpriv();
    }
    QProcess saver;
    saver.start(program, arguments);
    SaverRun run;
    if (!saver.waitForFinished(60000) || saver.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = saver.exitCode();
    run.output = QString::fromLocal8Bit(saver.readAllStandardOutput()).trimmed();
    run.errors = QString::fromLocal8Bit(saver.readAllStandardError());
    return run;
}
