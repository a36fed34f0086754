#include "FittingLabel.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// The size of one line of text as the screen draws it, in the widget's pixels. At a scale
// such as 125 % the font is drawn at a whole size in the screen's pixels, whose glyphs and
// line may be larger than the font's own size scaled: measured there too.
QSizeF drawnSize(const QFont &font, const QString &text, qreal ratio)
{
    QFont drawn = font;
    if (font.pixelSize() > 0)
        drawn.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * ratio))));
    else
        drawn.setPointSizeF(font.pointSizeF() * ratio);
    const QFontMetricsF metrics(drawn), own(font);
    return (QSizeF(metrics.horizontalAdvance(text), metrics.height()) / ratio)
        .expandedTo(QSizeF(own.horizontalAdvance(text), own.height()));
}

// The label's name and its text in one, as a screen reader reads a static text by its name.
class AccessibleFittingLabel : public QAccessibleWidget
{
public:
    explicit AccessibleFittingLabel(QWidget *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        const QString name = widget()->accessibleName();
        const QString text = static_cast<const QLabel *>(widget())->text();
        if (name.isEmpty() || text.isEmpty())
            return name.isEmpty() ? text : name;
        return name + QStringLiteral(": ") + text;
    }
};

QAccessibleInterface *accessibleFittingLabel(const QString &className, QObject *object)
{
    if (className == QLatin1String("FittingLabel") && object && object->isWidgetType())
        return new AccessibleFittingLabel(static_cast<QWidget *>(object));
    return nullptr;
}

void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFittingLabel);
        return true;
    }();
    (void)installed;
}

} // namespace

FittingLabel::FittingLabel(QWidget *parent) : QLabel(parent)
{
    installAccessibleFactory();
}

FittingLabel::FittingLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    installAccessibleFactory();
}

// The text's size as drawn, with the label's frame, margins and the indent that QLabel keeps
// on the text's side beside a frame.
QSize FittingLabel::neededSize() const
{
    const QSizeF drawn = drawnSize(font(), text(), devicePixelRatioF());
    const int frame = 2 * (frameWidth() + margin());
    const QMargins own = contentsMargins();
    int indent = this->indent();
    if (indent < 0)
        indent =
            frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin() : 0;
    return QSize(int(std::ceil(drawn.width())) + frame + own.left() + own.right() +
                     std::max(0, indent),
                 int(std::ceil(drawn.height())) + frame + own.top() + own.bottom());
}

QSize FittingLabel::sizeHint() const
{
    return QLabel::sizeHint().expandedTo(neededSize());
}

QSize FittingLabel::minimumSizeHint() const
{
    return sizeHint();
}

bool FittingLabel::isCut() const
{
    if (text().isEmpty())
        return false;
    const QSize needed = neededSize();
    return needed.width() > width() || needed.height() > height();
}

bool FittingLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && isCut()) {
        const QString own = toolTip();
        const QString whole =
            own.isEmpty() || own == text() ? text() : text() + QLatin1Char('\n') + own;
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), whole, this);
        return true;
    }
    return QLabel::event(event);
}
