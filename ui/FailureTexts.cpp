#include "FailureTexts.h"

#include "WindowTexts.h"

#include <QDir>
#include <QStringList>

namespace {

// The cause of a failed open, as the serial layer found it.
QString openFailureCause(const OpenFailure &failure)
{
    switch (failure.kind) {
    case OpenFailure::NoName:
        return window::text::noPortName();
    case OpenFailure::NoSuchDevice:
        return window::text::noSuchPort();
    case OpenFailure::Busy:
        return (failure.holderPid > 0 ? window::text::portBusyBy(failure.holderPid)
                                      : window::text::portBusy()) +
               QLatin1Char(' ') + window::text::closeHolderAndRetry();
    case OpenFailure::AccessDenied:
        return window::text::noPermission();
    case OpenFailure::NotSerial:
        return window::text::notSerial();
    case OpenFailure::Refused:
        return window::text::systemTerminal();
    case OpenFailure::None:
    case OpenFailure::Other:
        break;
    }
    return window::text::portDidNotOpen();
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
    return lookalikes ? window::text::cyrillicInName(typed) : window::text::cyrillicInName();
}

// Says what a name refers to when it is not a file.
QString notAFileText(specimen::FileKind kind)
{
    switch (kind) {
    case specimen::FileKind::Directory:
        return window::text::isFolder();
    case specimen::FileKind::Fifo:
        return window::text::isFifo();
    case specimen::FileKind::Socket:
        return window::text::isSocket();
    case specimen::FileKind::Device:
        return window::text::isDevice();
    case specimen::FileKind::Regular:
    case specimen::FileKind::Other:
        break;
    }
    return window::text::isNoRegularFile();
}

} // namespace

QString openFailureHint(const OpenFailure &failure, const QString &portName)
{
    QStringList hint{openFailureCause(failure)};
    hint << cyrillicNameHint(portName) << systemPortAdvice(failure.kind);
    QString said = window::text::systemReasonInRussian(failure.reason.trimmed());
    if (!said.isEmpty()) {
        if (!said.endsWith(QLatin1Char('.')))
            said += QLatin1Char('.');
        hint << window::text::systemSays(said);
    }
    hint.removeAll(QString());
    return hint.join(QLatin1Char('\n'));
}

QString loadFailureText(const QString &path, const specimen::ReadResult &file)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (file.kind != specimen::FileKind::Regular)
        return window::text::notLoaded(shown, notAFileText(file.kind));
    if (file.tooLarge)
        return window::text::tooLargeToLoad(shown, specimen::MaxFileSize / 1024);
    return window::text::readFailed(shown, file.error);
}

QString saveFailureText(const QString &path, const specimen::WriteResult &saved)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (saved.kind != specimen::FileKind::Regular)
        return window::text::notSaved(shown, notAFileText(saved.kind));
    QString text = window::text::saveFailed(shown, saved.error);
    if (saved.oldContentLost)
        text += QLatin1Char('\n') + window::text::oldContentLost();
    return text;
}
