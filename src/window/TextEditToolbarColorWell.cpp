/*
 * Implements the formatting-bar colour well. A left click on an enabled well opens one popover
 * chooser shared by all wells and makes this well its delegate. A choice there comes back through
 * colorSelectionDidChooseColor, and a change from the bound colour panel comes through
 * colorChanged; both store the colour and emit colorAction. setPlatformColor is the one place that
 * stores the colour and ends multiple-colours mode, and neither it nor the colorChanged handler
 * does anything while doIgnoreChanges is set. Painting draws the frame artwork, then a
 * multiple-colours box, a plain swatch, or a swatch under a sample letter.
 */
#include "window/TextEditToolbarColorWell.h"

#include "platform/appkit/Popover.h"
#include "platform/appkit/SharedPanels.h"
#include "window/ColorSelectionViewController.h"
#include "window/WindowImages.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>

namespace orvane {

using platform::Color;

namespace {

// One chooser for every well of every window, made on the first request.
QPointer<platform::Popover> shared;

} // namespace


TextEditToolbarColorWell::TextEditToolbarColorWell(QWidget *parent) : platform::ColorWell(parent)
{
    // A click opens the chooser instead of binding the colour panel at once.
    QObject::disconnect(this, SIGNAL(clicked(bool)), nullptr, nullptr);
    setCheckable(false);
    // Panel changes go through setPlatformColor, so the stored optional colour and
    // multiple-colours mode stay in step with the base class colour.
    connect(this, &platform::ColorWell::colorChanged, this, [this](const QColor &color) {
        if (m_doIgnoreChanges)
            return;
        setPlatformColor(Color::fromQColor(color));
        emit colorAction();
    });
}

void TextEditToolbarColorWell::setPlatformColor(const std::optional<Color> &color)
{
    if (m_doIgnoreChanges)
        return;
    // Any set colour ends multiple-colours mode, so a caller that wants that mode must call
    // setIsMultipleColorsMode after setting the colour.
    m_multipleColorsMode = false;
    m_platformColor = color;
    // An empty optional becomes a transparent QColor for the base class, while m_platformColor
    // stays empty.
    setColor(color ? color->toQColor() : QColor(Qt::transparent));
    update();
}

void TextEditToolbarColorWell::changeEvent(QEvent *event)
{
    // A well disabled while its chooser is open closes the chooser.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && shared) {
        // The cast relies on the content set in popover(). The well closes the chooser only when
        // it is this well's; the shared chooser may be open for another well.
        auto *chooser = static_cast<ColorSelectionViewController *>(shared->contentWidget());
        if (chooser && chooser->delegate() == this && shared->isVisible())
            shared->close();
    }
    platform::ColorWell::changeEvent(event);
}

void TextEditToolbarColorWell::setIsMultipleColorsMode(bool on)
{
    m_multipleColorsMode = on;
    update();
}

platform::Popover *TextEditToolbarColorWell::popover()
{
    if (!shared) {
        // shared is a QPointer, so a destroyed popover is made anew on the next request.
        shared = new platform::Popover();
        shared->setContentWidget(new ColorSelectionViewController());
    }
    return shared;
}

void TextEditToolbarColorWell::showPopover()
{
    if (!isEnabled())
        return;
    platform::Popover *shown = popover();
    auto *chooser = static_cast<ColorSelectionViewController *>(shown->contentWidget());
    // The chooser is shared, so its options and delegate are reset on every show; the last well
    // shown receives the choice.
    chooser->setCanChooseClearColor(canChooseClearColor());
    chooser->setPopover(shown);
    chooser->setDelegate(this);
    shown->showRelativeTo(this, rect(), Qt::BottomEdge);
}

void TextEditToolbarColorWell::colorSelectionDidChooseColor(const Color &color)
{
    setPlatformColor(color);
    emit colorAction();
}

void TextEditToolbarColorWell::colorPanelDidChoose() { activate(); }

void TextEditToolbarColorWell::mousePressEvent(QMouseEvent *event)
{
    // The press is not passed to the base class, so its own click handling does not run.
    if (event->button() == Qt::LeftButton)
        showPopover();
}

QSize TextEditToolbarColorWell::sizeHint() const
{
    const QSize size = WindowImages::naturalSize(QStringLiteral("TextBar_Color"));
    // If the artwork has no natural size, the fallback is 36 by 20.
    return size.isEmpty() ? QSize(36, 20) : size;
}

void TextEditToolbarColorWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QString frameName = isEnabled() ? QStringLiteral("TextBar_Color") : QStringLiteral("ColorSelectDsbl");
    const QSize frameSize = sizeHint();
    const QImage frame = WindowImages::image(frameName, frameSize);
    if (!frame.isNull())
        painter.drawImage(QPointF(0, 0), frame);
    // The swatch is inset 3 pixels on each side: a 36 by 20 frame gives a 30 by 14 fill at (3, 3).
    const QRectF fill(3.0, 3.0, frameSize.width() - 6.0, frameSize.height() - 6.0);
    if (m_multipleColorsMode) {
        painter.fillRect(fill, Qt::white);
        painter.setPen(QPen(Qt::black, 1.0));
        painter.drawRect(fill.adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
    // A colour with zero alpha counts as no colour, the same as an empty optional. The
    // sample-letter well then shows white with a red diagonal.
    const bool noColor = !m_platformColor || m_platformColor->alpha() <= 0.0;
    if (drawsSampleLetter()) {
        painter.fillRect(fill, noColor ? QColor(Qt::white) : m_platformColor->toQColor());
        if (noColor) {
            painter.setPen(QPen(Qt::red, 1.0));
            painter.drawLine(QPointF(3.0, 3.0), QPointF(frameSize.width() - 3.0, frameSize.height() - 3.0));
        }
        QFont font = painter.font();
        font.setPointSizeF(11.0);
        painter.setFont(font);
        painter.setPen(sampleLetterColor());
        painter.drawText(fill, Qt::AlignCenter, QStringLiteral("a"));
    } else if (m_platformColor) {
        painter.fillRect(fill, m_platformColor->toQColor());
    }
}

} // namespace orvane
