#pragma once
// One speech channel bound to one installed voice. It speaks strings that may hold
// embedded speech commands, stops, pauses and continues, and exposes the channel's
// properties as plain accessors. The speaking operations return the synthesizer's
// status code (0 success). Word and end-of-speech reports reach the delegate on
// the main thread; a stopped utterance is never reported as finished.
//
// A channel is used from the thread that owns it (the main thread, or an export
// thread); its reports are delivered on the main thread. The channel may be
// destroyed at any time, also from inside one of its delegate calls: reports that
// arrive afterwards find no channel and do nothing.
#include <QString>
#include <QUrl>

#include <memory>

#include "TTSVoice.h"
#include "platform/foundation/Range.h"
#include "platform/speech/SpeechTypes.h"

namespace orvane {

namespace platform {
class SpeechSynthesizer;
}

class TTSChannel;

/// Receives a channel's reports on the main thread. All are optional.
class TTSChannelDelegate {
public:
    virtual ~TTSChannelDelegate() = default;
    /// An utterance ended by itself (never after stopSpeech).
    virtual void speechDidFinishForChannel(TTSChannel *channel) {}
    /// An utterance could not go on (its sound device stopped working); nothing
    /// more of it is reported.
    virtual void speechDidFailForChannel(TTSChannel *channel, platform::SpeechStatusCode error, const QString &reason)
    {
    }
    /// A word is about to be spoken; `range` is in UTF-16 units of the string
    /// handed to speakString, embedded commands included.
    virtual void TTSChannelWillSpeakWordAtRange(TTSChannel *channel, platform::Range range) {}
};

class TTSChannel {
public:
    using StatusCode = platform::SpeechStatusCode;

    /// Length of the probe's leading command "[[volm 0.000001]]".
    static constexpr uint64_t PureVoicesTestCommandLength = 17;
    /// Longest wait of the probe for its first word report.
    static constexpr int PureVoicesTestTimeoutMs = 3000;

    /// A channel for `voice` with a synthesizer channel opened at once; null
    /// without a voice. `synthesizer` null: the program's synthesizer (which must
    /// outlive the channel).
    static std::unique_ptr<TTSChannel> create(TTSVoicePtr voice, platform::SpeechSynthesizer *synthesizer = nullptr);
    ~TTSChannel();
    TTSChannel(const TTSChannel &) = delete;
    TTSChannel &operator=(const TTSChannel &) = delete;

    /// Binds the channel to another voice and opens a new synthesizer channel for
    /// it; the same voice object changes nothing, a null voice is refused.
    void setVoice(TTSVoicePtr voice);
    TTSVoicePtr voice() const;
    /// Not owned; it must outlive the channel or be cleared first.
    void setDelegate(TTSChannelDelegate *delegate);
    TTSChannelDelegate *delegate() const;

    /// Starts an utterance; -1 when the channel has no synthesizer channel.
    StatusCode speakString(const QString &string);
    /// Stops at once; 0 when nothing was playing. No end report follows.
    StatusCode stopSpeech();
    /// Pauses at once; 0 when already paused.
    StatusCode pauseSpeech();
    /// Resumes a paused utterance; 0 when not paused.
    StatusCode continueSpeech();
    /// Replaces the synthesizer channel with one for `voice`, with the reports registered.
    StatusCode createNewSpeechChannel(const TTSVoicePtr &voice);

    /// Main-thread ends of the two reports.
    void speechIsDone();
    void speechDidFail(StatusCode error, const QString &reason);
    void highlightWordWithRange(platform::Range range);
    /// Forgets the word-position correction state.
    void resetHighlightData();
    /// The one-time probe of how "purr" voices count word positions.
    void runPureVoicesTestWaitingUntilDone();

    /// An utterance started (or resumed) and not yet stopped, paused or reported finished.
    bool isSpeaking() const;
    /// The synthesizer channel is open.
    bool hasSpeechChannel() const;

    // Properties --------------------------------------------------------------
    /// Words per minute; 0 on error.
    double rate() const;
    /// Written as a single-precision number, moved by one every other write.
    void setRate(double rate);
    /// 0 to 1; 0 on error.
    double volume() const;
    void setVolume(double volume);
    bool isCharacterByCharacterMode() const;
    void setCharacterByCharacterMode(bool on);
    bool isDigitByDigitMode() const;
    void setDigitByDigitMode(bool on);
    bool isPhonemesMode() const;
    void setPhonemesMode(bool on);
    /// Speaking (also while paused); false without a synthesizer channel or on error.
    bool isBusy() const;
    bool isPaused() const;
    uint64_t numberOfCharactersLeft() const;
    double pitchBase() const;
    void setPitchBase(double pitch);
    double pitchMod() const;
    void setPitchMod(double pitch);
    /// The AIFF file speech goes to; empty when it goes to the speakers.
    QUrl outFileURL() const;
    /// An empty URL sends speech back to the speakers.
    void setOutFileURL(const QUrl &url);

    // Word-position correction of "purr" voices -------------------------------
    /// One step of the correction: moves the reported range (w, n) on by the
    /// command blocks of `spoken` that the search passes, carrying the search
    /// position `next` and the count `offset` over to the next report.
    static platform::Range correctedWordRange(const QString &spoken, platform::Range reported, uint64_t &next,
                                              uint64_t &offset);
    static bool pureVoicesTestDone();
    static bool pureVoicesIgnoreCommandsInLocations();
    /// Sets the process-wide probe state (tests).
    static void setPureVoicesTestStateForTesting(bool done, bool ignoreCommandsInLocations);

    struct Link;

private:
    TTSChannel(platform::SpeechSynthesizer &synthesizer);
    bool setProperty(platform::SpeechProperty property, const QVariant &value) const;
    bool copyProperty(platform::SpeechProperty property, QVariant *value) const;
    bool modeProperty(platform::SpeechProperty property, const QString &on, const char *reader) const;
    platform::SpeechStatusInfo status(bool *ok) const;
    void setReference(bool on, bool logErrors) const;
    StatusCode disposeChannel();

    platform::SpeechSynthesizer &m_synthesizer;
    std::shared_ptr<Link> m_link;
    bool m_isSpeaking = false;
    platform::SpeechChannel m_speechChannel = 0;
    QString m_lastSpeakString; // null: no correction
    uint64_t m_nextHighligthTextBlockLocation = 0;
    uint64_t m_highlightOffset = 0;
    int64_t m_lastUsedRateOffset = 0;
    int64_t m_lastUsedVolumeOffset = 0;
    TTSChannelDelegate *m_delegate = nullptr;
    TTSVoicePtr m_voice;
};

} // namespace orvane
