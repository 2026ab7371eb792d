#pragma once
// The segmented control of the formatting bar (bold/italic/underline and the
// alignments), drawn from the bar's own artwork: a strip of left, centre and
// right caps with separators between unselected segments, and per segment an
// icon for the normal, pressed and disabled states. A segment acts on mouse-down.
#include <QImage>
#include <QWidget>

#include <vector>

namespace orvane {

class TextEditToolbarSegmentedControl : public QWidget {
    Q_OBJECT
public:
    enum class TrackingMode { SelectOne, SelectAny };

    explicit TextEditToolbarSegmentedControl(int segmentCount, TrackingMode mode, QWidget *parent = nullptr);

    int segmentCount() const { return int(m_segments.size()); }
    bool isSelectedForSegment(int segment) const;
    void setSelected(bool selected, int segment);
    bool isEnabledForSegment(int segment) const;
    void setEnabled(bool enabled, int segment);
    using QWidget::setEnabled;
    int tagForSegment(int segment) const;
    void setTag(int tag, int segment);
    /// The selected segment of a select-one control; -1 when none.
    int selectedSegment() const;
    void setSelectedSegment(int segment);
    void setToolTip(const QString &toolTip, int segment);
    QString toolTipForSegment(int segment) const;

    void setImage(const QImage &image, int segment);
    /// Both require an image and a segment of the control (checked, a programming error otherwise).
    void setPressedImage(const QImage &image, int segment);
    void setDisabledImage(const QImage &image, int segment);
    void setIconLeftMargin(double margin) { m_iconLeftMargin = margin; }
    void setIconTopMargin(double margin) { m_iconTopMargin = margin; }

    /// Clicks segment `segment` as the mouse would.
    void clickSegment(int segment);

    QSize sizeHint() const override;

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Segment {
        bool selected = false;
        bool enabled = true;
        int tag = 0;
        QString toolTip;
        QImage image, pressedImage, disabledImage;
    };
    int segmentAt(const QPoint &point) const;

    std::vector<Segment> m_segments;
    TrackingMode m_mode;
    double m_iconLeftMargin = 6.0;
    double m_iconTopMargin = 6.0;
    static constexpr int SegmentWidth = 28;
};

} // namespace orvane
