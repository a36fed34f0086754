#include "Startup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void prepareApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("zeltis-print"));
    QApplication::setApplicationDisplayName(QStringLiteral("ЗЕЛТИС - ПЕЧАТЬ"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zeltis-print.svg")));

    // The program speaks Russian whatever the system's language; so should Qt's dialogs.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}
