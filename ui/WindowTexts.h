#pragma once

#include <QHash>
#include <QString>

// The texts that the window shows, each exactly as the operator sees it. The print command's
// own are in printing/Messages.h.
namespace window::text {

// The window and its parts.
inline QString caption()
{
    return QStringLiteral("ЗЕЛТИС - ПЕЧАТЬ");
}
inline QString lineAdvice()
{
    return QStringLiteral("В строке не более 18 символов");
}
inline QString printButton()
{
    return QStringLiteral("Печать");
}
inline QString exitButton()
{
    return QStringLiteral("Выход");
}
inline QString specimenMenu()
{
    return QStringLiteral("Образец чека");
}
inline QString loadItem()
{
    return QStringLiteral("Загрузить");
}
inline QString saveItem()
{
    return QStringLiteral("Сохранить");
}

// What the editor holds at start. Line 8 is 20 characters long and has «[\» in it: so it was
// designed; the print cuts it to 18.
inline QString initialSpecimen()
{
    return QStringLiteral("  ООО \"ОБРАЗЕЦ\"\n"
                          "  МАГ.ПРОДУКТЫ\n"
                          "  1          =1.11\n"
                          "ИТОГ         =1.11\n"
                          "#0004     КАССИР 1\n"
                          "07-10-08     12:00\n"
                          "ИНН   123456789000\n"
                          "ККМ С [\\  00123456  \n"
                          "     СПАСИБО\n"
                          "\n"
                          "\n");
}

// The status bar, the file dialogs and the message boxes.
inline QString editing()
{
    return QStringLiteral("Чек редактируется...");
}
inline QString loaded()
{
    return QStringLiteral("Загружен новый чек.");
}
// Two spaces after «Файл»: the operators have always seen it so; not a slip to mend.
inline QString saved()
{
    return QStringLiteral("Файл  сохранен.");
}
inline QString messageCaption()
{
    return QStringLiteral("Сообщение");
}
inline QString errorCaption()
{
    return QStringLiteral("Ошибка");
}
inline QString fileFilter()
{
    return QStringLiteral("Образец чека (*.chek)");
}
inline QString openDialogCaption()
{
    return QStringLiteral("Открыть");
}
inline QString saveDialogCaption()
{
    return QStringLiteral("Сохранить как");
}

// Why a port did not open: the status bar's tooltip after «Ошибка подключения СОМ порта.».
inline QString noPortName()
{
    return QStringLiteral("Имя порта не задано.");
}
inline QString noSuchPort()
{
    return QStringLiteral("Такого порта нет.");
}
inline QString portBusy()
{
    return QStringLiteral("Порт занят другой программой.");
}
inline QString portBusyBy(qint64 processId)
{
    return QStringLiteral("Порт занят другой программой (процесс %1).").arg(processId);
}
inline QString closeHolderAndRetry()
{
    return QStringLiteral("Закройте её и нажмите «Печать» снова.");
}
inline QString noPermission()
{
    return QStringLiteral("Нет прав на открытие порта.");
}
inline QString notSerial()
{
    return QStringLiteral("Это не последовательный порт.");
}
inline QString systemTerminal()
{
    return QStringLiteral("Это терминал или консоль системы, а не линия к ККМ: чек туда не "
                          "отправляется.");
}
inline QString portDidNotOpen()
{
    return QStringLiteral("Порт не открылся.");
}
inline QString cyrillicInName()
{
    return QStringLiteral("В имени порта есть русские буквы. Наберите его латинскими буквами.");
}
inline QString cyrillicInName(const QString &inLatin)
{
    return QStringLiteral("В имени порта есть русские буквы. Наберите его латинскими буквами: %1.")
        .arg(inLatin);
}
inline QString systemSays(const QString &reason)
{
    return QStringLiteral("Система сообщает: %1").arg(reason);
}

// What to check, in the port names and rights of each system.
inline QString portNameAdviceLinux()
{
    return QStringLiteral("Проверьте имя порта: COM1 - это /dev/ttyS0, адаптер USB - например "
                          "/dev/ttyUSB0.");
}
inline QString dialoutAdviceLinux()
{
    return QStringLiteral("Добавьте пользователя в группу dialout (sudo usermod -aG dialout "
                          "$USER) и войдите в систему заново.");
}
inline QString portNameAdviceWindows()
{
    return QStringLiteral("Проверьте имя порта: COM1, COM2 и так далее. Номер порта адаптера USB "
                          "виден в Диспетчере устройств, в разделе «Порты (COM и LPT)».");
}

// The system's words in Russian, where they are known: without a Russian locale the C library
// and Qt Serial Port speak English. Anything else as it was said.
inline QString systemReasonInRussian(const QString &said)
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
    return known.value(said, said);
}

// A specimen file that was not loaded or saved. path is shown in the system's spelling.
inline QString isFolder()
{
    return QStringLiteral("это папка, а не файл");
}
inline QString isFifo()
{
    return QStringLiteral("это именованный канал (FIFO), а не файл");
}
inline QString isSocket()
{
    return QStringLiteral("это сокет, а не файл");
}
inline QString isDevice()
{
    return QStringLiteral("это устройство, а не файл");
}
inline QString isNoRegularFile()
{
    return QStringLiteral("это не обычный файл");
}
inline QString notLoaded(const QString &path, const QString &whatItIs)
{
    return QStringLiteral("Файл %1 не загружен: %2.").arg(path, whatItIs);
}
inline QString tooLargeToLoad(const QString &path, qint64 limitKiB)
{
    return QStringLiteral("Файл %1 не загружен: он больше %2 КиБ, а образец чека не может "
                          "быть больше.")
        .arg(path)
        .arg(limitKiB);
}
inline QString readFailed(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удалось прочитать файл %1:\n%2").arg(path, reason);
}
inline QString notSaved(const QString &path, const QString &whatItIs)
{
    return QStringLiteral("Файл %1 не сохранен: %2. Он оставлен как был.").arg(path, whatItIs);
}
inline QString saveFailed(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удалось сохранить файл %1:\n%2").arg(path, reason);
}
inline QString oldContentLost()
{
    return QStringLiteral("Прежнее содержимое файла восстановить не удалось.");
}

} // namespace window::text
