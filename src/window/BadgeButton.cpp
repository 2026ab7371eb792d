/*
 * Draws the badge by scaling a named window image to the button's size in device pixels, then
 * centring the bold 13-pixel white text on it. setBadgeValue asks for a new layout and a repaint,
 * so sizeHint, which grows with the text's width, is consulted again.
 */
#include "window/BadgeButton.h"

#include "window/WindowImages.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvane {

BadgeButton::BadgeButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("badgeButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

BadgeButton::~BadgeButton() = default;

void BadgeButton::setBadgeValue(const QString &value)
{
    if (value == m_badgeValue)
        return;
    m_badgeValue = value;
    setAccessibleName(value);
    updateGeometry();
    update();
}

QFont BadgeButton::badgeFont() const
{
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(13);
    return font;
}

QSize BadgeButton::sizeHint() const
{
    const QFontMetricsF metrics(badgeFont());
    // The width is the text's width rounded up plus 7 pixels on each side, but never under 22: a
    // text 20.3 pixels wide rounds up to 21 and gives 35.
    const int width = std::max(22, int(std::ceil(metrics.horizontalAdvance(m_badgeValue))) + 14);
    return QSize(width, 18);
}

int BadgeButton::textOriginX(double frameWidth, double textWidth)
{
    return int(std::lround(float((frameWidth - textWidth) * 0.5)));
}

void BadgeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage badge = WindowImages::image(isDown() ? QStringLiteral("BadgeButton_prsd") : QStringLiteral("BadgeButton"),
                                             size() * devicePixelRatioF());
    painter.drawImage(rect(), badge);
    painter.setFont(badgeFont());
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(painter.font());
    const int x = textOriginX(width(), metrics.horizontalAdvance(m_badgeValue));
    // With the baseline at (height + ascent − descent) / 2, the glyph box from baseline − ascent
    // to baseline + descent is centred on height / 2.
    const double baseline = (height() + metrics.ascent() - metrics.descent()) * 0.5;
    painter.drawText(QPointF(x, baseline), m_badgeValue);
}

} // namespace orvane
