#pragma once
// A deterministic bench for the playback engine:
//  - the fake engine behind a real synthesizer, whose sinks are null sinks paced
//    by a manual audio clock (no audio is heard until the test moves the clock);
//  - the main-thread queue, drained by the test;
//  - a fake timer source with its own clock for the engine's 0.33 s timers;
//  - a recording delegate that, like the reading window, selects every range it
//    is told.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/AttributedString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/speech/FakeSynthesizer.h"
#include "platform/speech/SpeechClock.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "speech/SpeechController.h"
#include "speech/SpeechTimerSource.h"
#include "tags/ControlTag.h"

namespace orvane {
class VoicesManager;
}

namespace orvane::test {

struct MemorySettings;

/// Timers that fire only when the test moves their clock on.
class FakeSpeechTimerSource final : public SpeechTimerSource {
public:
    std::unique_ptr<Timer> scheduledTimer(double interval, bool repeats, std::function<void()> action) override;
    /// Moves the clock on, firing every timer that falls due on the way, in order.
    void advance(double seconds);
    /// Timers that still run.
    int activeTimers() const;
    /// Timers made so far.
    int createdTimers() const { return m_created; }
    /// The next request gives no timer.
    bool failNext = false;
    double now() const { return m_now; }

    struct Entry {
        double due = 0;
        double interval = 0;
        bool repeats = false;
        bool valid = true;
        std::function<void()> action;
    };

private:
    std::vector<std::weak_ptr<Entry>> m_entries;
    double m_now = 0;
    int m_created = 0;
};

/// Records what the engine tells it, as short lines ("start", "stop",
/// "range 4+5", "language en", "voice Ada", "rate 180", "volume 1").
class RecordingDelegate final : public SpeechControllerDelegate {
public:
    const platform::AttributedString *textToSpeakForSpeechController(SpeechController *) override
    {
        ++textRequests;
        return &text;
    }
    platform::Range selectedRangeForSpeechController(SpeechController *) override { return selection; }
    bool speechControllerShouldUseLanguageAutoDetection(SpeechController *) override { return false; }
    bool speechControllerShouldIgnoreTags(SpeechController *) override { return false; }
    void speechDidStartForSpeechController(SpeechController *) override { events << QStringLiteral("start"); }
    void speechDidStopForSpeechController(SpeechController *) override { events << QStringLiteral("stop"); }
    void speechControllerSpeakingRangeDidChange(SpeechController *, platform::Range range) override;
    void speechControllerLanguageCodeDidChangeByTag(SpeechController *, const QString &code) override;
    void speechControllerVoiceDidChangeByTag(SpeechController *, const OVVoiceIdentifierPtr &voice) override;
    void speechControllerRateDidChangeByTag(SpeechController *, double rate) override;
    void speechControllerVolumeDidChangeByTag(SpeechController *, double volume) override;

    /// The events whose line starts with `prefix`.
    QStringList only(const QString &prefix) const;
    /// The texts of the reported ranges.
    QStringList rangeTexts() const;

    platform::AttributedString text;
    platform::Range selection;
    QStringList events;
    std::vector<platform::Range> ranges;
    int textRequests = 0;
    /// Called after each range report (for delegates that act on it).
    std::function<void(platform::Range)> onRange;
};

/// The opening and closing tag of a local pair: `auto [open, close] = tagPair<RateTag>(360.0);`.
template <class Tag, class... Values> std::pair<std::shared_ptr<Tag>, std::shared_ptr<Tag>> tagPair(Values... values)
{
    auto open = std::make_shared<Tag>(values..., ControlTagScopeLocalBegin);
    auto close = std::make_shared<Tag>(values..., ControlTagScopeLocalEnd);
    close->reuseValueFromTag(open);
    close->setTagId(open->tagId());
    return {open, close};
}

/// Tagged text: `TaggedText t; t << "Hello " << tag << "world"; t.text`.
struct TaggedText {
    TaggedText &operator<<(const char *piece);
    TaggedText &operator<<(const QString &piece);
    TaggedText &operator<<(const std::shared_ptr<ControlTag> &tag);
    platform::AttributedString text;
};

/// The engine over the fake synthesizer with English ("Ada", en-us, the default
/// language) and German ("Bernd", de) voices, highlighting word by word.
class SpeechControllerHarness {
public:
    SpeechControllerHarness();
    /// The engine over another synthesizer engine (e.g. espeak-ng), whose sinks
    /// are unpaced null sinks unless `sinks` makes others; `languages` are the
    /// active language codes.
    SpeechControllerHarness(std::shared_ptr<platform::SynthesizerBackend> engine, const QStringList &languages,
                            platform::AudioSinkFactory sinks = {});
    ~SpeechControllerHarness();

    /// Sets the delegate's text and caret.
    void setText(const platform::AttributedString &text, uint64_t caret = 0);
    void setText(const QString &text, uint64_t caret = 0) { setText(platform::AttributedString(text), caret); }
    /// Lets queued reports arrive and the audio clock run on by `milliseconds`.
    void runAudio(int milliseconds);
    /// Runs the queue and the audio clock until `condition` holds (false after
    /// about `maxAudioMs` of audio time).
    bool runUntil(const std::function<bool()> &condition, int maxAudioMs = 60000);
    /// Reads until the engine stops by itself.
    bool runToStop(int maxAudioMs = 60000);
    /// Runs the queue without moving any clock.
    void drain();

    OVVoiceIdentifierPtr voiceId(const QString &name) const;
    QString voiceName(const OVVoiceIdentifierPtr &id) const;
    /// Waits (in real time, without moving the audio clock) until the engine has
    /// synthesised a piece that `match` accepts.
    bool waitForRequest(const std::function<bool(const platform::SynthesisRequest &)> &match, int timeoutMs = 3000);
    /// The engine requests (pieces of utterances) synthesised so far.
    std::vector<platform::SynthesisRequest> requests() const { return backend ? backend->requests() : decltype(backend->requests()){}; }
    int stateNotifications() const { return m_stateNotifications; }

    std::shared_ptr<platform::FakeSynthesizer> backend;
    std::shared_ptr<platform::ManualSpeechClock> audioClock;
    std::unique_ptr<platform::SpeechSynthesizer> synthesizer;
    std::unique_ptr<MemorySettings> settings;
    std::unique_ptr<VoicesManager> voices;
    platform::NotificationCenter center;
    FakeSpeechTimerSource timers;
    RecordingDelegate delegate;
    std::unique_ptr<SpeechController> controller;

private:
    void setUp(std::shared_ptr<platform::SynthesizerBackend> engine, platform::AudioSinkFactory sinks,
               const QStringList &languages);

    int m_stateNotifications = 0;
};

/// An unpaced sink that keeps every sample it plays, so that what the speakers
/// would have heard can be measured; all sinks made by one factory append to
/// the same recording, one utterance after the other.
class RecordingAudioSink final : public platform::AudioSink {
public:
    explicit RecordingAudioSink(std::shared_ptr<std::vector<int16_t>> recording) : m_recording(std::move(recording)) {}
    bool start(platform::PlaybackQueue *queue) override;
    void suspend() override { m_running = false; }
    void resume() override { m_running = true; }
    void stop() override;
    uint64_t playedSamples() const override { return m_played; }
    void pump() override;

    /// A factory whose sinks record into `recording`.
    static platform::AudioSinkFactory factory(std::shared_ptr<std::vector<int16_t>> recording);

private:
    std::shared_ptr<std::vector<int16_t>> m_recording;
    platform::PlaybackQueue *m_queue = nullptr;
    bool m_running = false;
    uint64_t m_played = 0;
};

/// The identifier of the installed voice whose synthesizer identifier is `identifier`
/// ("espeak-ng:gmw/en-US"); null when there is none.
OVVoiceIdentifierPtr espeakVoice(VoicesManager &voices, const QString &identifier);

/// Readable names of the states for messages.
const char *stateName(SpeechControllerState state);

} // namespace orvane::test
