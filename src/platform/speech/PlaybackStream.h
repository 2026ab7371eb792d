#pragma once
// Main-thread end of one utterance played through an AudioSink: feeds the sink,
// fires word reports when playback reaches their sample, pauses at the point
// asked for and reports the end once the last sample has been heard. When the
// sound device stops working in the middle, the stream stops and reports the
// failure instead of an end.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AudioSink.h"
#include "PlaybackQueue.h"
#include "SpeechTypes.h"

namespace orvane::platform {

class PlaybackStream final : public QObject {
    Q_OBJECT
public:
    /// `onWord`, `onDone` and `onFailed` are called on the main thread from pump();
    /// each may destroy the stream. After `onFailed` nothing more is reported.
    PlaybackStream(std::shared_ptr<PlaybackQueue> queue, AudioSinkFactory sinkFactory,
                   std::function<void(Range)> onWord, std::function<void()> onDone,
                   std::function<void(const QString &reason)> onFailed = {});
    ~PlaybackStream() override;

    /// Takes what is due: audio into the sink, word reports, the end.
    void pump();
    void pause(SpeechPauseMode mode);
    void resume();
    /// Stops the sink; nothing is reported afterwards.
    void stop();

    const PlaybackQueue &queue() const { return *m_queue; }

private:
    void startSink();

    std::shared_ptr<PlaybackQueue> m_queue;
    AudioSinkFactory m_sinkFactory;
    std::unique_ptr<AudioSink> m_sink;
    std::function<void(Range)> m_onWord;
    std::function<void()> m_onDone;
    std::function<void(const QString &)> m_onFailed;
    QString m_failure;
    std::vector<SpeechEvent> m_events;
    size_t m_nextEvent = 0;
    std::optional<SpeechEvent::Kind> m_pauseAt;
    bool m_paused = false;
    bool m_stopped = false;
    QTimer m_timer;
};

} // namespace orvane::platform
