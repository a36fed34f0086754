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
// The 18 is part of the wording, a plain literal: a change to the limit has to be made here too.
inline QString lineAdvice()
{
    return QStringLiteral("В строке не более 18 символов");
}
// closeHolderAndRetry and closeHoldersAndRetry quote this label; a new label must be put there as
// well.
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
// What a screen reader says of the parts that have no text of their own to name them.
inline QString editorName()
{
    return QStringLiteral("Образец чека");
}
inline QString editorDescription()
{
    return QStringLiteral("Строки чека: не больше 254, из каждой печатаются первые 18 символов");
}
inline QString portFieldName()
{
    return QStringLiteral("Порт");
}
inline QString portFieldDescription()
{
    return QStringLiteral("Последовательный порт, к которому подключена ККМ, например COM1");
}
inline QString portPanelName()
{
    return QStringLiteral("Порт печати");
}
inline QString messagePanelName()
{
    return QStringLiteral("Сообщение");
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
// F1: the operator's manual. path is shown in the system's spelling.
inline QString manualCaption()
{
    return QStringLiteral("Руководство");
}
inline QString manualMissing(const QString &path)
{
    return QStringLiteral("Руководство не найдено: нет файла %1. Установите программу заново.")
        .arg(path);
}
inline QString manualNotOpened(const QString &path)
{
    return QStringLiteral("Руководство не открылось: в системе нет программы, которая показывает "
                          "страницы HTML. Откройте файл %1 браузером.")
        .arg(path);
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
// 1 байт, 2 байта, 5 байт, 11 байт, 22 байта
inline QString byteCount(qint64 bytes)
{
    const qint64 ones = bytes % 10;
    const qint64 tens = bytes % 100 / 10;
    const bool few = tens != 1 && ones >= 2 && ones <= 4;
    return QStringLiteral("%1 %2").arg(QString::number(bytes),
                                       few ? QStringLiteral("байта") : QStringLiteral("байт"));
}
inline QString nameTooLongInBytes(qint64 longest, qint64 given)
{
    return QStringLiteral("Имя файла слишком длинное: в этой папке оно может занимать не больше "
                          "%1, а это занимает %2. Русская буква занимает в имени два байта. "
                          "Сократите имя.")
        .arg(byteCount(longest), byteCount(given));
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
// The wordings go by what is known of the holder: nothing, its process number, one program, or
// several. The first three are singular and agree with closeHolderAndRetry, the plural one with
// closeHoldersAndRetry.
inline QString portBusy()
{
    return QStringLiteral("Порт занят другой программой.");
}
inline QString portBusyBy(qint64 processId)
{
    // A plain %1 writes the number without group separators whatever the default locale: 12345
    // stays «12345», as it is typed in a command.
    return QStringLiteral("Порт занят другой программой (процесс %1).").arg(processId);
}
// Takes a finished description; with the text of holderProcess it reads «Порт занят другой
// программой: ModemManager (процесс 812).»
inline QString portBusyByProgram(const QString &program)
{
    return QStringLiteral("Порт занят другой программой: %1.").arg(program);
}
inline QString portBusyByPrograms(const QString &programs)
{
    return QStringLiteral("Порт заняли другие программы: %1.").arg(programs);
}
// A program that holds the port, by its name as the system shows it: "ModemManager (процесс 812)".
inline QString holderProcess(qint64 processId, const QString &name)
{
    // Both values go in by one arg() call, so a program name with "%2" in it is not taken for a
    // place to fill. That form of arg() takes strings, hence QString::number.
    return QStringLiteral("%1 (процесс %2)").arg(name, QString::number(processId));
}
// For a process known only by its number; a fragment without a capital or a full stop, to stand
// inside portBusyByProgram or a list.
inline QString holderProcess(qint64 processId)
{
    return QStringLiteral("процесс %1").arg(processId);
}
// Shortens a long list: named holds the programs already written out, more the number left over,
// as in «brltty (процесс 700) и ещё 3». Zero has no case of its own and would read «и ещё 0».
inline QString andMoreHolders(const QString &named, qsizetype more)
{
    return QStringLiteral("%1 и ещё %2").arg(named, QString::number(more));
}
inline QString closeHolderAndRetry()
{
    return QStringLiteral("Закройте её и нажмите «Печать» снова.");
}
inline QString closeHoldersAndRetry()
{
    return QStringLiteral("Закройте их и нажмите «Печать» снова.");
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
// Names no cause, so it holds true of a failure of any kind.
inline QString portDidNotOpen()
{
    return QStringLiteral("Порт не открылся.");
}
// Russian «С», «О» and «М» look just like the Latin letters, so a wrong name can look right on the
// screen; the message has to say what the eye does not show. This form offers no spelling, the
// next one does.
inline QString cyrillicInName()
{
    return QStringLiteral("В имени порта есть русские буквы. Наберите его латинскими буквами.");
}
inline QString cyrillicInName(const QString &inLatin)
{
    return QStringLiteral("В имени порта есть русские буквы. Наберите его латинскими буквами: %1.")
        .arg(inLatin);
}
// A port name with spaces before or after it, which the port panel does not show. name is the
// name as typed; withoutSpaces, where given, the name to type.
inline QString spaceBeforeName(const QString &name)
{
    // The quotation marks make the space visible: a name typed with one space before COM1 is shown
    // as « COM1».
    return QStringLiteral("Имя порта начинается с пробела: «%1».").arg(name);
}
inline QString spaceAfterName(const QString &name)
{
    return QStringLiteral("Имя порта кончается пробелом: «%1».").arg(name);
}
inline QString spaceAroundName(const QString &name)
{
    return QStringLiteral("Имя порта начинается и кончается пробелом: «%1».").arg(name);
}
// A second sentence, to follow one of the three above; the form with an argument also gives the
// name to type.
inline QString typeWithoutSpaces()
{
    return QStringLiteral("Наберите его без пробелов.");
}
inline QString typeWithoutSpaces(const QString &withoutSpaces)
{
    return QStringLiteral("Наберите его без пробелов: %1.").arg(withoutSpaces);
}
// Does not quote the name, since between the quotation marks there would be nothing to read.
inline QString onlySpacesInName()
{
    return QStringLiteral("Имя порта состоит из одних пробелов.");
}
// No full stop is added: the reason ends as the system ended it.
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
// The programs that take a freshly plugged USB adapter on Linux, and how to keep them off it.
inline QString modemManagerAdviceLinux()
{
    return QStringLiteral("ModemManager - служба модемов. Если модема нет, отключите её: sudo "
                          "systemctl disable --now ModemManager");
}
inline QString brlttyAdviceLinux()
{
    return QStringLiteral("brltty - служба брайлевских дисплеев. Если такого дисплея нет, удалите "
                          "её (sudo apt remove brltty) и подключите адаптер заново.");
}
// A held port whose holder could not be found out: why, and who can.
inline QString holderUnknownLinux()
{
    return QStringLiteral("Какая это программа, узнать не удалось.");
}
inline QString holderHiddenLinux(const QString &device)
{
    return QStringLiteral("Какая это программа, узнать не удалось: открытые файлы процессов "
                          "других пользователей видны только администратору. Программу покажет "
                          "команда: sudo fuser -v %1")
        .arg(device);
}
inline QString holderInvisibleLinux(const QString &device)
{
    return QStringLiteral("Какая это программа, узнать не удалось: система скрывает процессы "
                          "других пользователей (/proc смонтирован с hidepid). Программу "
                          "покажет команда: sudo fuser -v %1")
        .arg(device);
}
inline QString holderHiddenFromRootLinux()
{
    return QStringLiteral("Какая это программа, узнать не удалось: открытые файлы некоторых "
                          "процессов система не показала.");
}
inline QString portNameAdviceWindows()
{
    return QStringLiteral("Проверьте имя порта: COM1, COM2 и так далее. Номер порта адаптера USB "
                          "виден в Диспетчере устройств, в разделе «Порты (COM и LPT)».");
}

// The system's reasons in our own Russian, whatever the locale: without a Russian one the C
// library and Qt Serial Port speak English. A file's failure is known by its errno
// (FileReasons_posix.cpp, SystemFileReasons_<system>.cpp, FailureTexts_win.cpp), a port's only by
// the words it was said in.
inline QString notPermitted()
{
    return QStringLiteral("Операция не позволена");
}
inline QString noSuchFile()
{
    return QStringLiteral("Нет такого файла или каталога");
}
inline QString inputOutputError()
{
    return QStringLiteral("Ошибка ввода/вывода");
}
inline QString noSuchDeviceOrAddress()
{
    return QStringLiteral("Нет такого устройства или адреса");
}
inline QString temporarilyUnavailable()
{
    return QStringLiteral("Ресурс временно недоступен");
}
inline QString outOfMemory()
{
    return QStringLiteral("Не хватает памяти");
}
// Not the same as notPermitted: the system has two errors here, "Permission denied" and "Operation
// not permitted", and the table below keeps them apart.
inline QString accessDenied()
{
    return QStringLiteral("Отказано в доступе");
}
inline QString deviceBusy()
{
    return QStringLiteral("Устройство или ресурс занято");
}
inline QString fileExists()
{
    return QStringLiteral("Файл уже существует");
}
inline QString otherDevice()
{
    return QStringLiteral("Файл и его папка на разных устройствах");
}
// Kept apart from noSuchDeviceOrAddress, which answers a different system error with a longer
// text.
inline QString noSuchDevice()
{
    return QStringLiteral("Нет такого устройства");
}
inline QString notAFolder()
{
    return QStringLiteral("Это не каталог");
}
inline QString aFolder()
{
    return QStringLiteral("Это каталог");
}
inline QString invalidArgument()
{
    return QStringLiteral("Недопустимый аргумент");
}
inline QString tooManyOpenFilesInSystem()
{
    return QStringLiteral("Слишком много открытых файлов в системе");
}
// Concerns the program's own limit; tooManyOpenFilesInSystem is for the limit shared by all
// programs.
inline QString tooManyOpenFiles()
{
    return QStringLiteral("Слишком много открытых файлов");
}
inline QString runningProgram()
{
    return QStringLiteral("Это файл запущенной программы");
}
inline QString fileTooLarge()
{
    return QStringLiteral("Файл слишком велик");
}
inline QString noSpaceLeft()
{
    return QStringLiteral("На устройстве не осталось свободного места");
}
inline QString readOnlyFileSystem()
{
    return QStringLiteral("Файловая система доступна только для чтения");
}
inline QString tooManyLinks()
{
    return QStringLiteral("Слишком много ссылок");
}
// A bare reason without figures; nameTooLongInBytes is the full message, for when the folder's
// limit is known.
inline QString nameTooLong()
{
    return QStringLiteral("Слишком длинное имя файла");
}
inline QString noLocks()
{
    return QStringLiteral("Нет доступных блокировок");
}
inline QString notImplemented()
{
    return QStringLiteral("Функция не реализована");
}
inline QString symbolicLinkLoop()
{
    return QStringLiteral("Слишком много уровней символьных ссылок");
}
inline QString valueTooLarge()
{
    return QStringLiteral("Значение слишком велико для такого типа данных");
}
inline QString checksumMismatch()
{
    return QStringLiteral("Данные на диске повреждены: не сходится контрольная сумма");
}
inline QString notSupported()
{
    return QStringLiteral("Операция не поддерживается");
}
inline QString fileSystemGone()
{
    return QStringLiteral("Нет связи с файловой системой: она отключена");
}
inline QString networkDown()
{
    return QStringLiteral("Сеть не работает");
}
inline QString networkUnreachable()
{
    return QStringLiteral("Сеть недоступна");
}
inline QString connectionReset()
{
    return QStringLiteral("Соединение разорвано другой стороной");
}
inline QString connectionTimedOut()
{
    return QStringLiteral("Время ожидания соединения истекло");
}
inline QString connectionRefused()
{
    return QStringLiteral("В соединении отказано");
}
inline QString hostDown()
{
    return QStringLiteral("Компьютер, на котором лежит файл, выключен");
}
inline QString hostUnreachable()
{
    return QStringLiteral("Нет маршрута до компьютера, на котором лежит файл");
}
inline QString staleFile()
{
    return QStringLiteral("Файл на сетевом диске изменён или удалён с другого компьютера");
}
inline QString fileSystemDamaged()
{
    return QStringLiteral("Файловая система повреждена: её нужно проверить");
}
inline QString remoteInputOutputError()
{
    return QStringLiteral("Ошибка ввода/вывода на удалённом компьютере");
}
inline QString quotaExceeded()
{
    return QStringLiteral("Превышена дисковая квота");
}
inline QString noMedium()
{
    return QStringLiteral("Носитель не найден");
}
inline QString keyNotAvailable()
{
    return QStringLiteral("Папка зашифрована, а ключа к ней нет");
}

// A port's failure in Russian, where its words are known; anything else as it was said.
inline QString systemReasonInRussian(const QString &said)
{
    // Built at the first call and kept for the rest of the run. A key must match the whole text,
    // letter for letter: "No such device" is also the start of "No such device or address", and a
    // search by beginning could give the wrong one.
    static const QHash<QString, QString> known{
        {QStringLiteral("No such file or directory"), noSuchFile()},
        {QStringLiteral("Permission denied"), accessDenied()},
        {QStringLiteral("Operation not permitted"), notPermitted()},
        {QStringLiteral("Device or resource busy"), deviceBusy()},
        {QStringLiteral("File name too long"), nameTooLong()},
        {QStringLiteral("Not a directory"), notAFolder()},
        {QStringLiteral("Is a directory"), aFolder()},
        {QStringLiteral("Too many levels of symbolic links"), symbolicLinkLoop()},
        {QStringLiteral("Inappropriate ioctl for device"),
         QStringLiteral("Неприменимый к данному устройству ioctl")},
        {QStringLiteral("Input/output error"), inputOutputError()},
        {QStringLiteral("No such device"), noSuchDevice()},
        {QStringLiteral("No such device or address"), noSuchDeviceOrAddress()},
        {QStringLiteral("Read-only file system"), readOnlyFileSystem()},
        {QStringLiteral("Too many open files"), tooManyOpenFiles()},
        {QStringLiteral("Permission error while creating lock file"),
         QStringLiteral("Ошибка доступа при создании файла блокировки")},
        {QStringLiteral("Permission error while locking the device"),
         QStringLiteral("Ошибка доступа в процессе блокировки устройства")},
    };
    // The second argument is the answer for an unknown text, so words not in the table, Russian
    // ones included, come back unchanged.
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
// One arg() for all: a name with "%1" in it would take the next value in its place.
inline QString tooLargeToLoad(const QString &path, qint64 limitKiB)
{
    return QStringLiteral("Файл %1 не загружен: он больше %2 КиБ, а образец чека не может "
                          "быть больше.")
        .arg(path, QString::number(limitKiB));
}
inline QString tooLargeToSave(const QString &path, qint64 limitKiB)
{
    return QStringLiteral("Файл %1 не сохранен: он был бы больше %2 КиБ, а образец чека не "
                          "может быть больше. Сократите образец.")
        .arg(path, QString::number(limitKiB));
}
// A file picked in a file dialog's list, where the dialog named another file instead.
inline QString otherFileNotLoaded(const QString &picked, const QString &named)
{
    return QStringLiteral("Файл не загружен: в списке выбран %1, а окно выбора назвало другой "
                          "файл, %2. Ничего не прочитано. Переименуйте выбранный файл так, "
                          "чтобы в имени не было переводов строки и других управляющих знаков, "
                          "и выберите его снова.")
        .arg(picked, named);
}
inline QString otherFileNotSaved(const QString &picked, const QString &named)
{
    return QStringLiteral("Файл не сохранен: в списке выбран %1, а окно выбора назвало другой "
                          "файл, %2. Ничего не записано. Введите другое имя или переименуйте "
                          "выбранный файл так, чтобы в имени не было переводов строки и других "
                          "управляющих знаков.")
        .arg(picked, named);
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
inline QString questionCaption()
{
    return QStringLiteral("Вопрос");
}
inline QString utf8File(const QString &path)
{
    return QStringLiteral("Файл %1 записан в кодировке UTF-8, а не Windows-1251: русские буквы в "
                          "нём покажутся искажёнными (вместо «Чек» - «Р§РµРє»).\n\n"
                          "Перевести его текст в Windows-1251? Знаки, которых в Windows-1251 "
                          "нет, станут знаком «?». Сам файл не изменится.")
        .arg(path);
}
inline QString convertFromUtf8()
{
    return QStringLiteral("Перевести в Windows-1251");
}
inline QString keepBytes()
{
    return QStringLiteral("Оставить как есть");
}
inline QString oldContentLost()
{
    return QStringLiteral("Прежнее содержимое файла восстановить не удалось.");
}

// The transfer log: its menu item and its window.
inline QString logMenuItem()
{
    return QStringLiteral("Журнал обмена…");
}
inline QString logCaption()
{
    return QStringLiteral("Журнал обмена");
}
inline QString logPrints()
{
    return QStringLiteral("Последние печати, новые сверху (хранятся только в памяти программы, "
                          "не больше %1):");
}
inline QString logPrintsName()
{
    return QStringLiteral("Последние печати");
}
inline QString logLinesName()
{
    return QStringLiteral("Строки печати");
}
inline QString logLinesDescription()
{
    return QStringLiteral("Каждая строка чека: текст, байты к ККМ, ответ ККМ и его задержка");
}
inline QString logDetailsName()
{
    return QStringLiteral("Подробности печати");
}
inline QString logDetailsDescription()
{
    return QStringLiteral("Порт, настройки линии, ошибки, итог и все отправленные байты");
}
inline QString logSave()
{
    return QStringLiteral("Сохранить журнал…");
}
inline QString logCopy()
{
    return QStringLiteral("Копировать");
}
inline QString logClose()
{
    return QStringLiteral("Закрыть");
}
inline QString logSaveCaption()
{
    return QStringLiteral("Сохранить журнал");
}
inline QString logFileFilter()
{
    return QStringLiteral("Текстовый файл (*.txt)");
}
// The name offered for a new log file: the date and time it is saved.
inline QString logFileName(const QString &when)
{
    return QStringLiteral("журнал-обмена-%1.txt").arg(when);
}
inline QString logSaved(const QString &path)
{
    return QStringLiteral("Журнал сохранен: %1").arg(path);
}
inline QString logCopied()
{
    return QStringLiteral("Журнал скопирован в буфер обмена.");
}

} // namespace window::text
