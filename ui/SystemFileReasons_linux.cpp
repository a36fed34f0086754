#include "FileReasons.h"

#include <QHash>

#include <cerrno>

// The error codes of files that Linux has beyond POSIX's.
QString systemFileReasonInRussian(int systemError)
{
    static const QHash<int, QString> known{
        {EHOSTDOWN, QStringLiteral("Компьютер, на котором лежит файл, выключен")},
        // what ext4, XFS and others say of a damaged file system
        {EUCLEAN, QStringLiteral("Файловая система повреждена: её нужно проверить")},
        {EREMOTEIO, QStringLiteral("Ошибка ввода/вывода на удалённом компьютере")},
        {ENOMEDIUM, QStringLiteral("Носитель не найден")},
        // an encrypted folder (fscrypt) whose key is not loaded
        {ENOKEY, QStringLiteral("Папка зашифрована, а ключа к ней нет")},
    };
    const auto found = known.constFind(systemError);
    return found != known.cend() ? *found : QString();
}
