#pragma once
// Where played audio goes: a sound device, or nothing at the pace of a clock.
// A sink reads its samples from a PlaybackQueue and says how many have been heard;
// it lives on the main thread.
#include <QString>

#include <functional>
#include <memory>

namespace orvane::platform {

class PlaybackQueue;
class AudioSink;

using AudioSinkFactory = std::function<std::unique_ptr<AudioSink>()>;

class AudioSink {
public:
    virtual ~AudioSink() = default;
    /// Starts taking samples from `queue` (which outlives the sink's use of it).
    /// False when the device cannot be opened.
    virtual bool start(PlaybackQueue *queue) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    /// Samples of the queue heard so far.
    virtual uint64_t playedSamples() const = 0;
    /// Lets the sink take what it is due now; called when data arrived and on a timer.
    virtual void pump() {}
    /// Called by the sink when it has played on by itself (device or clock).
    void setProgressHandler(std::function<void()> handler) { m_progress = std::move(handler); }
    /// Called by the sink, at most once, when its device stopped working in the
    /// middle of playback (unplugged, its server gone); the text says what happened.
    /// The sink plays nothing more afterwards.
    void setFailureHandler(std::function<void(const QString &)> handler) { m_failure = std::move(handler); }

    /// The sound device when there is one, otherwise a null sink paced by the steady clock.
    static std::unique_ptr<AudioSink> createDefault();

protected:
    void reportProgress()
    {
        if (m_progress)
            m_progress();
    }
    void reportFailure(const QString &reason)
    {
        if (m_failed)
            return;
        m_failed = true;
        if (m_failure)
            m_failure(reason);
    }

private:
    std::function<void()> m_progress;
    std::function<void(const QString &)> m_failure;
    bool m_failed = false;
};

} // namespace orvane::platform
