#pragma once

#include <QString>

// The texts that the window shows, each exactly as the operator sees it. The print command's
// own are in printing/Messages.h.
namespace window::text {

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
    return QStringLiteral("Журнал сохранён: %1").arg(path);
}
inline QString logCopied()
{
    return QStringLiteral("Журнал скопирован в буфер обмена.");
}
inline QString logErrorCaption()
{
    return QStringLiteral("Ошибка");
}

} // namespace window::text
