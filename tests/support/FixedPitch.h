#pragma once

#include "SpecimenText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

// Whether a font keeps the editor's columns: the same advance for every character the editor
// shows in them.

// The characters of a byte range as the editor shows them.
inline QString shownChars(int first, int last)
{
    QString chars;
    for (int b = first; b <= last; ++b)
        chars += specimen::charForByte(std::uint8_t(b));
    return chars;
}

// What the editor shows in columns: the pictures of control bytes, Latin, Cyrillic.
inline QString columnChars()
{
    return shownChars(0x00, 0x1F) + shownChars(0x20, 0x7F) + shownChars(0xC0, 0xFF) +
           shownChars(0xA8, 0xA8) + shownChars(0xB8, 0xB8);
}

// The characters whose advance differs from that of '0', with their advances.
inline QString unequalAdvances(const QFont &font, const QString &chars)
{
    const QFontMetricsF metrics(font);
    const qreal column = metrics.horizontalAdvance(QLatin1Char('0'));
    QStringList odd;
    for (const QChar c : chars) {
        const qreal advance = metrics.horizontalAdvance(c);
        if (!qFuzzyCompare(advance, column))
            odd << QStringLiteral("U+%1 %2").arg(c.unicode(), 4, 16, QLatin1Char('0')).arg(advance);
    }
    return odd.join(QStringLiteral(", "));
}
