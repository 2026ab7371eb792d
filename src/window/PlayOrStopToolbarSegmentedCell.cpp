/*
 * Turns the owning control's press, highlight and release calls into click or hold callbacks on
 * the delegate. startTracking arms a one-shot timer only when the delegate allows holding, and
 * mouseClickTimerFired sets m_isHoldingOn. stopTracking or a lost highlight then reads that flag
 * to choose between stopping a hold and reporting a click. The timer is owned here and is
 * cancelled by each of these calls and by the destructor.
 */
#include "window/PlayOrStopToolbarSegmentedCell.h"

#include "window/PlaybackControlDelegate.h"
#include "window/SegmentedControl.h"

#include <cmath>

namespace orvane {

PlayOrStopToolbarSegmentedCell::PlayOrStopToolbarSegmentedCell(SegmentedControl &control) : m_control(control) {}

PlayOrStopToolbarSegmentedCell::~PlayOrStopToolbarSegmentedCell() { invalidateTimer(); }

void PlayOrStopToolbarSegmentedCell::invalidateTimer()
{
    if (m_timer) {
        m_timer->stop();
        m_timer.reset();
    }
}

bool PlayOrStopToolbarSegmentedCell::startTracking()
{
    // Each press starts from a clean state and drops any timer left from an earlier press.
    m_isHoldingOn = false;
    m_shouldStopMouseTracking = false;
    invalidateTimer();
    if (m_delegate && m_delegate->segmentedControlShouldExecuteHoldingModeForSegment(m_control, m_control.selectedSegment())) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        // HoldInterval is 0.33 widened from float, so the rounded interval is 330 ms.
        m_timer->setInterval(int(std::lround(HoldInterval * 1000)));
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { mouseClickTimerFired(); });
        m_timer->start();
    }
    return true;
}

void PlayOrStopToolbarSegmentedCell::mouseClickTimerFired()
{
    invalidateTimer();
    const int segment = m_control.selectedSegment();
    // With no segment selected there is nothing to hold, so the timer simply ends.
    if (segment == -1)
        return;
    m_isHoldingOn = true;
    if (m_delegate)
        m_delegate->segmentedControlSegmentStartHolding(m_control, segment);
}

void PlayOrStopToolbarSegmentedCell::stopTracking(bool)
{
    invalidateTimer();
    if (m_isHoldingOn) {
        m_isHoldingOn = false;
        if (m_delegate)
            m_delegate->segmentedControlSegmentStopHolding(m_control, m_control.selectedSegment());
    } else if (m_control.selectedSegment() != -1) {
        if (m_delegate)
            m_delegate->segmentedControlSegmentClicked(m_control, m_control.selectedSegment());
    }
    m_shouldStopMouseTracking = false;
}

void PlayOrStopToolbarSegmentedCell::setHighlighted(bool highlighted)
{
    // Regaining the highlight changes nothing; losing it cancels a pending hold and makes
    // continueTracking return false.
    if (highlighted)
        return;
    invalidateTimer();
    m_shouldStopMouseTracking = true;
    const int segment = m_control.selectedSegment();
    if (m_isHoldingOn && segment != -1) {
        m_isHoldingOn = false;
        if (m_delegate)
            m_delegate->segmentedControlSegmentStopHolding(m_control, segment);
    }
}

} // namespace orvane
