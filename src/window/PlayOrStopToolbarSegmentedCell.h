#pragma once
// The click-or-hold logic of the toolbar's play control. A press asks the
// delegate whether holding may start something; if so a one-shot 0.33 s timer
// runs, and when it fires while a segment is still pressed the hold starts. The
// release then ends the hold, or, when no hold started, is a click. A press that
// leaves its segment while holding ends the hold at once and stops the tracking.
//
//   idle → (press, holding allowed) timer pending → release before 0.33 s: click
//                                                 → timer fires: holding → release
//                                                   or highlight lost: hold stopped
#include <QTimer>

#include <memory>

namespace orvane {

class PlaybackControlDelegate;
class SegmentedControl;

class PlayOrStopToolbarSegmentedCell {
public:
    /// The single-precision 0.33 widened: the time a press must last to hold.
    static constexpr double HoldInterval = static_cast<double>(0.33f);

    explicit PlayOrStopToolbarSegmentedCell(SegmentedControl &control);
    ~PlayOrStopToolbarSegmentedCell();

    PlaybackControlDelegate *delegate() const { return m_delegate; }
    /// Not owned.
    void setDelegate(PlaybackControlDelegate *delegate) { m_delegate = delegate; }

    /// The press began (on the control's selected segment).
    bool startTracking();
    /// Whether tracking goes on.
    bool continueTracking() const { return !m_shouldStopMouseTracking; }
    /// The press ended.
    void stopTracking(bool mouseIsUp);
    /// The selected segment lost or regained its highlight.
    void setHighlighted(bool highlighted);
    /// The hold timer fired (its action; tests call it to skip the wait).
    void mouseClickTimerFired();

    bool isHoldingOn() const { return m_isHoldingOn; }
    bool shouldStopMouseTracking() const { return m_shouldStopMouseTracking; }
    bool hasPendingTimer() const { return m_timer != nullptr; }

private:
    void invalidateTimer();

    SegmentedControl &m_control;
    PlaybackControlDelegate *m_delegate = nullptr;
    std::unique_ptr<QTimer> m_timer;
    bool m_isHoldingOn = false;
    bool m_shouldStopMouseTracking = false;
};

} // namespace orvane
