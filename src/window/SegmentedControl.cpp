/*
 * Draws a row of button-like segments from per-segment width, image, label, tool tip and enabled
 * state, and turns mouse presses into momentary tracking. A press selects the segment under the
 * pointer, moves deselect and reselect it as the pointer leaves and returns, and endTracking
 * clears the state after stopTracking has seen it, which is where the base emits segmentClicked.
 * Keyboard focus is a separate index moved by the arrow keys, and it emits activated. Geometry is
 * derived each time from the widths, with one point between neighbours, so painting, hit testing
 * and tool tips all agree through rectForSegment.
 */
#include "window/SegmentedControl.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

#include <cmath>

namespace orvane {

namespace {
constexpr int ControlHeight = 26;
constexpr int IconSize = 18;
} // namespace

SegmentedControl::SegmentedControl(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(false);
}

SegmentedControl::~SegmentedControl() = default;

void SegmentedControl::setSegmentCount(int count)
{
    // A negative count empties the control, and the focus index is pulled back into range; with no
    // segments it stays at 0.
    m_segments.resize(size_t(std::max(0, count)));
    m_focused = std::clamp(m_focused, 0, std::max(0, count - 1));
    updateGeometry();
    update();
}

double SegmentedControl::widthForSegment(int segment) const
{
    return validSegment(segment) ? m_segments[size_t(segment)].width : 0;
}

void SegmentedControl::setWidth(double width, int segment)
{
    if (!validSegment(segment))
        return;
    // Negative widths are stored as 0, so sizeHint and rectForSegment never move backwards.
    m_segments[size_t(segment)].width = std::max(0.0, width);
    updateGeometry();
    update();
}

QIcon SegmentedControl::imageForSegment(int segment) const
{
    return validSegment(segment) ? m_segments[size_t(segment)].image : QIcon();
}

void SegmentedControl::setImage(const QIcon &image, int segment)
{
    if (!validSegment(segment))
        return;
    m_segments[size_t(segment)].image = image;
    update();
}

QString SegmentedControl::labelForSegment(int segment) const
{
    return validSegment(segment) ? m_segments[size_t(segment)].label : QString();
}

void SegmentedControl::setLabel(const QString &label, int segment)
{
    if (!validSegment(segment))
        return;
    m_segments[size_t(segment)].label = label;
    update();
}

QString SegmentedControl::toolTipForSegment(int segment) const
{
    return validSegment(segment) ? m_segments[size_t(segment)].toolTip : QString();
}

void SegmentedControl::setToolTip(const QString &toolTip, int segment)
{
    if (validSegment(segment))
        m_segments[size_t(segment)].toolTip = toolTip;
}

bool SegmentedControl::isEnabledForSegment(int segment) const
{
    return validSegment(segment) && m_segments[size_t(segment)].enabled;
}

void SegmentedControl::setEnabled(bool enabled, int segment)
{
    // An unchanged state skips the repaint.
    if (!validSegment(segment) || m_segments[size_t(segment)].enabled == enabled)
        return;
    m_segments[size_t(segment)].enabled = enabled;
    update();
}

QRect SegmentedControl::rectForSegment(int segment) const
{
    if (!validSegment(segment))
        return {};
    double x = 0;
    // Example: with widths 20 and 30, segment 1 starts at 20 + 1 = 21 and is 30 wide; fractional
    // sums are rounded only at the end.
    for (int i = 0; i < segment; ++i)
        x += m_segments[size_t(i)].width + 1.0; // one point between segments
    return QRect(int(std::lround(x)), 0, int(std::lround(m_segments[size_t(segment)].width)), height());
}

int SegmentedControl::segmentAt(const QPoint &point) const
{
    if (point.y() < 0 || point.y() >= height())
        return -1;
    for (int i = 0; i < segmentCount(); ++i) {
        const QRect r = rectForSegment(i);
        // The right bound is inclusive of r.right() + 1, so the one-point gap after a segment
        // belongs to it: a 20-wide segment at 0 takes x from 0 to 20, and the next one starts at
        // 21. The first match wins where rounding makes rectangles touch.
        if (point.x() >= r.left() && point.x() <= r.right() + 1)
            return i;
    }
    return -1;
}

QSize SegmentedControl::sizeHint() const
{
    double width = 0;
    for (const Segment &segment : m_segments)
        width += segment.width;
    // One point for each gap between segments, e.g. widths 20.5 and 30 give 51.5, rounded up to
    // 52.
    width += std::max(0, segmentCount() - 1);
    // The height is the fixed control height, whatever the widget is actually given.
    return QSize(int(std::ceil(width)), ControlHeight);
}

QSize SegmentedControl::minimumSizeHint() const { return sizeHint(); }

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    for (int i = 0; i < segmentCount(); ++i) {
        const Segment &segment = m_segments[size_t(i)];
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = rectForSegment(i);
        // A segment draws as enabled only when both it and the whole control are enabled.
        const bool enabled = isEnabled() && segment.enabled;
        option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
        // Only the segment held down now is drawn sunken; every other one is raised.
        option.state |= (m_selected == i) ? QStyle::State_Sunken : QStyle::State_Raised;
        if (hasFocus() && m_focused == i)
            option.state |= QStyle::State_HasFocus;
        option.features = QStyleOptionButton::None;
        option.icon = segment.image;
        option.iconSize = QSize(IconSize, IconSize);
        // An image takes precedence: the label is drawn only for a segment without one.
        option.text = segment.image.isNull() ? segment.label : QString();
        painter.drawControl(QStyle::CE_PushButton, option);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    // Ignored events go on to the parent, so other buttons, or a second press during tracking, are
    // left for it.
    if (event->button() != Qt::LeftButton || m_tracking) {
        event->ignore();
        return;
    }
    const int segment = segmentAt(event->position().toPoint());
    // A press outside every segment gives -1, which counts as disabled, so the press is accepted
    // but starts nothing.
    if (!isEnabledForSegment(segment))
        return;
    m_pressed = segment;
    m_selected = segment;
    m_tracking = true;
    update();
    // Selection and tracking are set before the hook runs, so a subclass's startTracking already
    // sees the selected segment.
    startTracking(event->position().toPoint());
}

void SegmentedControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return;
    const QPoint point = event->position().toPoint();
    // Only the segment first pressed counts, so sliding onto a neighbour deselects rather than
    // moving the selection.
    const bool inside = segmentAt(point) == m_pressed;
    if (!inside && m_selected != -1) {
        setHighlighted(false);
        m_selected = -1;
        update();
    } else if (inside && m_selected == -1) {
        m_selected = m_pressed;
        setHighlighted(true);
        update();
    }
    // Checked again because setHighlighted is a virtual hook, and its override may already have
    // ended tracking, for example by disabling the control.
    if (m_tracking && !continueTracking(point))
        endTracking(point, false);
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    endTracking(event->position().toPoint(), true);
}

void SegmentedControl::endTracking(const QPoint &point, bool mouseIsUp)
{
    // Tracking is cleared first, so a hook that triggers events cannot re-enter it; the selection
    // is cleared only after stopTracking, which still needs it.
    m_tracking = false;
    stopTracking(point, mouseIsUp);
    m_selected = -1;
    m_pressed = -1;
    update();
}

bool SegmentedControl::startTracking(const QPoint &) { return true; }

bool SegmentedControl::continueTracking(const QPoint &) { return true; }

void SegmentedControl::stopTracking(const QPoint &, bool mouseIsUp)
{
    // A release away from the pressed segment left the selection at -1, so it reports no click.
    if (mouseIsUp && m_selected >= 0)
        emit segmentClicked(m_selected);
}

void SegmentedControl::setHighlighted(bool) {}

void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        m_focused = std::max(0, m_focused - 1);
        update();
        return;
    case Qt::Key_Right:
        // With no segments this gives -1; activation then does nothing, since -1 is never an
        // enabled segment.
        m_focused = std::min(segmentCount() - 1, m_focused + 1);
        update();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Auto-repeat is ignored so a held key fires once, and nothing fires while a mouse press
        // is being tracked.
        if (!event->isAutoRepeat() && isEnabledForSegment(m_focused) && !m_tracking)
            emit activated(m_focused);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool SegmentedControl::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Outside every segment the index is -1 and the tip comes back empty, which hides any tip
        // still shown.
        const int segment = segmentAt(help->pos());
        const QString tip = toolTipForSegment(segment);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this, rectForSegment(segment));
        // The event is always consumed, so the widget's own tool tip is never shown instead.
        return true;
    }
    return QWidget::event(event);
}

void SegmentedControl::changeEvent(QEvent *event)
{
    // A control disabled while it is pressed ends the press, as a release outside.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_tracking) {
        // The highlight is dropped before ending, so stopTracking sees no selection and reports no
        // click.
        if (m_selected != -1) {
            setHighlighted(false);
            m_selected = -1;
        }
        endTracking(QPoint(-1, -1), false);
    }
    QWidget::changeEvent(event);
}

} // namespace orvane
