#pragma once
// The one playback engine of the program. It takes the delegate's tagged text and
// start position, has a SpokenTextProcessor turn the text into the synthesizer's
// string, and reads it segment by segment, each segment on a TTSChannel of that
// segment's voice. Play, stop, rewind and forward form a state machine of six
// states; jumps by sentence, paragraph and chapter move a pending position that a
// one-shot timer turns into reading, so that quick presses add up. Every spoken
// word is mapped back to the document text and reported to the delegate, with the
// language, voice, rate and volume in force there.
//
// Main thread only: commands, timers and the channel's reports all run there.
//
// The implementation is split: SpeechController.cpp (states, commands, the
// reading pipeline) and SpeechControllerNavigation.cpp (jumps and the spoken-range
// reports).
#include "SpeechControllerDelegate.h"
#include "SpeechPlayMode.h"
#include "SpeechTimerSource.h"
#include "SpokenTextProcessor.h"
#include "TTSChannel.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvane {

namespace platform {
class LanguageIdentifier;
class NotificationCenter;
class SpeechSynthesizer;
} // namespace platform

class PronunciationsManager;
class VoicesManager;

enum SpeechControllerState : uint64_t {
    SpeechControllerStateStopped = 0,
    /// Reading the processed text in normal mode.
    SpeechControllerStatePlaying = 1,
    /// Speaking the text backwards, one word per utterance, fast.
    SpeechControllerStateRewind = 2,
    /// Reading the processed text in fast-forward mode.
    SpeechControllerStateForward = 3,
    /// Moving the position back one word per timer tick, silently.
    SpeechControllerStateRewindWithoutReading = 4,
    /// Moving the position forward one word per timer tick, silently.
    SpeechControllerStateForwardWithoutReading = 5,
};

/// The unit of the highlight; every value other than 1 behaves as word.
enum TextHighlightMode : uint64_t {
    TextHighlightModeWord = 0,
    TextHighlightModeSentence = 1,
};

/// What the engine works with besides its managers; null members take the
/// program's own (the shared synthesizer, Qt timers, the default centre).
struct SpeechControllerServices {
    platform::SpeechSynthesizer *synthesizer = nullptr;
    SpeechTimerSource *timers = nullptr;
    platform::NotificationCenter *notificationCenter = nullptr;
};

class SpeechController final : public TTSChannelDelegate {
public:
    using Range = platform::Range;

    static inline const QString DidChangeStateNotification =
        QStringLiteral("SpeechControllerDidChangeStateNotification");
    /// The reason given while reading holds off automatic termination.
    static inline const QString AutomaticTerminationReason = QStringLiteral("Playing");
    /// Interval of both timers: the single-precision 0.33 widened.
    static constexpr double TimerInterval = static_cast<double>(0.33f);
    /// Words per minute of the words spoken while rewinding.
    static constexpr double RewindSpeakingRate = 600.0;
    /// The default of stepwiseProcessingThreshold.
    static constexpr uint64_t DefaultStepwiseProcessingThreshold = 64 * 1024;
    /// Characters after the position that a first stretch holds at least (minutes of reading).
    static constexpr uint64_t DefaultStretchLength = 4096;
    /// Seconds between the steps of processing the whole text (each takes a few milliseconds).
    static constexpr double ProcessingStepInterval = 0.01;

    using Services = SpeechControllerServices;

    /// An engine in state Stopped; null without a voices manager. The managers
    /// must outlive it.
    static std::unique_ptr<SpeechController> create(VoicesManager *voicesManager,
                                                    PronunciationsManager *pronunciationsManager,
                                                    Services services = {});
    ~SpeechController() override;
    SpeechController(const SpeechController &) = delete;
    SpeechController &operator=(const SpeechController &) = delete;

    // Settings ------------------------------------------------------------------

    /// Another delegate stops the engine in every state (the report goes to the
    /// previous delegate, and only when the new one is not null) and marks the
    /// processed text stale. The same delegate changes nothing. Not owned.
    void setDelegate(SpeechControllerDelegate *delegate);
    SpeechControllerDelegate *delegate() const { return m_delegate; }
    SpeechControllerState state() const { return m_currentState; }
    /// Whether the spoken word is highlighted (else the caret goes to its start).
    bool shouldUseWordCallbacks() const { return m_shouldUseWordCallbacks; }
    void setShouldUseWordCallbacks(bool on) { m_shouldUseWordCallbacks = on; }
    TextHighlightMode currentTextHighlightMode() const { return m_currentTextHighlightMode; }
    void setCurrentTextHighlightMode(TextHighlightMode mode) { m_currentTextHighlightMode = mode; }
    /// Texts at least this long (in UTF-16 units) start reading from a processed
    /// stretch around the position, while the whole text is processed in steps on
    /// the following turns of the event loop (or at once when a command needs it).
    /// What is read is the same either way.
    uint64_t stepwiseProcessingThreshold() const { return m_stepwiseProcessingThreshold; }
    /// Sets the threshold and the characters after the position that the first
    /// stretch holds at least.
    void setStepwiseProcessing(uint64_t threshold, uint64_t stretchLength = DefaultStretchLength)
    {
        m_stepwiseProcessingThreshold = threshold;
        m_stretchLength = stretchLength;
    }
    /// The whole text is still being processed (reading started from a stretch).
    bool isProcessingTextInSteps() const { return m_pendingSpokenTextProcessor != nullptr; }
    /// The text, its tags or the reading settings changed: the processor is made
    /// again at the next command taken while not speaking. A plain-string copy
    /// held while not speaking is dropped at once.
    void invalidatePreprocessedTextToSpeak();
    /// The application is about to become active: the next segment gets a new
    /// channel (the sound output may have changed meanwhile).
    void handleApplicationWillBecomeActive();

    // Commands ------------------------------------------------------------------

    /// Reads from the selection. Not while Playing.
    void play();
    /// Stops with a report. Not while Stopped.
    void stop();
    /// Reading: speaks the words before the selection one by one, fast. Not
    /// reading: steps back one word now and then one per timer tick.
    void rewind();
    /// Reading: reads on from the selection in fast forward. Not reading: steps
    /// forward one word per timer tick.
    void forward();

    void gotoPreviousSentence();
    void gotoNextSentence();
    void gotoPreviousParagraph();
    void gotoNextParagraph();
    void gotoPreviousBookmark();
    void gotoNextBookmark();
    /// Reads from (speaking) or shows (not speaking) the chapter tag at `location`.
    void gotoBookmarkAtLocation(int64_t location);

    // Channel reports -------------------------------------------------------------

    void speechDidFinishForChannel(TTSChannel *channel) override;
    /// The sound device failed: reading stops, with its report to the delegate.
    void speechDidFailForChannel(TTSChannel *channel, platform::SpeechStatusCode error, const QString &reason) override;
    void TTSChannelWillSpeakWordAtRange(TTSChannel *channel, Range range) override;

    // Inspection ------------------------------------------------------------------

    /// Original-text location where the current utterance starts (or the pending
    /// position of a jump).
    uint64_t currentPosition() const { return m_currentPosition; }
    uint64_t lastSpokenWordPosition() const { return m_lastSpokenWordPosition; }
    /// The processor in use; while the whole text is processed in steps, the one
    /// of the stretch reading started from.
    const SpokenTextProcessor *spokenTextProcessor() const { return m_spokenTextProcessor.get(); }
    const TTSChannel *speechChannel() const { return m_speechChannel.get(); }
    /// Speech channels opened so far.
    uint64_t openedChannelCount() const { return m_openedChannelCount; }

private:
    enum class Jump { PreviousSentence, NextSentence, PreviousParagraph, NextParagraph, PreviousBookmark, NextBookmark };
    using UnitSearch = Range (*)(const QString &string, Range currentRange);

    SpeechController(VoicesManager *voicesManager, PronunciationsManager *pronunciationsManager, Services services);

    static bool isSpeakingState(SpeechControllerState state);
    bool isSpeaking() const { return isSpeakingState(m_currentState); }
    void enterState(SpeechControllerState state);
    void postStateChange();

    // Reading (SpeechController.cpp).
    /// The start rewind and forward share: preconditions, the jump timer, the voice
    /// stopped when reading. Whether the engine was reading; none when the command
    /// ends here.
    std::optional<bool> beginSeek(const char *command, SpeechControllerState own, SpeechControllerState ownSilent,
                                  SpeechControllerState otherReading);
    void stopWithNotifyDelegateFlag(bool notify);
    /// Steps 1–5 shared by play, rewind and forward; false after a stop with report.
    bool prepareForCommand(SpeechPlayMode playMode);
    bool updateTextIfNeeded();
    void updateCurrentPosition();
    void setCurrentPosition(uint64_t location);
    bool prepareSpokenTextProcessorWithPlayMode(SpeechPlayMode playMode);
    bool prepareSpeechChannelForProcessedTextSegment(const ProcessedTextSegment &segment);
    std::optional<QString> processedStringToSpeakForOriginalTextLocation(uint64_t location);
    std::optional<Range> processedRangeOfPreviousWordForOriginalTextLocation(uint64_t location);
    /// Speaks from an original location to the end of its segment; false when
    /// there is nothing to speak or the channel fails.
    bool speakFromLocation(uint64_t location);
    /// Speaks the word before `location` at the rewind rate; false as above.
    bool speakPreviousWord(uint64_t location);
    /// stopSpeech on the channel; no channel counts as success.
    platform::SpeechStatusCode stopChannel();
    void invalidateLastAttributesEffectiveRanges();
    // Processing in steps.
    /// A processor for reading from the current position: a stretch of a large
    /// text (the whole one then goes on in steps), else the whole text's.
    std::unique_ptr<SpokenTextProcessor> makeSpokenTextProcessor(const platform::AttributedString &text,
                                                                 SpeechPlayMode playMode);
    void processingTimerFired();
    /// Runs the whole text's pass to its end and reads on with that processor.
    void finishProcessingInSteps();
    /// The whole processor takes the stretch's place; the cached runs of the
    /// reported attributes become the whole text's (the values are the same).
    void adoptWholeSpokenTextProcessor();
    void dropProcessingInSteps();
    bool scheduleRewindForwardTimerIfNeeded();
    void invalidateRewindForwardTimer();
    void rewindForwardTimerFired();
    void disableAutomaticTermination();
    void enableAutomaticTermination();
    const platform::AttributedString *delegateText();
    bool checkDelegate(const char *command);

    // Navigation and reports (SpeechControllerNavigation.cpp).
    void jump(Jump jump);
    uint64_t jumpTargetWhileNotSpeaking(Jump jump, Range selection, const platform::AttributedString &text);
    uint64_t jumpTargetWhileSpeaking(Jump jump, uint64_t base, const platform::AttributedString &text);
    static uint64_t locationOfNextChapter(const platform::AttributedString &text, uint64_t location);
    void jumpToTextRange(Range range);
    void jumpToNextTextRangeTimerFired();
    void invalidateJumpToNextTextRangeTimer();
    void updateCurrentTextHighlightIfNeeded();
    uint64_t locationOfPreviousTextSegmentForOriginalTextLocation(uint64_t location, UnitSearch search);
    uint64_t locationOfNextTextSegmentForOriginalTextLocation(uint64_t location, UnitSearch search);
    Range highlightRangeForWord(Range word) const;
    void reportAttributesAtLastSpokenWord();
    /// The original range of the segment holding `location`, as the voice's run
    /// reported with it; none for a location in no segment or an empty one.
    std::optional<Range> voiceEffectiveRange(uint64_t location) const;
    bool hasAnyTextCharactersInRange(Range range);

    /// Plain-string copy of the text being read; none between reading runs.
    std::optional<QString> m_textToSpeak;
    uint64_t m_currentPosition = 0;
    uint64_t m_lastSpokenWordPosition = 0;
    std::unique_ptr<TTSChannel> m_speechChannel;
    VoicesManager *m_voicesManager;
    PronunciationsManager *m_pronunciationsManager;
    bool m_shouldReProcessTextToSpeak = false;
    bool m_shouldRecreateSpeechChannel = false;
    std::unique_ptr<SpokenTextProcessor> m_spokenTextProcessor;
    /// The whole text's processor, while its pass runs in steps.
    std::unique_ptr<SpokenTextProcessor> m_pendingSpokenTextProcessor;
    std::unique_ptr<SpeechTimerSource::Timer> m_processingTimer;
    /// Where the utterance spoken from a stretch ends in the original text: reading
    /// goes on from there (the whole segment may reach beyond the stretch).
    std::optional<uint64_t> m_stretchUtteranceEnd;
    uint64_t m_stepwiseProcessingThreshold = DefaultStepwiseProcessingThreshold;
    uint64_t m_stretchLength = DefaultStretchLength;
    /// Remembers the language of each sentence over passes (a new pass after an
    /// edit asks again about nearly all of them).
    std::unique_ptr<platform::LanguageIdentifier> m_languageIdentifier;
    Range m_lastUsedLanguageEffectiveRange = platform::NotFoundRange;
    Range m_lastUsedVoiceEffectiveRange = platform::NotFoundRange;
    Range m_lastUsedRateEffectiveRange = platform::NotFoundRange;
    Range m_lastUsedVolumeEffectiveRange = platform::NotFoundRange;
    std::unique_ptr<SpeechTimerSource::Timer> m_rewindForwardTimer;
    std::unique_ptr<SpeechTimerSource::Timer> m_jumpToNextTextRangeTimer;
    bool m_shouldUseWordCallbacks = false;
    SpeechControllerDelegate *m_delegate = nullptr;
    SpeechControllerState m_currentState = SpeechControllerStateStopped;
    TextHighlightMode m_currentTextHighlightMode = TextHighlightModeWord;

    Services m_services;
    bool m_automaticTerminationDisabled = false;
    uint64_t m_openedChannelCount = 0;
};

} // namespace orvane
