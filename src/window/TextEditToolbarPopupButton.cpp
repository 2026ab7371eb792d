/*
 * Draws the formatting-bar combo box from named artwork and leaves all behaviour to QComboBox.
 * showPopup and hidePopup only toggle m_pressed, so the pressed artwork shows while the menu is
 * open.
 */
#include "window/TextEditToolbarPopupButton.h"

#include "window/WindowImages.h"

#include <QPainter>

namespace orvane {

namespace {

// Missing artwork gives a null image. Every draw below checks for null, and widthOf counts a null
// image as zero width.
QImage art(const QString &name) { return WindowImages::image(name, WindowImages::naturalSize(name)); }

// The width is in device-independent pixels, so high-resolution artwork keeps its logical width.
double widthOf(const QImage &image) { return image.isNull() ? 0.0 : image.width() / image.devicePixelRatio(); }

} // namespace

TextEditToolbarPopupButton::TextEditToolbarPopupButton(QWidget *parent) : QComboBox(parent)
{
    setFixedHeight(20);
}

void TextEditToolbarPopupButton::showPopup()
{
    m_pressed = true;
    update();
    QComboBox::showPopup();
}

void TextEditToolbarPopupButton::hidePopup()
{
    QComboBox::hidePopup();
    m_pressed = false;
    update();
}

void TextEditToolbarPopupButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool disabled = !isEnabled();
    const QString state = disabled ? QStringLiteral("Dsbl") : (m_pressed ? QStringLiteral("Pressed") : QStringLiteral("Normal"));
    // Disabled artwork uses the short suffixes L, C and R, the other states Left, Center and
    // Right: "TextBtnDsblL" against "TextBtnNormalLeft".
    const QImage left = art(QStringLiteral("TextBtn") + state + (disabled ? QStringLiteral("L") : QStringLiteral("Left")));
    const QImage center = art(QStringLiteral("TextBtn") + state + (disabled ? QStringLiteral("C") : QStringLiteral("Center")));
    const QImage right = art(QStringLiteral("TextBtn") + state + (disabled ? QStringLiteral("R") : QStringLiteral("Right")));
    const double h = height();
    const double lw = widthOf(left);
    const double rw = widthOf(right);
    if (!left.isNull())
        painter.drawImage(QRectF(0, 0, lw, h), left);
    if (!center.isNull())
        painter.drawImage(QRectF(lw, 0, std::max(0.0, width() - lw - rw), h), center);
    if (!right.isNull())
        painter.drawImage(QRectF(width() - rw, 0, rw, h), right);

    const QImage arrow = art(disabled ? QStringLiteral("TextArrow2_Dsbl") : QStringLiteral("TextArrow2"));
    const double aw = widthOf(arrow);
    if (!arrow.isNull())
        painter.drawImage(QPointF(width() - aw - 5.0, 0), arrow);

    const int index = currentIndex();
    const QIcon icon = index >= 0 ? itemIcon(index) : QIcon();
    // The disabled image wins over both the icon and the title.
    if (disabled && !m_imageForDisabledState.isNull()) {
        painter.drawImage(QPointF(6.0, 3.0), m_imageForDisabledState);
        return;
    }
    // The item's icon is drawn only when the item has no text.
    if (!icon.isNull() && currentText().isEmpty()) {
        icon.paint(&painter, QRect(6, 3, 16, 14));
        return;
    }
    QFont font = this->font();
    font.setPointSizeF(9.5);
    painter.setFont(font);
    // The title ends 5 pixels before the arrow. With a width of 100 and an arrow 10 wide, the
    // title spans 7 to 80 and the arrow starts at 85.
    const QRectF titleRect(7.0, 2.0, std::max(0.0, width() - aw - 17.0), h - 4.0);
    const QString title = painter.fontMetrics().elidedText(currentText(), Qt::ElideRight, int(titleRect.width()));
    if (disabled) {
        painter.setPen(QColor::fromRgbF(0.53, 0.53, 0.53));
    } else {
        // A half-transparent black copy one pixel down and right serves as the shadow, and the
        // white title is drawn over it.
        painter.setPen(QColor(0, 0, 0, 128));
        painter.drawText(titleRect.translated(1.0, 1.0), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.setPen(Qt::white);
    }
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
}

} // namespace orvane
