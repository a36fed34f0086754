#include "FailureTexts.h"

#include <QDir>
#include <QHash>
#include <QStringList>

namespace {

// The cause of a failed open, as the serial layer found it.
QString openFailureCause(const OpenFailure &failure)
{
    switch (failure.kind) {
    case OpenFailure::NoName:
        return QStringLiteral("Имя порта не задано.");
    case OpenFailure::NoSuchDevice:
        return QStringLiteral("Такого порта нет.");
    case OpenFailure::Busy:
        return (failure.holderPid > 0 ? QStringLiteral("Порт занят другой программой (процесс %1).")
                                            .arg(failure.holderPid)
                                      : QStringLiteral("Порт занят другой программой.")) +
               QStringLiteral(" Закройте её и нажмите «Печать» снова.");
    case OpenFailure::AccessDenied:
        return QStringLiteral("Нет прав на открытие порта.");
    case OpenFailure::NotSerial:
        return QStringLiteral("Это не последовательный порт.");
    case OpenFailure::Refused:
        return QStringLiteral("Это терминал или консоль системы, а не линия к ККМ: чек туда не "
                              "отправляется.");
    case OpenFailure::None:
    case OpenFailure::Other:
        break;
    }
    return QStringLiteral("Порт не открылся.");
}

// What to check, in the names and rights of this system.
QString systemPortAdvice(OpenFailure::Kind kind)
{
    switch (kind) {
    case OpenFailure::NoSuchDevice:
    case OpenFailure::NotSerial:
    case OpenFailure::Refused:
#ifdef Q_OS_LINUX
        return QStringLiteral("Проверьте имя порта: COM1 - это /dev/ttyS0, адаптер USB - например "
                              "/dev/ttyUSB0.");
#elif defined(Q_OS_WIN)
        return QStringLiteral("Проверьте имя порта: COM1, COM2 и так далее. Номер порта "
                              "адаптера USB виден в Диспетчере устройств, в разделе «Порты (COM "
                              "и LPT)».");
#else
        return QStringLiteral("Проверьте имя порта: COM1, COM2 и так далее.");
#endif
    case OpenFailure::AccessDenied:
#ifdef Q_OS_LINUX
        return QStringLiteral("Добавьте пользователя в группу dialout (sudo usermod -aG dialout "
                              "$USER) и войдите в систему заново.");
#else
        return QString();
#endif
    default:
        return QString();
    }
}

// "СОМ1" copied from the program's own messages looks just like COM1, but names no port.
QString cyrillicNameHint(const QString &portName)
{
    static const QString cyrillic = QStringLiteral("АВСЕНКМОРТХаесорху");
    static const QString latin = QStringLiteral("ABCEHKMOPTXaecopxy");
    bool any = false;
    bool lookalikes = true;
    QString typed;
    for (const QChar c : portName) {
        if (c.script() != QChar::Script_Cyrillic) {
            typed += c;
            continue;
        }
        any = true;
        const qsizetype i = cyrillic.indexOf(c);
        lookalikes = lookalikes && i >= 0;
        typed += i >= 0 ? latin.at(i) : c;
    }
    if (!any)
        return QString();
    return lookalikes ? QStringLiteral("В имени порта есть русские буквы. Наберите его латинскими "
                                       "буквами: %1.")
                            .arg(typed)
                      : QStringLiteral("В имени порта есть русские буквы. Наберите его латинскими "
                                       "буквами.");
}

// The system's words, in Russian where we know them: without a Russian locale the C library
// and Qt Serial Port speak English.
QString russianSystemReason(const QString &reason)
{
    static const QHash<QString, QString> known{
        {QStringLiteral("No such file or directory"),
         QStringLiteral("Нет такого файла или каталога")},
        {QStringLiteral("Permission denied"), QStringLiteral("Отказано в доступе")},
        {QStringLiteral("Operation not permitted"), QStringLiteral("Операция не позволена")},
        {QStringLiteral("Device or resource busy"), QStringLiteral("Устройство или ресурс занято")},
        {QStringLiteral("File name too long"), QStringLiteral("Слишком длинное имя файла")},
        {QStringLiteral("Not a directory"), QStringLiteral("Это не каталог")},
        {QStringLiteral("Is a directory"), QStringLiteral("Это каталог")},
        {QStringLiteral("Too many levels of symbolic links"),
         QStringLiteral("Слишком много уровней символьных ссылок")},
        {QStringLiteral("Inappropriate ioctl for device"),
         QStringLiteral("Неприменимый к данному устройству ioctl")},
        {QStringLiteral("Input/output error"), QStringLiteral("Ошибка ввода/вывода")},
        {QStringLiteral("No such device"), QStringLiteral("Нет такого устройства")},
        {QStringLiteral("No such device or address"),
         QStringLiteral("Нет такого устройства или адреса")},
        {QStringLiteral("Read-only file system"),
         QStringLiteral("Файловая система доступна только для чтения")},
        {QStringLiteral("Too many open files"), QStringLiteral("Слишком много открытых файлов")},
        {QStringLiteral("Permission error while creating lock file"),
         QStringLiteral("Ошибка доступа при создании файла блокировки")},
        {QStringLiteral("Permission error while locking the device"),
         QStringLiteral("Ошибка доступа в процессе блокировки устройства")},
    };
    const QString said = reason.trimmed();
    return known.value(said, said);
}

// Says what a name refers to when it is not a file.
QString notAFileText(specimen::FileKind kind)
{
    switch (kind) {
    case specimen::FileKind::Directory:
        return QStringLiteral("это папка, а не файл");
    case specimen::FileKind::Fifo:
        return QStringLiteral("это именованный канал (FIFO), а не файл");
    case specimen::FileKind::Socket:
        return QStringLiteral("это сокет, а не файл");
    case specimen::FileKind::Device:
        return QStringLiteral("это устройство, а не файл");
    case specimen::FileKind::Regular:
    case specimen::FileKind::Other:
        break;
    }
    return QStringLiteral("это не обычный файл");
}

} // namespace

QString openFailureHint(const OpenFailure &failure, const QString &portName)
{
    QStringList hint{openFailureCause(failure)};
    hint << cyrillicNameHint(portName) << systemPortAdvice(failure.kind);
    QString said = russianSystemReason(failure.reason);
    if (!said.isEmpty()) {
        if (!said.endsWith(QLatin1Char('.')))
            said += QLatin1Char('.');
        hint << QStringLiteral("Система сообщает: %1").arg(said);
    }
    hint.removeAll(QString());
    return hint.join(QLatin1Char('\n'));
}

QString loadFailureText(const QString &path, const specimen::ReadResult &file)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (file.kind != specimen::FileKind::Regular)
        return QStringLiteral("Файл %1 не загружен: %2.").arg(shown, notAFileText(file.kind));
    if (file.tooLarge)
        return QStringLiteral("Файл %1 не загружен: он больше %2 КиБ, а образец чека не может "
                              "быть больше.")
            .arg(shown)
            .arg(specimen::MaxFileSize / 1024);
    return QStringLiteral("Не удалось прочитать файл %1:\n%2").arg(shown, file.error);
}

QString saveFailureText(const QString &path, const specimen::WriteResult &saved)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (saved.kind != specimen::FileKind::Regular)
        return QStringLiteral("Файл %1 не сохранен: %2. Он оставлен как был.")
            .arg(shown, notAFileText(saved.kind));
    QString text = QStringLiteral("Не удалось сохранить файл %1:\n%2").arg(shown, saved.error);
    if (saved.oldContentLost)
        text += QStringLiteral("\nПрежнее содержимое файла восстановить не удалось.");
    return text;
}
