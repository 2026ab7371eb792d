#pragma once
// A row of segments that act as buttons, each with an image or a label, a tool
// tip, a width and an enabled state: the toolbar's play and paragraph controls.
// Tracking is momentary: a segment is selected only while the mouse holds it
// down, and stops being selected (it loses its highlight) when the pointer leaves
// it. Subclasses follow the press through the tracking hooks; the plain control
// reports a mouse click with `segmentClicked`.
//
// From the keyboard (Left and Right move between segments, Space or Return
// activates) and from accessibility, a segment reports `activated` instead: the
// control's action, which mouse clicks never send.
#include <QIcon>
#include <QString>
#include <QWidget>

#include <vector>

namespace orvane {

class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget *parent = nullptr);
    ~SegmentedControl() override;

    int segmentCount() const { return int(m_segments.size()); }
    /// New segments are enabled, 3 points wide and empty.
    void setSegmentCount(int count);
    double widthForSegment(int segment) const;
    void setWidth(double width, int segment);
    QIcon imageForSegment(int segment) const;
    void setImage(const QIcon &image, int segment);
    QString labelForSegment(int segment) const;
    void setLabel(const QString &label, int segment);
    QString toolTipForSegment(int segment) const;
    void setToolTip(const QString &toolTip, int segment);
    bool isEnabledForSegment(int segment) const;
    void setEnabled(bool enabled, int segment);
    using QWidget::setEnabled;

    /// The segment held down now; -1 when none.
    int selectedSegment() const { return m_selected; }
    /// The segment under a point of the control; -1 when none.
    int segmentAt(const QPoint &point) const;
    QRect rectForSegment(int segment) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /// A segment was activated from the keyboard or accessibility (the action).
    void activated(int segment);
    /// A mouse press and release on a segment (plain tracking only).
    void segmentClicked(int segment);

protected:
    // Tracking hooks, in the order a press goes through them. The base reports a
    // click on release over a selected segment.
    /// The press began on the selected segment; the answer is ignored by the base.
    virtual bool startTracking(const QPoint &point);
    /// Each move while pressed; false ends the tracking at once (stopTracking follows).
    virtual bool continueTracking(const QPoint &point);
    /// The press ended: released (`mouseIsUp`) or tracking stopped.
    virtual void stopTracking(const QPoint &point, bool mouseIsUp);
    /// The selected segment lost (false) or regained (true) its highlight.
    virtual void setHighlighted(bool highlighted);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Segment {
        double width = 3.0;
        QIcon image;
        QString label;
        QString toolTip;
        bool enabled = true;
    };
    bool validSegment(int segment) const { return segment >= 0 && segment < segmentCount(); }
    void endTracking(const QPoint &point, bool mouseIsUp);

    std::vector<Segment> m_segments;
    int m_selected = -1;
    int m_pressed = -1;
    int m_focused = 0;
    bool m_tracking = false;
};

} // namespace orvane
