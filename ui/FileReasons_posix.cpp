/*
 * Translates an errno value from a file operation into a Russian phrase, trying a table of common
 * codes first and the system's own function second. An empty result from both means there are no
 * words for the code, and the caller then shows the file layer's own text. Phrases taken from the
 * window texts are shared with the port messages, so the same failure reads alike in both.
 */
#include "FailureTexts.h"
#include "FileReasons.h"

#include "WindowTexts.h"

#include <QHash>

#include <cerrno>

// Every errno that reading or writing a file can end in here, local disks and network ones: the
// codes that every POSIX system has; the rest are the system's own.
QString fileReasonInRussian(int systemError)
{
    using namespace window::text;
    // Keys are numbers, not names, and some systems give two names one value: on Linux EWOULDBLOCK
    // equals EAGAIN and ENOTSUP equals EOPNOTSUPP. Listing both would raise no error; the later
    // entry would silently replace the earlier one. The table is built once, on the first call.
    static const QHash<int, QString> known{
        {EPERM, notPermitted()},
        {ENOENT, noSuchFile()},
        {EIO, inputOutputError()},
        {ENXIO, noSuchDeviceOrAddress()},
        {EAGAIN, QStringLiteral("Ресурс временно недоступен")},
        {ENOMEM, QStringLiteral("Не хватает памяти")},
        {EACCES, accessDenied()},
        {EBUSY, deviceBusy()},
        {EEXIST, QStringLiteral("Файл уже существует")},
        {EXDEV, QStringLiteral("Файл и его папка на разных устройствах")},
        {ENODEV, noSuchDevice()},
        {ENOTDIR, notAFolder()},
        {EISDIR, aFolder()},
        {EINVAL, QStringLiteral("Недопустимый аргумент")},
        {ENFILE, QStringLiteral("Слишком много открытых файлов в системе")},
        {EMFILE, tooManyOpenFiles()},
        {ETXTBSY, QStringLiteral("Это файл запущенной программы")},
        {EFBIG, QStringLiteral("Файл слишком велик")},
        {ENOSPC, QStringLiteral("На устройстве не осталось свободного места")},
        {EROFS, readOnlyFileSystem()},
        {EMLINK, QStringLiteral("Слишком много ссылок")},
        {ENAMETOOLONG, nameTooLong()},
        {ENOLCK, QStringLiteral("Нет доступных блокировок")},
        {ENOSYS, QStringLiteral("Функция не реализована")},
        {ELOOP, symbolicLinkLoop()},
        {EOVERFLOW, QStringLiteral("Значение слишком велико для такого типа данных")},
        // what ext4, XFS and others say of a bad checksum
        {EBADMSG, QStringLiteral("Данные на диске повреждены: не сходится контрольная сумма")},
        {EOPNOTSUPP, QStringLiteral("Операция не поддерживается")},
        // a FUSE file system whose program has ended
        {ENOTCONN, QStringLiteral("Нет связи с файловой системой: она отключена")},
        {ENETDOWN, QStringLiteral("Сеть не работает")},
        {ENETUNREACH, QStringLiteral("Сеть недоступна")},
        {ECONNRESET, QStringLiteral("Соединение разорвано другой стороной")},
        {ETIMEDOUT, QStringLiteral("Время ожидания соединения истекло")},
        {ECONNREFUSED, QStringLiteral("В соединении отказано")},
        {EHOSTUNREACH, QStringLiteral("Нет маршрута до компьютера, на котором лежит файл")},
        {ESTALE, QStringLiteral("Файл на сетевом диске изменён или удалён с другого компьютера")},
        {EDQUOT, QStringLiteral("Превышена дисковая квота")},
    };
    // Searching with an iterator keeps the system's function from being called for a code that is
    // found here: ENOSPC is answered from the table, while a code not listed, 0 among them, is
    // passed on.
    const auto found = known.constFind(systemError);
    return found != known.cend() ? *found : systemFileReasonInRussian(systemError);
}
