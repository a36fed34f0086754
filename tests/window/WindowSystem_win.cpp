#include "WindowSystem.h"

#include "System.h"

#include <QStandardPaths>
#include <QStringList>
#include <QTest>

namespace thisSystem {

// The system's own words are in the language of the system.
void addPrintFailureRows()
{
    const QStringList misleading{QStringLiteral("dialout"), QStringLiteral("блокировки"),
                                 QStringLiteral("locking")};
    QTest::newRow("no such device")
        << "COM250"
        << "" << QStringList{"Такого порта нет.", "Диспетчере устройств", "Система сообщает: "}
        << misleading + QStringList{"русские"};
    QTest::newRow("held by another program")
        << "%sim"
        << "held" << QStringList{"Порт занят другой программой.", "Система сообщает: "}
        << misleading;
    QTest::newRow("not a serial device")
        << "NUL"
        << "" << QStringList{"Это не последовательный порт."} << misleading;
    // A file opens as a port does, and the system has nothing against it: no words of its own.
    QTest::newRow("a file") << "C:\\windows\\win.ini"
                            << "" << QStringList{"Это не последовательный порт."}
                            << misleading + QStringList{"Система сообщает"};
}

// The registry's COM names.
bool isListedPortName(const QString &name)
{
    return name.startsWith(QLatin1String("COM"));
}

// The system's own words, in its language.
FileErrors fileErrors()
{
    constexpr int FileNotFound = 2; // ERROR_FILE_NOT_FOUND
    constexpr int PathNotFound = 3; // ERROR_PATH_NOT_FOUND
    return {systemReason(FileNotFound), systemReason(PathNotFound), systemReason(PathNotFound)};
}

// "File Folder"
QString folderType()
{
    return QStringLiteral("Папка с файлами");
}

// The user's documents.
QString firstDialogFolder(const QString &)
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// With a drive letter and backslashes.
bool typedAsUsersDo(const QString &nativePath)
{
    return nativePath.size() > 2 && nativePath.at(1) == QLatin1Char(':') &&
           nativePath.contains(QLatin1Char('\\'));
}

} // namespace thisSystem
