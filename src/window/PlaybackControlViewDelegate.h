#pragma once
// What a reading-mode text view tells its owner (the document window): play or
// stop, sentence and paragraph jumps, and rewind or fast-forward while an arrow
// key is held. Every operation is required. Main thread only.

namespace orvane {

class PlaybackControlView;

class PlaybackControlViewDelegate {
public:
    virtual ~PlaybackControlViewDelegate() = default;

    /// Space released.
    virtual void playbackControlViewDidPlayOrStopSpeech(PlaybackControlView &view) = 0;
    /// Asked when the left arrow goes down and no hold timer is pending.
    virtual bool playbackControlViewAllowRewindBack(PlaybackControlView &view) = 0;
    /// Asked when the right arrow goes down and no hold timer is pending.
    virtual bool playbackControlViewAllowRewindForward(PlaybackControlView &view) = 0;
    /// The left arrow has been held long enough: rewinding starts.
    virtual void playbackControlViewDidStartRewindBack(PlaybackControlView &view) = 0;
    /// The right arrow has been held long enough: fast-forward starts.
    virtual void playbackControlViewDidStartRewindForward(PlaybackControlView &view) = 0;
    /// The left arrow was released after rewinding started.
    virtual void playbackControlViewDidStopRewindBack(PlaybackControlView &view) = 0;
    /// The right arrow was released after fast-forward started.
    virtual void playbackControlViewDidStopRewindForward(PlaybackControlView &view) = 0;
    /// The left arrow was released before the hold began.
    virtual void playbackControlViewDidGotoPreviousSentence(PlaybackControlView &view) = 0;
    /// The right arrow was released before the hold began.
    virtual void playbackControlViewDidGotoNextSentence(PlaybackControlView &view) = 0;
    /// The up arrow was released.
    virtual void playbackControlViewDidGotoPreviousParagraph(PlaybackControlView &view) = 0;
    /// The down arrow was released.
    virtual void playbackControlViewDidGotoNextParagraph(PlaybackControlView &view) = 0;
};

} // namespace orvane
