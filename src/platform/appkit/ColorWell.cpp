/*
 * A checkable tool button that draws a colour swatch. When ticked, it becomes the shared colour
 * panel's client through SharedPanels, registering a callback that stores each picked colour,
 * repaints and emits colorChanged. Unticking, disabling or destroying the well gives up the panel.
 */
#include "ColorWell.h"

#include "SharedPanels.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionToolButton>

namespace orvane::platform {

ColorWell::ColorWell(QWidget *parent) : QToolButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, [this](bool checked) {
        if (checked)
            activate();
        else
            deactivate();
    });
}

ColorWell::~ColorWell()
{
    SharedPanels::clearColorPanelClient(this);
}

void ColorWell::setColor(const QColor &color)
{
    m_color = color;
    // Only the active well pushes its colour to the panel, so an inactive well leaves the panel on
    // another client's colour.
    if (isActive())
        SharedPanels::setPanelColor(color);
    update();
}

bool ColorWell::isActive() const
{
    return SharedPanels::colorPanelClient() == this;
}

void ColorWell::activate()
{
    if (!isEnabled())
        return;
    // The previous client is told first, so that it unticks itself.
    if (auto *previous = qobject_cast<ColorWell *>(SharedPanels::colorPanelClient()); previous && previous != this)
        previous->deactivate();
    SharedPanels::setColorPanelClient(this, [this](const QColor &color) {
        m_color = color;
        update();
        emit colorChanged(color);
    });
    setChecked(true);
    SharedPanels::showColorPanel(m_color);
}

void ColorWell::deactivate()
{
    SharedPanels::clearColorPanelClient(this);
    setChecked(false);
}

QSize ColorWell::sizeHint() const
{
    return {44, 24};
}

void ColorWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
    // Inset by 5 on each side: with the 44×24 hint the swatch is 34×14.
    const QRect swatch = rect().adjusted(5, 5, -5, -5);
    // A chequered ground shows transparency.
    painter.fillRect(swatch, Qt::white);
    painter.fillRect(swatch, QBrush(Qt::lightGray, Qt::Dense4Pattern));
    QColor shown = m_color;
    if (!isEnabled())
        shown.setAlphaF(shown.alphaF() * 0.35);
    painter.fillRect(swatch, shown);
    painter.setPen(palette().color(isEnabled() ? QPalette::Dark : QPalette::Mid));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void ColorWell::changeEvent(QEvent *event)
{
    // A well that becomes disabled gives up the panel, so picked colours stop reaching it.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        deactivate();
    QToolButton::changeEvent(event);
}

} // namespace orvane::platform
