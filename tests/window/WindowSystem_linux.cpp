/*
 * Supplies the Linux answers the window tests compare against: rows of ports that fail to open,
 * Russian error texts, and the look of port names and paths. The rows go into the calling test's
 * table, so its four columns must be declared first, two strings and then two string lists.
 */
#include "WindowSystem.h"

#include <QStringList>
#include <QTest>

namespace thisSystem {

void addPrintFailureRows()
{
    const QStringList misleading{QStringLiteral("dialout"), QStringLiteral("блокировки"),
                                 QStringLiteral("locking")};
    QTest::newRow("no such device")
        << "/dev/zeltis-no-such-port"
        << ""
        << QStringList{"Такого порта нет.", "Система сообщает: Нет такого файла или каталога."}
        << misleading + QStringList{"русские"};
    // Linux limits one file name to 255 bytes, so 300 characters fail as too long, not as missing,
    // yet the tooltip's first sentence stays the same.
    QTest::newRow("300-character name")
        << QString(300, QLatin1Char('x')) << ""
        << QStringList{"Такого порта нет.", "Система сообщает: Слишком длинное имя файла."}
        << misleading;
    QTest::newRow("held by another program")
        << "%sim"
        << "held"
        << QStringList{"Порт занят другой программой: port-holder (процесс %pid).",
                       "Система сообщает: Устройство или ресурс занято."}
        << misleading;
    // The shared misleading list cannot serve here, since this tooltip must itself name dialout.
    QTest::newRow("no permission") << "%sim"
                                   << "nobody"
                                   << QStringList{"Нет прав на открытие порта.", "dialout",
                                                  "Система сообщает: Отказано в доступе."}
                                   << QStringList{"занят"};
    QTest::newRow("not a serial device")
        << "/dev/null"
        << "" << QStringList{"Это не последовательный порт."} << misleading;
    QTest::newRow("tty, the terminal the program was started from")
        << "tty"
        << "" << QStringList{"Это терминал или консоль системы"}
        << misleading + QStringList{"Система сообщает"};
    QTest::newRow("/dev/ptmx") << "/dev/ptmx"
                               << "" << QStringList{"Это терминал или консоль системы"}
                               << misleading;
}

bool isListedPortName(const QString &name)
{
    // Only the first character counts: "/dev/ttyS0" passes, "COM1" and an empty name do not.
    return name.startsWith(QLatin1Char('/'));
}

// In Russian whatever the locale.
FileErrors fileErrors()
{
    // Linux reports ENOENT whether the file or a folder on its path is missing, so both share one
    // text.
    const QString missing = QStringLiteral("Нет такого файла или каталога");
    return {missing, missing, QStringLiteral("Это не каталог")};
}

QString folderType()
{
    return QStringLiteral("Папка");
}

// Where Qt opens it: the working folder, or the one the last dialog was left in.
QString firstDialogFolder(const QString &qtsChoice)
{
    return qtsChoice;
}

bool typedAsUsersDo(const QString &nativePath)
{
    return nativePath.startsWith(QLatin1Char('/'));
}

} // namespace thisSystem
