#pragma once
// Audio of one utterance on its way to the speakers: the worker writes blocks
// of samples, runs of silence (kept as a count, never as samples) and events;
// the playback side on the main thread reads the audio and takes the events.
// Thread-safe; at most HighWaterSamples are held ahead of the reader.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "SpeechOutput.h"
#include "SpeechTypes.h"

namespace orvane::platform {

class PlaybackQueue final : public SpeechOutput {
public:
    /// Ten seconds of audio ahead of the reader.
    static constexpr uint64_t HighWaterSamples = 10 * SpeechSampleRate;
    /// After the first samples, the reader is told about new audio once a second of
    /// it has gathered (it also reads on its own timer), which keeps wake-ups few.
    static constexpr uint64_t NotifyBatchSamples = SpeechSampleRate;

    /// `dataAvailable` is called (from the worker) when the first samples, a further
    /// batch of them or the end were written and no earlier call is still unanswered; `spaceAvailable` (from the
    /// reader) when the worker may write again.
    PlaybackQueue(std::function<void()> dataAvailable, std::function<void()> spaceAvailable);

    bool canAccept() const override;
    void writeSamples(const int16_t *samples, size_t count) override;
    void writeSilence(uint64_t count) override;
    void addEvent(const SpeechEvent &event) override;
    void finish() override;
    void abandon() override;

    /// Reader side. Copies up to `max` samples (silence as zeros); returns how many.
    size_t read(int16_t *destination, size_t max);
    /// Drops up to `max` samples as if played; returns how many.
    uint64_t skip(uint64_t max);
    /// Samples read or skipped so far.
    uint64_t readPosition() const;
    /// Samples written so far.
    uint64_t writePosition() const;
    /// Samples held and not yet read (silence included).
    uint64_t buffered() const;
    /// Moves the events written so far into `out` (in the order written).
    void takeEvents(std::vector<SpeechEvent> &out);
    /// The worker has written the whole utterance.
    bool isFinished() const;
    /// Called by the reader before it reads, so that the next write notifies again.
    void acknowledgeNotification();
    /// Most bytes of sample data held at any one time (for tests).
    size_t peakBytes() const;

private:
    struct Block {
        std::vector<int16_t> samples;
        uint64_t silence = 0;
        uint64_t consumed = 0;
        uint64_t size() const { return samples.empty() ? silence : samples.size(); }
    };
    uint64_t consume(int16_t *destination, uint64_t max);
    /// Called with the mutex held: whether the reader should hear of the new audio now.
    bool notificationDueLocked();
    void notifyData();

    mutable std::mutex m_mutex;
    std::deque<Block> m_blocks;
    std::vector<SpeechEvent> m_events;
    uint64_t m_written = 0;
    uint64_t m_read = 0;
    uint64_t m_notifiedWritten = 0;
    bool m_notifiedOnce = false;
    size_t m_bytes = 0;
    size_t m_peakBytes = 0;
    bool m_finished = false;
    std::atomic<bool> m_notifyPending{false};
    std::function<void()> m_dataAvailable;
    std::function<void()> m_spaceAvailable;
};

} // namespace orvane::platform
