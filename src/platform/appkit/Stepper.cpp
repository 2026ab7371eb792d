/*
 * Builds the stepper's two auto-repeating arrow buttons and routes their clicks to stepUp and
 * stepDown, which move the value by the increment within the range and emit valueChanged. Every
 * change of value, range or enabled state passes through updateButtons, so an arrow is disabled
 * exactly when its direction is at a bound or the stepper is disabled.
 */
#include "Stepper.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane::platform {

namespace {

QToolButton *arrowButton(Qt::ArrowType arrow, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    // A held button repeats its click after 400 ms, then every 60 ms, and each repeat is one step.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(60);
    button->setFixedSize(18, 12);
    // Clicking an arrow leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

Stepper::Stepper(QWidget *parent)
    : QWidget(parent), m_up(arrowButton(Qt::UpArrow, this)), m_down(arrowButton(Qt::DownArrow, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, &Stepper::stepUp);
    connect(m_down, &QToolButton::clicked, this, &Stepper::stepDown);
    setFixedSize(18, 24);
    updateButtons();
}

void Stepper::setValue(int value)
{
    m_value = qBound(m_minimum, value, m_maximum);
    updateButtons();
}

void Stepper::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // For example, setRange(10, 5) gives the range 10 to 10; setValue then clamps the current
    // value into the new range without a signal.
    m_maximum = qMax(minimum, maximum);
    setValue(m_value);
}

void Stepper::stepUp()
{
    step(1);
}

void Stepper::stepDown()
{
    step(-1);
}

void Stepper::step(int direction)
{
    if (!isEnabled())
        return;
    // The sum is computed in 64 bits, so a value near the int limit plus the increment cannot
    // overflow before clamping; for example, value 98, increment 5 and maximum 100 give 100.
    const qint64 next = qBound(qint64(m_minimum), qint64(m_value) + qint64(direction) * m_increment, qint64(m_maximum));
    // At a bound the step changes nothing and no signal is emitted.
    if (next == m_value)
        return;
    m_value = int(next);
    updateButtons();
    emit valueChanged(m_value);
}

void Stepper::updateButtons()
{
    m_up->setEnabled(isEnabled() && m_value < m_maximum);
    m_down->setEnabled(isEnabled() && m_value > m_minimum);
}

void Stepper::changeEvent(QEvent *event)
{
    // Enabling or disabling the stepper re-evaluates both arrows.
    if (event->type() == QEvent::EnabledChange)
        updateButtons();
    QWidget::changeEvent(event);
}

} // namespace orvane::platform
