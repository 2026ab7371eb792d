#pragma once
// The speech synthesizer as the rest of the program sees it: installed voices,
// speech channels that speak strings with embedded commands, channel properties
// and the word and speech-done callbacks. Every call returns a status code (0
// success). Calls may come from any thread; callbacks always run on the main
// thread, and never for an utterance that was stopped.
//
// One engine serves the process: all synthesis runs on one worker thread, and
// each channel keeps its own voice, rate, volume and modes and hands them over
// with every utterance.
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

#include "AudioSink.h"
#include "SpeechTypes.h"
#include "SynthesizerBackend.h"

namespace orvane::platform {

class SpeechSynthesizer {
public:
    /// `sinkFactory` makes the sink of each utterance played to the speakers;
    /// empty: the sound device, or a null sink paced by the steady clock.
    explicit SpeechSynthesizer(std::shared_ptr<SynthesizerBackend> backend, AudioSinkFactory sinkFactory = {});
    ~SpeechSynthesizer();
    SpeechSynthesizer(const SpeechSynthesizer &) = delete;
    SpeechSynthesizer &operator=(const SpeechSynthesizer &) = delete;

    /// The program's synthesizer (espeak-ng), made on first use unless one was installed.
    static SpeechSynthesizer &shared();
    /// Replaces the program's synthesizer (tests install one over a FakeSynthesizer).
    static void installShared(std::unique_ptr<SpeechSynthesizer> synthesizer);

    // Voices ------------------------------------------------------------------

    /// Number of installed voices.
    SpeechStatusCode countVoices(int64_t *count);
    /// The voice at `index`, from 1 to the count.
    SpeechStatusCode voiceAtIndex(int64_t index, SpeechVoiceSpec *voice);
    /// Description of `voice`; null: of the default voice.
    SpeechStatusCode voiceDescription(const SpeechVoiceSpec *voice, SpeechVoiceDescription *description);
    /// All installed voices, in listing order (each engine voice followed by its variant).
    std::vector<SpeechVoiceDescription> voices();
    /// The installed voice with this identifier ("espeak-ng:gmw/en-US").
    std::optional<SpeechVoiceDescription> voiceWithIdentifier(const QString &identifier);
    /// The voice for the system locale (QLocale::system()); none without voices.
    std::optional<SpeechVoiceDescription> defaultVoice();
    /// Reads the engine's voice list again.
    void reloadVoices();

    // Channels ----------------------------------------------------------------

    /// Opens a channel for `voice` (null: the default voice).
    SpeechStatusCode speechChannelNew(const SpeechVoiceSpec *voice, SpeechChannel *channel);
    /// Stops the channel's speech and closes it; its handle is then unknown.
    SpeechStatusCode speechChannelDispose(SpeechChannel channel);
    /// Starts speaking `text`, stopping what the channel was saying (without a done report).
    SpeechStatusCode speakString(SpeechChannel channel, const QString &text);
    /// Stops at once; no report of the stopped utterance follows. Idle channel: 0.
    SpeechStatusCode stopSpeech(SpeechChannel channel);
    /// Pauses at once, or at the next word or sentence boundary. Idle or paused: 0.
    SpeechStatusCode pauseSpeechAt(SpeechChannel channel, SpeechPauseMode mode);
    /// Resumes a paused channel. Not paused: 0.
    SpeechStatusCode continueSpeech(SpeechChannel channel);
    /// Reads a property (types in SpeechTypes.h).
    SpeechStatusCode copySpeechProperty(SpeechChannel channel, SpeechProperty property, QVariant *value);
    /// Writes a property; rate, volume, pitch and modes take effect with the next speakString.
    SpeechStatusCode setSpeechProperty(SpeechChannel channel, SpeechProperty property, const QVariant &value);
    SpeechStatusCode setSpeechDoneCallback(SpeechChannel channel, SpeechDoneCallback callback);
    SpeechStatusCode setWordCallback(SpeechChannel channel, SpeechWordCallback callback);
    /// The report of an utterance whose sound device failed (SpeechErrorOutputFailed).
    SpeechStatusCode setErrorCallback(SpeechChannel channel, SpeechErrorCallback callback);

    /// Most bytes of audio held for the speakers by the channel's current utterance
    /// (0 when it is not playing to the speakers); for tests of memory bounds.
    size_t bufferedAudioPeakBytes(SpeechChannel channel);

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

} // namespace orvane::platform
