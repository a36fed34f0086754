#include "Startup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Windows has neither Qt SVG nor a shared copy of Qt's translations here: the program carries
// a PNG icon and Qt's Russian texts as resources of its own.
QString windowIconFile()
{
#ifdef Q_OS_WIN
    return QStringLiteral(":/icons/zeltis-print.png");
#else
    return QStringLiteral(":/icons/zeltis-print.svg");
#endif
}

QString qtTranslationsFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral(":/i18n");
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

} // namespace

void prepareApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("zeltis-print"));
    QApplication::setApplicationDisplayName(QStringLiteral("ЗЕЛТИС - ПЕЧАТЬ"));
    QApplication::setWindowIcon(QIcon(windowIconFile()));

    // The program speaks Russian whatever the system's language; so should Qt's dialogs.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         qtTranslationsFolder()))
        QApplication::installTranslator(translator);
}
