#pragma once
// A sink without a device: samples count as heard as the clock moves on (22050
// per second), or all at once when there is no clock (as fast as they come).
#include <memory>

#include "AudioSink.h"
#include "SpeechClock.h"

namespace orvane::platform {

class NullAudioSink final : public AudioSink {
public:
    /// `clock` null: not paced.
    explicit NullAudioSink(std::shared_ptr<SpeechClock> clock);
    ~NullAudioSink() override;

    bool start(PlaybackQueue *queue) override;
    void suspend() override;
    void resume() override;
    void stop() override;
    uint64_t playedSamples() const override { return m_played; }
    void pump() override;

private:
    std::shared_ptr<SpeechClock> m_clock;
    int m_observerKey = 0;
    PlaybackQueue *m_queue = nullptr;
    bool m_running = false;
    int64_t m_last = 0;
    /// Nanoseconds × sample rate not yet turned into whole samples.
    int64_t m_remainder = 0;
    uint64_t m_played = 0;
};

} // namespace orvane::platform
