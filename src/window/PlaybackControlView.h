#pragma once
// The base of every tag-aware text view: the editor view that, while it is not
// editable (outside edit mode and while the document is read aloud), turns the
// space bar and the arrow keys into playback commands for its delegate. While it
// is editable every key behaves as in the plain editor view.
//
// Reading-mode keys (all acted on when released, so that a held key can mean more):
//  - space: play or stop, whatever the modifiers;
//  - up and down: previous and next paragraph (the caret moves as usual on press);
//  - left and right: a tap jumps one sentence back or forward; held for 0.33 s,
//    rewind or fast-forward starts, and stops when the key is released.
// The keyboard's automatic repeats of a held key are swallowed, the repeated
// releases as well as the repeated presses.
#include "platform/appkit/TextView.h"

#include <memory>

class QKeyEvent;
class QTimer;

namespace orvane {

class PlaybackControlViewDelegate;

class PlaybackControlView : public platform::TextView {
    Q_OBJECT
public:
    /// The hold timer's key: the arrow's character (U+F702 left, U+F703 right).
    static constexpr unsigned LeftArrowKey = 0xF702;
    static constexpr unsigned RightArrowKey = 0xF703;
    /// Time a left or right arrow must be held before rewinding starts: the
    /// single-precision 0.33 widened.
    static constexpr double HoldInterval = static_cast<double>(0.33f);

    explicit PlaybackControlView(QWidget *parent = nullptr);
    ~PlaybackControlView() override;

    /// The owner told of the reading-mode keys (not owned); the document window
    /// sets it when its window is loaded and clears it before it goes away.
    PlaybackControlViewDelegate *playbackControlViewDelegate() const { return m_playbackDelegate; }
    void setPlaybackControlViewDelegate(PlaybackControlViewDelegate *delegate) { m_playbackDelegate = delegate; }

    bool isHoldingLeftArrowFunctionKey() const { return m_holdingLeft; }
    bool isHoldingRightArrowFunctionKey() const { return m_holdingRight; }
    /// The key of the pending hold timer; 0 when none is pending.
    unsigned pendingHoldKey() const;
    /// The hold timer fired (its action; tests call it to skip the wait).
    void timerFired();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

    /// Reading-mode handling of a key press; true when the event was consumed (the
    /// editor view then does not see it).
    virtual bool readingModeKeyPress(QKeyEvent *event);
    /// Reading-mode handling of a key release; true when consumed.
    virtual bool readingModeKeyRelease(QKeyEvent *event);

private:
    void startHoldTimer(unsigned key);
    void cancelHoldTimer();

    PlaybackControlViewDelegate *m_playbackDelegate = nullptr;
    std::unique_ptr<QTimer> m_timer;
    unsigned m_timerKey = 0;
    bool m_holdingLeft = false;
    bool m_holdingRight = false;
};

} // namespace orvane
