#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

// The bytes that the transfer log's rows of offsets and hex bytes show, in order, from its
// text as the window shows it, copies it or saves it.
inline QByteArray hexRowBytes(const QString &text)
{
    static const QRegularExpression row(QStringLiteral("^[0-9A-F]{4}:((?: [0-9A-F]{2})+)\\r?$"),
                                        QRegularExpression::MultilineOption);
    QByteArray bytes;
    for (auto match = row.globalMatch(text); match.hasNext();)
        bytes += QByteArray::fromHex(match.next().captured(1).toLatin1());
    return bytes;
}
