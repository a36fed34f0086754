#pragma once

#include <QFontMetricsF>
#include <QLabel>
#include <QWidget>

// Whether a text fits its place as the screen draws it: measured with the widget's own font,
// and once more with that font at the screen's pixel size, which a fractional scale such as
// 125 % rounds and draws larger than the font's own size scaled.
inline QSizeF drawnTextSize(const QWidget *widget, const QFont &font, const QString &text)
{
    const QFontMetricsF own(font);
    const qreal ratio = widget->devicePixelRatioF();
    QFont onScreen = font;
    if (font.pixelSize() > 0)
        onScreen.setPixelSize(qRound(font.pixelSize() * ratio));
    else
        onScreen.setPointSizeF(font.pointSizeF() * ratio);
    const QFontMetricsF drawn(onScreen);
    return QSizeF(own.horizontalAdvance(text), own.height())
        .expandedTo(QSizeF(drawn.horizontalAdvance(text), drawn.height()) / ratio);
}
inline QSizeF drawnTextSize(const QWidget *widget, const QString &text)
{
    return drawnTextSize(widget, widget->font(), text);
}

// The room a label leaves its text: inside its frame and margin, less the indent that QLabel
// keeps on the text's side beside a frame.
inline QRectF textRoom(const QLabel *label)
{
    const int m = label->margin();
    QRectF room = label->contentsRect().marginsRemoved(QMargins(m, m, m, m));
    if (label->indent() < 0 && label->frameWidth() > 0)
        room.setLeft(room.left() + label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 -
                     m);
    return room;
}

// What of the text does not fit, for a failure's message; empty where it fits.
inline QString misfit(const QLabel *label, const QString &text)
{
    const QSizeF needed = drawnTextSize(label, text);
    const QRectF room = textRoom(label);
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return {};
    return QStringLiteral("«%1» needs %2 × %3 px, %4 has %5 × %6 (scale %7)")
        .arg(text)
        .arg(needed.width(), 0, 'f', 1)
        .arg(needed.height(), 0, 'f', 1)
        .arg(label->objectName())
        .arg(room.width(), 0, 'f', 1)
        .arg(room.height(), 0, 'f', 1)
        .arg(label->devicePixelRatioF());
}
