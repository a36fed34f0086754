#include "Unit1.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zeltis-print"));
    QApplication::setApplicationDisplayName(QStringLiteral("ЗЕЛТИС - ПЕЧАТЬ"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zeltis-print.svg")));

    // The program speaks Russian; so should the standard dialogs and buttons.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    TForm1 form;
    form.show();
    return app.exec();
}
