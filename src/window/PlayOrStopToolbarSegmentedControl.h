#pragma once
// The toolbar's three-segment play control: previous sentence or rewind, play or
// stop, next sentence or fast-forward. A press that lasts 0.33 s is a hold (the
// delegate's rewind and fast-forward), a shorter one a click; see
// PlayOrStopToolbarSegmentedCell. Keyboard and accessibility activations come
// through the control's `activated` signal instead.
#include "window/PlayOrStopToolbarSegmentedCell.h"
#include "window/SegmentedControl.h"

namespace orvane {

class PlayOrStopToolbarSegmentedControl : public SegmentedControl {
    Q_OBJECT
public:
    explicit PlayOrStopToolbarSegmentedControl(QWidget *parent = nullptr);
    ~PlayOrStopToolbarSegmentedControl() override;

    PlaybackControlDelegate *delegate() const { return m_cell.delegate(); }
    void setDelegate(PlaybackControlDelegate *delegate) { m_cell.setDelegate(delegate); }
    PlayOrStopToolbarSegmentedCell &cell() { return m_cell; }

protected:
    bool startTracking(const QPoint &point) override;
    bool continueTracking(const QPoint &point) override;
    void stopTracking(const QPoint &point, bool mouseIsUp) override;
    void setHighlighted(bool highlighted) override;

private:
    PlayOrStopToolbarSegmentedCell m_cell;
};

} // namespace orvane
