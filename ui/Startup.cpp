#include "Startup.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace {

// Texts of Qt that its Russian catalogue (Qt 6.4) lacks: Qt 6 moved the file type names of its
// file dialog ("Folder") to a context of their own, which the catalogue does not have yet.
class QtRussianSupplement : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char * /*disambiguation*/,
                      int /*n*/) const override
    {
        struct Text
        {
            const char *context;
            const char *source;
            const char16_t *russian;
        };
        static constexpr Text texts[] = {
            {"QAbstractFileIconProvider", "Folder", u"Папка"},
            {"QAbstractFileIconProvider", "File Folder", u"Папка с файлами"},
            {"QAbstractFileIconProvider", "Drive", u"Диск"},
            {"QAbstractFileIconProvider", "Shortcut", u"Ярлык"},
            {"QAbstractFileIconProvider", "Alias", u"Псевдоним"},
            {"QAbstractFileIconProvider", "Unknown", u"Неизвестный"},
            {"QAbstractFileIconProvider", "%1 File", u"Файл %1"},
        };
        if (!context || !sourceText)
            return {};
        for (const Text &text : texts) {
            if (std::strcmp(context, text.context) == 0 &&
                std::strcmp(sourceText, text.source) == 0)
                return QString::fromUtf16(text.russian);
        }
        return {};
    }

    bool isEmpty() const override { return false; }
};

} // namespace

void prepareApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("zeltis-print"));
    // No display name: Qt would append it to the caption of every window, every dialog too.
    QApplication::setWindowIcon(QIcon(startup::windowIconFile()));

    // The program speaks Russian whatever the system's language; so should Qt's dialogs.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         startup::qtTranslationsFolder()))
        QApplication::installTranslator(translator);
    // Installed last, so asked first; it knows only what the catalogue lacks.
    QApplication::installTranslator(new QtRussianSupplement(&app));
}
