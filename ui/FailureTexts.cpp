/*
 * Turns the failure records of the serial and file layers into the text shown to the user. A port
 * failure becomes several lines: the cause, advice on the programs holding the port, hints about
 * the typed name, advice for this system and the system's own words; parts with nothing to say
 * come back as empty strings and are dropped at the end. A file failure is judged by the kind of
 * file first, then by size, then by error code. The only lasting state is constant tables, built
 * on first use.
 */
#include "FailureTexts.h"

#include "WindowTexts.h"

#include <QDir>
#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

// Who holds the port, as far as the serial layer could find out: the programs by name, or the
// process of the lock file.
QString busyCause(const OpenFailure &failure)
{
    constexpr qsizetype Shown = 3; // a shell's whole session may have a terminal open
    QStringList named;
    // mid() stops at the end of a shorter list, so one or two holders need no special case. A
    // holder without a name is still listed, by its process number.
    for (const PortHolder &holder : failure.holders.mid(0, Shown))
        named << (holder.name.isEmpty() ? window::text::holderProcess(holder.pid)
                                        : window::text::holderProcess(holder.pid, holder.name));
    // Each holder adds one entry, so this is empty only when there are no holders. It has to come
    // before the constFirst() calls below, which need a non-empty list.
    if (named.isEmpty())
        return window::text::portBusy() + QLatin1Char(' ') + window::text::closeHolderAndRetry();
    if (failure.holders.size() == 1 && failure.holders.constFirst().fromLockFile)
        return window::text::portBusyBy(failure.holders.constFirst().pid) + QLatin1Char(' ') +
               window::text::closeHolderAndRetry();
    QString list = named.join(QStringLiteral(", "));
    // The remainder is counted from the full list: with five holders, three are listed and 2 is
    // passed on as the number left out.
    if (failure.holders.size() > Shown)
        list = window::text::andMoreHolders(list, failure.holders.size() - Shown);
    if (failure.holders.size() == 1)
        return window::text::portBusyByProgram(list) + QLatin1Char(' ') +
               window::text::closeHolderAndRetry();
    return window::text::portBusyByPrograms(list) + QLatin1Char(' ') +
           window::text::closeHoldersAndRetry();
}

// The cause of a failed open, as the serial layer found it.
QString openFailureCause(const OpenFailure &failure)
{
    switch (failure.kind) {
    case OpenFailure::NoName:
        return window::text::noPortName();
    case OpenFailure::NoSuchDevice:
        return window::text::noSuchPort();
    case OpenFailure::Busy:
        return busyCause(failure);
    case OpenFailure::AccessDenied:
        return window::text::noPermission();
    case OpenFailure::NotSerial:
        return window::text::notSerial();
    case OpenFailure::Refused:
        return window::text::systemTerminal();
    // These kinds carry no cause of their own and get the general sentence. With no default label,
    // a compiler that checks enum switches can point out a kind added later.
    case OpenFailure::None:
    case OpenFailure::Other:
        break;
    }
    return window::text::portDidNotOpen();
}

bool hasCyrillic(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// "СОМ1" copied from the program's own messages looks just like COM1, but names no port. The
// name to type has no spaces around it either (spacesHint).
QString cyrillicNameHint(const QString &portName)
{
    // The two strings are paired by position: the letter at index i here looks like the one at
    // index i in the next string. Both must keep the same length and order, as latin.at(i) relies
    // on it.
    static const QString cyrillic = QStringLiteral("АВСЕНКМОРТХаесорху");
    static const QString latin = QStringLiteral("ABCEHKMOPTXaecopxy");
    bool any = false;
    bool lookalikes = true;
    QString typed;
    for (const QChar c : portName.trimmed()) {
        if (c.script() != QChar::Script_Cyrillic) {
            typed += c;
            continue;
        }
        any = true;
        const qsizetype i = cyrillic.indexOf(c);
        // One Cyrillic letter without a Latin twin makes this false for good. "СОМ1" gives "COM1"
        // to type; "ПОРТ1" has no twin for its first letter, so the hint is given without a name.
        lookalikes = lookalikes && i >= 0;
        typed += i >= 0 ? latin.at(i) : c;
    }
    if (!any)
        return QString();
    return lookalikes ? window::text::cyrillicInName(typed) : window::text::cyrillicInName();
}

// The name is opened as typed, and " COM5" looks just like "COM5" in the port panel. Where the
// hint of Cyrillic letters follows, that one gives the name to type.
QString spacesHint(const QString &portName)
{
    const QString trimmed = portName.trimmed();
    if (trimmed == portName)
        return QString();
    // A name of spaces alone ends here, while an empty one already returned above, being equal to
    // its trimmed form. So front() and back() below have a character to read.
    if (trimmed.isEmpty())
        return window::text::onlySpacesInName();
    const bool before = portName.front().isSpace();
    const bool after = portName.back().isSpace();
    // Trimming changed the name, so at least one of the two flags is true and the last branch
    // means a space at the end only.
    const QString where = before && after ? window::text::spaceAroundName(portName)
                          : before        ? window::text::spaceBeforeName(portName)
                                          : window::text::spaceAfterName(portName);
    return where + QLatin1Char(' ') +
           (hasCyrillic(trimmed) ? window::text::typeWithoutSpaces()
                                 : window::text::typeWithoutSpaces(trimmed));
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
    // Both callers ask only after ruling out a regular file, so that label just completes the
    // switch.
    case specimen::FileKind::Regular:
    case specimen::FileKind::Other:
        break;
    }
    return window::text::isNoRegularFile();
}

// A template because read and write results are separate types that both have systemError and
// error. The layer's own wording is the fallback for a code without a Russian text.
template <typename Result> QString reasonOf(const Result &failed)
{
    const QString known = fileReasonInRussian(failed.systemError);
    return known.isEmpty() ? failed.error : known;
}

} // namespace

QString systemReasonInRussian(const QString &said)
{
    using namespace window::text;
    // The keys are matched whole and exactly: a different case, a trailing period or a surrounding
    // space misses the entry.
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
    // Text that is not in the table comes back unchanged, an empty string included, which
    // openFailureHint() relies on to leave out its last line.
    return known.value(said, said);
}

QString openFailureHint(const OpenFailure &failure, const QString &portName)
{
    QStringList hint{openFailureCause(failure)};
    hint << systemHolderAdvice(failure, portName) << spacesHint(portName)
         << cyrillicNameHint(portName) << systemPortAdvice(failure.kind);
    // Trimmed before the lookup, since a stray line break would defeat the exact match. The period
    // is added only afterwards, for the same reason.
    QString said = systemReasonInRussian(failure.reason.trimmed());
    if (!said.isEmpty()) {
        if (!said.endsWith(QLatin1Char('.')))
            said += QLatin1Char('.');
        hint << window::text::systemSays(said);
    }
    // Must run before the join, or each hint that does not apply would leave a blank line in the
    // message.
    hint.removeAll(QString());
    return hint.join(QLatin1Char('\n'));
}

QString loadFailureText(const QString &path, const specimen::ReadResult &file)
{
    const QString shown = QDir::toNativeSeparators(path);
    // The kind is tested before size and error code, so a folder is named as such whatever else
    // the result holds.
    if (file.kind != specimen::FileKind::Regular)
        return window::text::notLoaded(shown, notAFileText(file.kind));
    if (file.tooLarge)
        return window::text::tooLargeToLoad(shown, specimen::MaxFileSize / 1024);
    return window::text::readFailed(shown, reasonOf(file));
}

QString saveFailureText(const QString &path, const specimen::WriteResult &saved)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (saved.kind != specimen::FileKind::Regular)
        return window::text::notSaved(shown, notAFileText(saved.kind));
    if (saved.tooLarge)
        return window::text::tooLargeToSave(shown, specimen::MaxFileSize / 1024);
    QString text = window::text::saveFailed(shown, reasonOf(saved));
    // Added on a line of its own after the reason, so the user learns that the earlier content of
    // the file is gone as well.
    if (saved.oldContentLost)
        text += QLatin1Char('\n') + window::text::oldContentLost();
    return text;
}
