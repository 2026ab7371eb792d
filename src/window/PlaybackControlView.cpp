/*
 * Turns arrow and space keys into playback commands when the text view is not editable; otherwise
 * the keys go to the text view. A left or right press starts a one-shot hold timer if the delegate
 * allows rewinding in that direction. If the timer fires before the release, a rewind starts and
 * the release stops it; otherwise the release moves by one sentence. Up, down and space act only
 * on release. m_timer, m_timerKey and the two holding flags carry this state between the press,
 * the timer and the release.
 */
#include "window/PlaybackControlView.h"

#include "window/PlaybackControlViewDelegate.h"

#include <QKeyEvent>
#include <QTimer>

#include <cmath>

namespace orvane {

namespace {

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

PlaybackControlView::PlaybackControlView(QWidget *parent) : platform::TextView(parent) {}

PlaybackControlView::~PlaybackControlView() { cancelHoldTimer(); }

void PlaybackControlView::keyPressEvent(QKeyEvent *event)
{
    if (readingModeKeyPress(event)) {
        event->accept();
        return;
    }
    platform::TextView::keyPressEvent(event);
}

void PlaybackControlView::keyReleaseEvent(QKeyEvent *event)
{
    if (readingModeKeyRelease(event)) {
        event->accept();
        return;
    }
    platform::TextView::keyReleaseEvent(event);
}

unsigned PlaybackControlView::pendingHoldKey() const
{
    // The key counts as pending only while a timer exists, so a leftover m_timerKey is never read
    // as pending.
    return m_timer ? m_timerKey : 0;
}

void PlaybackControlView::startHoldTimer(unsigned key)
{
    // Replacing m_timer destroys any earlier timer; readingModeKeyPress calls this only when no
    // timer is pending.
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(int(std::lround(HoldInterval * 1000)));
    m_timerKey = key;
    // Qt runs the loops of held buttons and open menus through the same event
    // dispatcher, so the timer also fires while events are being tracked.
    connect(m_timer.get(), &QTimer::timeout, this, &PlaybackControlView::timerFired);
    m_timer->start();
}

void PlaybackControlView::cancelHoldTimer()
{
    if (m_timer) {
        m_timer->stop();
        m_timer.reset();
    }
    // Clearing the key keeps the stored key at 0 after a cancel, even when no timer existed.
    m_timerKey = 0;
}

void PlaybackControlView::timerFired()
{
    // The key must be read before cancelHoldTimer clears it.
    const unsigned key = pendingHoldKey();
    cancelHoldTimer();
    if (!m_playbackDelegate)
        return;
    if (key == RightArrowKey) {
        m_holdingRight = true;
        m_playbackDelegate->playbackControlViewDidStartRewindForward(*this);
    } else if (key == LeftArrowKey) {
        m_holdingLeft = true;
        m_playbackDelegate->playbackControlViewDidStartRewindBack(*this);
    }
}

bool PlaybackControlView::readingModeKeyPress(QKeyEvent *event)
{
    if (isEditable() || !isArrow(event->key()))
        return false;
    // Auto-repeated presses are swallowed, so a held arrow neither restarts the timer nor moves
    // the caret.
    if (event->isAutoRepeat())
        return true;
    const bool right = event->key() == Qt::Key_Right;
    if (!right && event->key() != Qt::Key_Left)
        return false; // up and down move the caret as usual
    (right ? m_holdingRight : m_holdingLeft) = false;
    // Only one hold timer runs at a time: with one pending, or with no delegate, the press is
    // consumed without arming another.
    if (m_timer || !m_playbackDelegate)
        return true;
    const bool allowed = right ? m_playbackDelegate->playbackControlViewAllowRewindForward(*this)
                               : m_playbackDelegate->playbackControlViewAllowRewindBack(*this);
    if (allowed)
        startHoldTimer(right ? RightArrowKey : LeftArrowKey);
    return true;
}

bool PlaybackControlView::readingModeKeyRelease(QKeyEvent *event)
{
    if (isEditable())
        return false;
    const int key = event->key();
    if (key != Qt::Key_Space && !isArrow(key))
        return false;
    // A held key repeats as release and press pairs here: only the real release counts.
    if (event->isAutoRepeat())
        return true;
    PlaybackControlViewDelegate *delegate = m_playbackDelegate;
    // Space acts only on release; its press goes on to the text view.
    if (key == Qt::Key_Space) {
        if (delegate)
            delegate->playbackControlViewDidPlayOrStopSpeech(*this);
        return true;
    }
    const unsigned pending = pendingHoldKey();
    switch (key) {
    case Qt::Key_Up:
        if (delegate)
            delegate->playbackControlViewDidGotoPreviousParagraph(*this);
        break;
    case Qt::Key_Down:
        if (delegate)
            delegate->playbackControlViewDidGotoNextParagraph(*this);
        break;
    case Qt::Key_Left: {
        // Only a timer armed for this key is cancelled; one armed for the right arrow keeps
        // running.
        if (pending == LeftArrowKey)
            cancelHoldTimer();
        const bool held = m_holdingLeft;
        m_holdingLeft = false;
        if (delegate) {
            // held is true only if the timer fired during this press, so the release stops the
            // rewind instead of moving one sentence.
            if (held)
                delegate->playbackControlViewDidStopRewindBack(*this);
            else
                delegate->playbackControlViewDidGotoPreviousSentence(*this);
        }
        break;
    }
    case Qt::Key_Right: {
        if (pending == RightArrowKey)
            cancelHoldTimer();
        const bool held = m_holdingRight;
        m_holdingRight = false;
        if (delegate) {
            if (held)
                delegate->playbackControlViewDidStopRewindForward(*this);
            else
                delegate->playbackControlViewDidGotoNextSentence(*this);
        }
        break;
    }
    }
    return true;
}

} // namespace orvane
