#pragma once
// The base of every tag-aware text view: the editor view that, while it is not
// editable (outside edit mode and while the document is read aloud), turns the
// space bar and the arrow keys into playback commands for its delegate. While it
// is editable every key behaves as in the plain editor view.
//
// The reading-mode keys themselves live in two hooks, readingModeKeyPress and
// readingModeKeyRelease, which see every key event first; until they are built
// they handle nothing and every key goes to the editor view.
#include "platform/appkit/TextView.h"

class QKeyEvent;

namespace orvane {

class PlaybackControlViewDelegate;

class PlaybackControlView : public platform::TextView {
    Q_OBJECT
public:
    explicit PlaybackControlView(QWidget *parent = nullptr);
    ~PlaybackControlView() override;

    /// The owner told of the reading-mode keys (not owned); the document window
    /// sets it when its window is loaded and clears it before it goes away.
    PlaybackControlViewDelegate *playbackControlViewDelegate() const { return m_playbackDelegate; }
    void setPlaybackControlViewDelegate(PlaybackControlViewDelegate *delegate) { m_playbackDelegate = delegate; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

    /// Reading-mode handling of a key press; true when the event was consumed (the
    /// editor view then does not see it). The base consumes nothing.
    virtual bool readingModeKeyPress(QKeyEvent *event);
    /// Reading-mode handling of a key release; true when consumed. The base consumes nothing.
    virtual bool readingModeKeyRelease(QKeyEvent *event);

private:
    PlaybackControlViewDelegate *m_playbackDelegate = nullptr;
};

} // namespace orvane
