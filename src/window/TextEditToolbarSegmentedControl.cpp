/*
 * Implements a fixed-size strip of equal segments. Each segment has its own selected and enabled
 * flags, tag, tooltip and three icons, kept in m_segments and indexed from zero. Per-segment
 * setters ignore an index out of range, and getters then return a default. A left press or a
 * tooltip request maps the x position to a segment. clickSegment applies the tracking mode and
 * emits activated. Painting walks the segments left to right and widens selected segments over the
 * gaps beside them, so their pressed artwork covers the separators.
 */
#include "window/TextEditToolbarSegmentedControl.h"

#include "window/WindowImages.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace orvane {

namespace {

// Shared by sizeHint and every artwork rectangle.
constexpr double Height = 20.0;

QImage art(const QString &name, bool disabled)
{
    // The disabled variant adds "_Dsbl": "TabsSeparator" becomes "TabsSeparator_Dsbl".
    const QString full = disabled ? name + QStringLiteral("_Dsbl") : name;
    return WindowImages::image(full, WindowImages::naturalSize(full));
}

// A horizontal three-part image: caps at their own width, the centre stretched.
void drawThreePart(QPainter &painter, const QRectF &rect, const QImage &left, const QImage &center,
                   const QImage &right)
{
    // The caps keep their logical widths; only the centre takes what is left.
    const double lw = left.isNull() ? 0 : left.width() / left.devicePixelRatio();
    const double rw = right.isNull() ? 0 : right.width() / right.devicePixelRatio();
    if (!left.isNull())
        painter.drawImage(QRectF(rect.x(), rect.y(), lw, rect.height()), left);
    if (!center.isNull())
        painter.drawImage(QRectF(rect.x() + lw, rect.y(), std::max(0.0, rect.width() - lw - rw), rect.height()),
                          center);
    if (!right.isNull())
        painter.drawImage(QRectF(rect.right() - rw, rect.y(), rw, rect.height()), right);
}

} // namespace

TextEditToolbarSegmentedControl::TextEditToolbarSegmentedControl(int segmentCount, TrackingMode mode, QWidget *parent)
    : QWidget(parent), m_segments(size_t(std::max(0, segmentCount))), m_mode(mode)
{
    // Each segment's tag defaults to its index until setTag changes it.
    for (int i = 0; i < segmentCount; ++i)
        m_segments[size_t(i)].tag = i;
    setFixedSize(sizeHint());
}

QSize TextEditToolbarSegmentedControl::sizeHint() const
{
    // Each segment takes 28 pixels plus a 1-pixel gap, and 2 more pixels are added. Three segments
    // give 3 * 29 + 2 = 89 by 20.
    return QSize(segmentCount() * (SegmentWidth + 1) + 2, int(Height));
}

bool TextEditToolbarSegmentedControl::isSelectedForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() && m_segments[size_t(segment)].selected;
}

void TextEditToolbarSegmentedControl::setSelected(bool selected, int segment)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    // In select-one mode, selecting a segment clears all others first. Deselecting leaves the
    // others alone, so the control can end with none selected.
    if (selected && m_mode == TrackingMode::SelectOne) {
        for (Segment &other : m_segments)
            other.selected = false;
    }
    m_segments[size_t(segment)].selected = selected;
    update();
}

bool TextEditToolbarSegmentedControl::isEnabledForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() && m_segments[size_t(segment)].enabled;
}

void TextEditToolbarSegmentedControl::setEnabled(bool enabled, int segment)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    m_segments[size_t(segment)].enabled = enabled;
    update();
}

int TextEditToolbarSegmentedControl::tagForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_segments[size_t(segment)].tag : -1;
}

void TextEditToolbarSegmentedControl::setTag(int tag, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        m_segments[size_t(segment)].tag = tag;
}

int TextEditToolbarSegmentedControl::selectedSegment() const
{
    // Returns the first selected segment; in select-any mode others may be selected too.
    for (int i = 0; i < segmentCount(); ++i) {
        if (m_segments[size_t(i)].selected)
            return i;
    }
    return -1;
}

void TextEditToolbarSegmentedControl::setSelectedSegment(int segment)
{
    for (Segment &each : m_segments)
        each.selected = false;
    // An index out of range, such as -1, leaves no segment selected.
    if (segment >= 0 && segment < segmentCount())
        m_segments[size_t(segment)].selected = true;
    update();
}

void TextEditToolbarSegmentedControl::setToolTip(const QString &toolTip, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        m_segments[size_t(segment)].toolTip = toolTip;
}

QString TextEditToolbarSegmentedControl::toolTipForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_segments[size_t(segment)].toolTip : QString();
}

void TextEditToolbarSegmentedControl::setImage(const QImage &image, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        m_segments[size_t(segment)].image = image;
    update();
}

void TextEditToolbarSegmentedControl::setPressedImage(const QImage &image, int segment)
{
    // These asserts vanish in release builds. The range check below still ignores a bad segment
    // there, while a null image is stored.
    Q_ASSERT_X(!image.isNull(), "setPressedImage", "Invalid parameter not satisfying: image != nil");
    Q_ASSERT_X(segment >= 0 && segment < segmentCount(), "setPressedImage",
               "Invalid parameter not satisfying: (segment >= 0) && (segment < self.segmentCount)");
    if (segment >= 0 && segment < segmentCount())
        m_segments[size_t(segment)].pressedImage = image;
    update();
}

void TextEditToolbarSegmentedControl::setDisabledImage(const QImage &image, int segment)
{
    Q_ASSERT_X(!image.isNull(), "setDisabledImage", "Invalid parameter not satisfying: image != nil");
    Q_ASSERT_X(segment >= 0 && segment < segmentCount(), "setDisabledImage",
               "Invalid parameter not satisfying: (segment >= 0) && (segment < self.segmentCount)");
    if (segment >= 0 && segment < segmentCount())
        m_segments[size_t(segment)].disabledImage = image;
    update();
}

int TextEditToolbarSegmentedControl::segmentAt(const QPoint &point) const
{
    // Drops the 1-pixel left edge and divides by 29. x = 30 gives 29 / 29 = 1. x = 0 gives -1 /
    // 29, which truncates to 0. Any x past the last segment gives -1.
    const int segment = (point.x() - 1) / (SegmentWidth + 1);
    return segment >= 0 && segment < segmentCount() ? segment : -1;
}

void TextEditToolbarSegmentedControl::clickSegment(int segment)
{
    // A disabled control, a disabled segment or -1 from the hit test does nothing and emits
    // nothing.
    if (!isEnabled() || !isEnabledForSegment(segment))
        return;
    // Select-any toggles the segment. Select-one always selects it, so clicking the selected
    // segment keeps it selected and still emits activated.
    if (m_mode == TrackingMode::SelectAny)
        setSelected(!isSelectedForSegment(segment), segment);
    else
        setSelectedSegment(segment);
    emit activated();
}

void TextEditToolbarSegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        clickSegment(segmentAt(event->position().toPoint()));
}

bool TextEditToolbarSegmentedControl::event(QEvent *event)
{
    // The tooltip comes from the segment under the pointer, and an empty one hides any shown tip.
    // The event is consumed in both cases.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipForSegment(segmentAt(help->pos()));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

void TextEditToolbarSegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool disabled = !isEnabled();
    const int n = segmentCount();
    const QImage separator = art(QStringLiteral("TabsSeparator"), disabled);
    // If the separator artwork is missing, its width counts as 1. It is used to size the middle of
    // unselected segments.
    const double separatorWidth = separator.isNull() ? 1.0 : separator.width() / separator.devicePixelRatio();
    // x is the left edge of the current segment. It advances by w, plus 1 for the gap after an
    // unselected segment.
    double x = 0;
    for (int i = 0; i < n; ++i) {
        const Segment &segment = m_segments[size_t(i)];
        const bool s = segment.selected;
        double w = SegmentWidth;
        // A separator fills the gap before segment i only when neither neighbour is selected; a
        // selected neighbour covers that gap itself.
        if (i > 0 && !s && !m_segments[size_t(i - 1)].selected && !separator.isNull())
            painter.drawImage(QPointF(x - 1.0, 0), separator);
        // The outer segments get 1 extra pixel for the border. A selected segment also covers the
        // adjacent gaps.
        if (i == 0) {
            w += 1.0;
            if (n > 1 && s)
                w += 1.0;
        }
        if (i == n - 1) {
            w += 1.0;
            if (i > 0 && s) {
                w += 1.0;
                x -= 1.0;
            }
        }
        // With three segments and the middle one selected, segment 0 spans 0 to 29 and segment 1
        // moves to x = 29 with w = 30, ending at 59. Segment 2 then spans 59 to 88, the same as
        // when nothing is selected.
        if (i > 0 && i < n - 1 && s) {
            w += 2.0;
            x -= 1.0;
        }
        if (s) {
            const QString position = i == 0 ? QStringLiteral("TabsLeft")
                : (i == n - 1 ? QStringLiteral("TabsRight") : QStringLiteral("TabsCenter"));
            drawThreePart(painter, QRectF(x, 0, w, Height), art(position + QStringLiteral("_Pressed_L"), disabled),
                          art(position + QStringLiteral("_Pressed_C"), disabled),
                          art(position + QStringLiteral("_Pressed_R"), disabled));
        } else {
            // m and r are the left edge and width of the stretched middle. They shrink only where
            // an end cap is drawn.
            double m = x;
            double r = w;
            if (i == 0) {
                const QImage cap = art(QStringLiteral("TabsLeft_Normal_L"), disabled);
                const double cw = cap.isNull() ? 0 : cap.width() / cap.devicePixelRatio();
                if (!cap.isNull())
                    painter.drawImage(QPointF(x, 0), cap);
                m += cw;
                r -= cw;
            }
            if (i == n - 1) {
                const QImage cap = art(QStringLiteral("TabsRight_Normal_R"), disabled);
                const double cw = cap.isNull() ? 0 : cap.width() / cap.devicePixelRatio();
                if (!cap.isNull())
                    painter.drawImage(QPointF(x + w - cw, 0), cap);
                // Here the middle ends exactly at the right cap. For other segments the middle
                // runs separatorWidth into the gap, where a later separator may be drawn over it.
                r -= cw + separatorWidth;
            }
            const QImage middle = art(QStringLiteral("TabsCenter_Normal_C"), disabled);
            if (!middle.isNull())
                painter.drawImage(QRectF(m, 0, std::max(0.0, r + separatorWidth), Height), middle);
        }
        // A disabled segment or control takes precedence over the pressed and normal icons.
        const QImage icon = !segment.enabled || disabled ? segment.disabledImage
            : (!s ? segment.image : segment.pressedImage);
        if (!icon.isNull()) {
            // Together with the leftward shift of selected segments, these offsets keep each icon
            // in the same place whether its segment is selected or not.
            double d = 0.0;
            if (i == 0)
                d = 1.0;
            else
                d = (i == n - 1 ? -1.0 : 0.0) + (s ? 1.0 : 0.0);
            painter.drawImage(QPointF(m_iconLeftMargin + x + d, m_iconTopMargin), icon);
        }
        // A selected segment's w already includes the gap, so no extra pixel is added.
        x += w + (s ? 0.0 : 1.0);
    }
}

} // namespace orvane
