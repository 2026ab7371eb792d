/*
 * Drives reading aloud of the delegate's text through a state machine. Play, stop, rewind and
 * forward prepare a spoken-text processor over the text, then hand processed segments to a speech
 * channel, whose finish and fail reports continue or end the reading. Long texts read normally
 * start from a processed stretch at the position while the whole text is processed in timed steps;
 * the whole processor takes over when it is done or when reading needs more. Seeking without
 * reading moves the position word by word on a repeating timer, reporting each word to the
 * delegate. All timers come from the injected timer source.
 */
#include "SpeechController.h"

#include "AutomaticTermination.h"
#include "RememberingLanguageIdentifier.h"
#include "SpeechPronunciationsSource.h"
#include "SpeechVoicesSource.h"
#include "VoicesManager.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "text/TextAnalyzeUtils.h"

#include <QElapsedTimer>

#include <algorithm>

namespace orvane {

using platform::NotFound;
using platform::Range;
using platform::SpeechNoError;
using platform::SpeechStatusCode;

namespace {

// Logs the named condition that did not hold; each caller decides whether to go on or give up.
void logBrokenPrecondition(const char *condition)
{
    OV_LOG(QStringLiteral("SpeechController: precondition failed: %1").arg(QString::fromLatin1(condition)));
}

} // namespace

// Construction ------------------------------------------------------------------------

std::unique_ptr<SpeechController> SpeechController::create(VoicesManager *voicesManager,
                                                           PronunciationsManager *pronunciationsManager,
                                                           Services services)
{
    // Without a voices manager there is nothing to speak with, so no controller is made.
    if (!voicesManager)
        return nullptr;
    return std::unique_ptr<SpeechController>(new SpeechController(voicesManager, pronunciationsManager, services));
}

SpeechController::SpeechController(VoicesManager *voicesManager, PronunciationsManager *pronunciationsManager,
                                   Services services)
    : m_voicesManager(voicesManager), m_pronunciationsManager(pronunciationsManager), m_services(services)
{
    // Missing services fall back to the shared Qt timers and the default notification center, so
    // later code uses them without null checks.
    if (!m_services.timers)
        m_services.timers = &SpeechTimerSource::qtTimers();
    if (!m_services.notificationCenter)
        m_services.notificationCenter = &platform::NotificationCenter::defaultCenter();
    // The same remembering identifier is passed to every processor made, so texts identified
    // before an edit come from memory afterwards.
    m_languageIdentifier = std::make_unique<RememberingLanguageIdentifier>(platform::LanguageIdentifier::standard());
}

SpeechController::~SpeechController()
{
    // Timers and stepwise processing go first so none of them fires into a half-destroyed
    // controller; the channel's delegate is cleared before the stop so its reports do not reach
    // this object.
    dropProcessingInSteps();
    invalidateRewindForwardTimer();
    invalidateJumpToNextTextRangeTimer();
    if (m_speechChannel) {
        m_speechChannel->setDelegate(nullptr);
        m_speechChannel->stopSpeech();
    }
    // Balances a disable left over from reading; the flag makes the call harmless otherwise.
    enableAutomaticTermination();
}

// Settings ----------------------------------------------------------------------------

void SpeechController::setDelegate(SpeechControllerDelegate *delegate)
{
    // Setting the same delegate again changes nothing: no stop and no reprocessing.
    if (delegate == m_delegate)
        return;
    // The report goes to the previous delegate: the new one is stored after the stop.
    stopWithNotifyDelegateFlag(delegate != nullptr);
    m_delegate = delegate;
    // The new delegate may supply another text, so the processor is rebuilt on the next command.
    invalidatePreprocessedTextToSpeak();
}

void SpeechController::invalidatePreprocessedTextToSpeak()
{
    m_shouldReProcessTextToSpeak = true;
    // A copy held while not speaking would otherwise outlive the text it was taken
    // from, and locations of the newer text would index it. While speaking the
    // copy stays: it is the text the processor reads, and the words reported
    // until the next stop are locations in it.
    if (!isSpeaking()) {
        m_textToSpeak.reset();
        dropProcessingInSteps();
    }
}

// Only marks the channel: the next segment prepared opens a fresh one.
void SpeechController::handleApplicationWillBecomeActive() { m_shouldRecreateSpeechChannel = true; }

// States --------------------------------------------------------------------------------

bool SpeechController::isSpeakingState(SpeechControllerState state)
{
    // The two seeking states without reading are not speaking states.
    return state == SpeechControllerStatePlaying || state == SpeechControllerStateRewind ||
           state == SpeechControllerStateForward;
}

void SpeechController::postStateChange()
{
    m_services.notificationCenter->post(DidChangeStateNotification, this);
}

// Rewind and forward, aloud or silent, are reported to the delegate as a start just like play.
void SpeechController::enterState(SpeechControllerState state)
{
    m_currentState = state;
    if (m_delegate)
        m_delegate->speechDidStartForSpeechController(this);
    postStateChange();
}

void SpeechController::disableAutomaticTermination()
{
    // Guarded by a flag so disable and enable stay paired however often each is called.
    if (m_automaticTerminationDisabled)
        return;
    m_automaticTerminationDisabled = true;
    AutomaticTermination::disable(AutomaticTerminationReason);
}

void SpeechController::enableAutomaticTermination()
{
    if (!m_automaticTerminationDisabled)
        return;
    m_automaticTerminationDisabled = false;
    AutomaticTermination::enable(AutomaticTerminationReason);
}

// Commands need a delegate, since the text and the selection come from it; without one they are
// logged and ignored.
bool SpeechController::checkDelegate(const char *command)
{
    if (m_delegate)
        return true;
    OV_LOG(QStringLiteral("SpeechController: %1 without a delegate.").arg(QString::fromLatin1(command)));
    return false;
}

// Null when there is no delegate or it gives no text; both cases are logged as a failed
// precondition.
const platform::AttributedString *SpeechController::delegateText()
{
    const platform::AttributedString *text = m_delegate ? m_delegate->textToSpeakForSpeechController(this) : nullptr;
    if (!text)
        logBrokenPrecondition("textToSpeak");
    return text;
}

void SpeechController::stopWithNotifyDelegateFlag(bool notify)
{
    // Termination is re-enabled only from a speaking state; the flag in enableAutomaticTermination
    // keeps a redundant call harmless.
    if (isSpeaking())
        enableAutomaticTermination();
    // Ends Stopped, with no timers, no channel output, no text copy and no stretch end; the
    // processor itself is kept for the next command.
    m_currentState = SpeechControllerStateStopped;
    invalidateRewindForwardTimer();
    invalidateJumpToNextTextRangeTimer();
    stopChannel();
    m_textToSpeak.reset();
    m_stretchUtteranceEnd.reset();
    // With notify false the stop is silent; setDelegate passes false when the delegate is cleared.
    if (notify) {
        if (m_delegate)
            m_delegate->speechDidStopForSpeechController(this);
        postStateChange();
    }
}

// Commands ------------------------------------------------------------------------------

void SpeechController::play()
{
    if (!checkDelegate("play"))
        return;
    // Play while playing is refused; from any other state, including seeking, reading restarts
    // from the delegate's selection.
    if (m_currentState == SpeechControllerStatePlaying) {
        logBrokenPrecondition("state != Playing");
        return;
    }
    invalidateRewindForwardTimer();
    invalidateJumpToNextTextRangeTimer();
    // A channel that cannot stop cannot start a new utterance, so the whole reading stops.
    if (stopChannel() != SpeechNoError) {
        stopWithNotifyDelegateFlag(true);
        return;
    }
    if (!prepareForCommand(SpeechPlayModeNormal))
        return;
    if (!speakFromLocation(m_currentPosition)) {
        stopWithNotifyDelegateFlag(true);
        return;
    }
    // Checked before enterState, so this looks at the state play was called from.
    if (m_currentState != SpeechControllerStateRewind && m_currentState != SpeechControllerStateForward)
        disableAutomaticTermination();
    enterState(SpeechControllerStatePlaying);
}

void SpeechController::stop()
{
    if (!checkDelegate("stop"))
        return;
    if (m_currentState == SpeechControllerStateStopped) {
        logBrokenPrecondition("state != Stopped");
        return;
    }
    stopWithNotifyDelegateFlag(true);
}

// Shared start of rewind and forward. It returns nullopt when the command must not go on, and
// otherwise whether reading aloud was under way, in which case its channel has been stopped.
// Example: rewind while Forward gives true, and the new rewind reads aloud; rewind while Stopped
// gives false, so it seeks silently.
std::optional<bool> SpeechController::beginSeek(const char *command, SpeechControllerState own,
                                                SpeechControllerState ownSilent, SpeechControllerState otherReading)
{
    if (!checkDelegate(command))
        return std::nullopt;
    if (m_currentState == own || m_currentState == ownSilent) {
        OV_LOG(QStringLiteral("SpeechController: precondition failed: %1 while already in that state.")
                   .arg(QString::fromLatin1(command)));
        return std::nullopt;
    }
    invalidateJumpToNextTextRangeTimer();
    // Reading, for this command: playing, or seeking the other way aloud.
    const bool reading = m_currentState == SpeechControllerStatePlaying || m_currentState == otherReading;
    if (reading && stopChannel() != SpeechNoError) {
        stopWithNotifyDelegateFlag(true);
        return std::nullopt;
    }
    return reading;
}

void SpeechController::rewind()
{
    const std::optional<bool> reading = beginSeek("rewind", SpeechControllerStateRewind,
                                                  SpeechControllerStateRewindWithoutReading, SpeechControllerStateForward);
    if (!reading || !prepareForCommand(SpeechPlayModeRewind))
        return;
    // Aloud, each previous word is spoken in turn, the next one chosen when the channel reports it
    // finished.
    if (*reading) {
        if (!speakPreviousWord(m_currentPosition)) {
            stopWithNotifyDelegateFlag(true);
            return;
        }
        enterState(SpeechControllerStateRewind);
        return;
    }
    // Stopped or ForwardWithoutReading: the first step back is taken at once and
    // not reported; the ticks report the following ones.
    const Range word = TextAnalyzeUtils::rangeOfPreviousWordInString(*m_textToSpeak, Range{m_currentPosition, 0});
    // No word before the position means the seek is at the start of the text, so it stops.
    if (word.isNotFound()) {
        stopWithNotifyDelegateFlag(true);
        return;
    }
    // setCurrentPosition also moves the last spoken word position, which is used when a whole
    // processor is adopted.
    setCurrentPosition(word.location);
    if (!scheduleRewindForwardTimerIfNeeded()) {
        stopWithNotifyDelegateFlag(true);
        return;
    }
    enterState(SpeechControllerStateRewindWithoutReading);
}

void SpeechController::forward()
{
    const std::optional<bool> reading = beginSeek("forward", SpeechControllerStateForward,
                                                  SpeechControllerStateForwardWithoutReading, SpeechControllerStateRewind);
    if (!reading || !prepareForCommand(SpeechPlayModeForward))
        return;
    if (*reading) {
        if (!speakFromLocation(m_currentPosition)) {
            stopWithNotifyDelegateFlag(true);
            return;
        }
        enterState(SpeechControllerStateForward);
        return;
    }
    // Stopped or RewindWithoutReading: the position does not move until the first tick.
    if (!scheduleRewindForwardTimerIfNeeded()) {
        stopWithNotifyDelegateFlag(true);
        return;
    }
    enterState(SpeechControllerStateForwardWithoutReading);
}

// Preparation -----------------------------------------------------------------------------

bool SpeechController::prepareForCommand(SpeechPlayMode playMode)
{
    // Order matters: the text copy exists before the position is read, the processor is built for
    // that position (a stretch starts there), and cached attribute ranges are cleared for the new
    // processor.
    if (!updateTextIfNeeded()) {
        stopWithNotifyDelegateFlag(true);
        return false;
    }
    updateCurrentPosition();
    if (!prepareSpokenTextProcessorWithPlayMode(playMode)) {
        stopWithNotifyDelegateFlag(true);
        return false;
    }
    invalidateLastAttributesEffectiveRanges();
    // A stretch with nothing to say says nothing of the rest of the text.
    if (m_spokenTextProcessor->processedText().isEmpty())
        finishProcessingInSteps();
    // Still empty after the whole text is processed: nothing in the text is readable.
    if (m_spokenTextProcessor->processedText().isEmpty()) {
        stopWithNotifyDelegateFlag(true);
        return false;
    }
    return true;
}

bool SpeechController::updateTextIfNeeded()
{
    // An existing copy wins; while speaking it is the text being read, even if the delegate's text
    // has changed.
    if (m_textToSpeak)
        return true;
    const platform::AttributedString *text = delegateText();
    if (!text)
        return false;
    m_textToSpeak = text->string();
    return true;
}

void SpeechController::updateCurrentPosition()
{
    // Reading starts at the start of the delegate's selection, not where the last reading stopped.
    setCurrentPosition(m_delegate->selectedRangeForSpeechController(this).location);
}

void SpeechController::setCurrentPosition(uint64_t location)
{
    // Both move together here; seeking without reading later moves only m_currentPosition.
    m_currentPosition = location;
    m_lastSpokenWordPosition = location;
}

bool SpeechController::prepareSpokenTextProcessorWithPlayMode(SpeechPlayMode playMode)
{
    // A stale processor is thrown away only when not speaking; while speaking it is reprocessed
    // below with the delegate's text instead.
    if (m_shouldReProcessTextToSpeak && !isSpeaking()) {
        dropProcessingInSteps();
        m_spokenTextProcessor.reset();
    }
    const platform::AttributedString *text = delegateText();
    if (!text)
        return false;
    if (!m_spokenTextProcessor) {
        // Only a new processor clears the stale mark; the reprocess branch leaves it set, so the
        // next command made while not speaking rebuilds from scratch.
        m_spokenTextProcessor = makeSpokenTextProcessor(*text, playMode);
        m_shouldReProcessTextToSpeak = false;
    } else {
        // A pending whole processor is adopted first so the reprocess applies to the whole text,
        // not to the stretch.
        finishProcessingInSteps();
        m_spokenTextProcessor->reprocessSpokenTextWithPlayMode(playMode, *text);
    }
    if (!m_spokenTextProcessor) {
        OV_LOG(QStringLiteral("SpeechController: no spoken-text processor (no voice installed?)."));
        return false;
    }
    // The plain copy is always the text the processor read, so that every location
    // the processor gives indexes the same characters in it. Sharing the string
    // costs nothing.
    m_textToSpeak = m_spokenTextProcessor->originalText().string();
    return true;
}

// Processing in steps ------------------------------------------------------------------------

std::unique_ptr<SpokenTextProcessor> SpeechController::makeSpokenTextProcessor(const platform::AttributedString &text,
                                                                               SpeechPlayMode playMode)
{
    const bool ignoreTags = m_delegate->speechControllerShouldIgnoreTags(this);
    const bool autoDetection = m_delegate->speechControllerShouldUseLanguageAutoDetection(this);
    auto voices = SpeechVoicesSource::forVoicesManager(m_voicesManager);
    auto pronunciations = SpeechPronunciationsSource::forPronunciationsManager(m_pronunciationsManager);
    // Only plain reading starts from a stretch: the other commands look before
    // the position at once.
    if (text.length() < m_stepwiseProcessingThreshold || playMode != SpeechPlayModeNormal)
        return SpokenTextProcessor::create(&text, playMode, ignoreTags, autoDetection, std::move(voices),
                                           std::move(pronunciations), m_languageIdentifier.get());
    // The whole text's processor is made without processing; a stretch processor at the current
    // position lets reading start before the rest is done.
    std::unique_ptr<SpokenTextProcessor> whole = SpokenTextProcessor::createUnprocessed(
        &text, playMode, ignoreTags, autoDetection, std::move(voices), std::move(pronunciations),
        m_languageIdentifier.get());
    if (!whole)
        return nullptr;
    std::unique_ptr<SpokenTextProcessor> stretch = whole->makeStretchProcessor(m_currentPosition, m_stretchLength);
    // When no stretch can be made, the whole text is processed at once, as for a short text.
    if (!stretch) {
        whole->finishProcessing();
        return whole;
    }
    // Kept pending until it is done; the returned stretch serves reading meanwhile.
    m_pendingSpokenTextProcessor = std::move(whole);
    // A step every few milliseconds leaves the turns between to the sound and the highlights.
    m_processingTimer =
        m_services.timers->scheduledTimer(ProcessingStepInterval, true, [this] { processingTimerFired(); });
    return stretch;
}

void SpeechController::processingTimerFired()
{
    // The pending processor was already adopted or dropped, so a late tick only clears the timer
    // and the stretch state.
    if (!m_pendingSpokenTextProcessor) {
        dropProcessingInSteps();
        return;
    }
    // Steps of a few milliseconds: the words' highlights and the sound go on between them.
    constexpr qint64 StepNanoseconds = 5'000'000;
    constexpr uint64_t StepCharacters = 4096;
    QElapsedTimer step;
    step.start();
    bool done = false;
    // At least one batch of 4096 characters runs per tick, even if it alone takes longer than 5
    // ms; more batches follow while time is left.
    while (!done && step.nsecsElapsed() < StepNanoseconds)
        done = m_pendingSpokenTextProcessor->continueProcessing(StepCharacters);
    if (done)
        adoptWholeSpokenTextProcessor();
}

void SpeechController::finishProcessingInSteps()
{
    if (!m_pendingSpokenTextProcessor)
        return;
    // Processes all the rest at once; called whenever reading needs more than the stretch holds.
    m_pendingSpokenTextProcessor->finishProcessing();
    adoptWholeSpokenTextProcessor();
}

void SpeechController::adoptWholeSpokenTextProcessor()
{
    if (m_processingTimer) {
        m_processingTimer->invalidate();
        m_processingTimer.reset();
    }
    if (!m_pendingSpokenTextProcessor)
        return;
    // The stretch processor is replaced. Cached effective ranges that were set are recomputed from
    // the whole processor at the last spoken word, so they describe the whole text's runs; ranges
    // marked NotFound stay unset.
    m_spokenTextProcessor = std::move(m_pendingSpokenTextProcessor);
    const SpokenTextProcessor &processor = *m_spokenTextProcessor;
    const uint64_t at = m_lastSpokenWordPosition;
    if (!m_lastUsedLanguageEffectiveRange.isNotFound())
        processor.languageCodeForOriginalTextLocation(at, &m_lastUsedLanguageEffectiveRange);
    if (!m_lastUsedVoiceEffectiveRange.isNotFound())
        m_lastUsedVoiceEffectiveRange = voiceEffectiveRange(at).value_or(m_lastUsedVoiceEffectiveRange);
    if (!m_lastUsedRateEffectiveRange.isNotFound())
        processor.rateForOriginalTextLocation(at, &m_lastUsedRateEffectiveRange, true);
    if (!m_lastUsedVolumeEffectiveRange.isNotFound())
        processor.volumeForOriginalTextLocation(at, &m_lastUsedVolumeEffectiveRange);
}

// Drops unfinished work without adopting it; the stretch processor, if any, stays the current one.
void SpeechController::dropProcessingInSteps()
{
    if (m_processingTimer) {
        m_processingTimer->invalidate();
        m_processingTimer.reset();
    }
    m_pendingSpokenTextProcessor.reset();
    m_stretchUtteranceEnd.reset();
}

void SpeechController::invalidateLastAttributesEffectiveRanges()
{
    // Marking with NotFound also tells adoptWholeSpokenTextProcessor to leave these ranges unset.
    m_lastUsedLanguageEffectiveRange.location = NotFound;
    m_lastUsedVoiceEffectiveRange.location = NotFound;
    m_lastUsedRateEffectiveRange.location = NotFound;
    m_lastUsedVolumeEffectiveRange.location = NotFound;
}

bool SpeechController::prepareSpeechChannelForProcessedTextSegment(const ProcessedTextSegment &segment)
{
    if (!m_spokenTextProcessor || !segment.voiceIdentifier) {
        logBrokenPrecondition("spokenTextProcessor && segment.voiceIdentifier");
        return false;
    }
    // A busy channel here is unexpected; it is stopped and preparation goes on.
    if (m_speechChannel && m_speechChannel->isBusy()) {
        logBrokenPrecondition("!speechChannel.isBusy");
        m_speechChannel->stopSpeech();
    }
    if (m_speechChannel) {
        const TTSVoicePtr voice = m_speechChannel->voice();
        const bool sameVoice = voice && OVVoiceIdentifier::equal(voice->voiceIdentifier(), segment.voiceIdentifier);
        // A channel is reused only for the same voice and when no recreation is pending; the old
        // one's delegate is cleared before release so it reports nothing here.
        if (!sameVoice || m_shouldRecreateSpeechChannel) {
            m_speechChannel->setDelegate(nullptr);
            m_speechChannel.reset();
        }
    }
    if (!m_speechChannel) {
        const TTSVoicePtr voice = m_voicesManager->voiceWithIdentifier(segment.voiceIdentifier);
        if (!voice) {
            logBrokenPrecondition("voice installed");
            return false;
        }
        m_speechChannel = TTSChannel::create(voice, m_services.synthesizer);
        if (!m_speechChannel) {
            logBrokenPrecondition("speechChannel");
            return false;
        }
        ++m_openedChannelCount;
        m_speechChannel->setDelegate(this);
        m_shouldRecreateSpeechChannel = false;
    }
    const SpokenTextProcessor &processor = *m_spokenTextProcessor;
    // Volume, rate and character mode are set from the attributes at the reading position for
    // every segment, even on a reused channel.
    m_speechChannel->setVolume(processor.volumeForOriginalTextLocation(m_currentPosition));
    m_speechChannel->setRate(processor.rateForOriginalTextLocation(m_currentPosition, nullptr, false));
    m_speechChannel->setCharacterByCharacterMode(
        processor.isCharacterByCharacterModeForOriginalTextLocation(m_currentPosition));
    return true;
}

// Speaking --------------------------------------------------------------------------------

std::optional<QString> SpeechController::processedStringToSpeakForOriginalTextLocation(uint64_t location)
{
    // Only reading from where a stretch starts reads from the stretch.
    if (m_pendingSpokenTextProcessor && !m_spokenTextProcessor->processedOriginalRange().contains(location))
        finishProcessingInSteps();
    const SpokenTextProcessor &processor = *m_spokenTextProcessor;
    const std::vector<Range> &readable = processor.rangesInOriginalTextProcessedToRead();
    const uint64_t index = processor.indexOfRangeInOriginalTextProcessedToReadForLocation(location);
    if (index >= readable.size()) {
        // Nothing to read in the stretch: the rest of the text may have more.
        if (m_pendingSpokenTextProcessor) {
            finishProcessingInSteps();
            return processedStringToSpeakForOriginalTextLocation(location);
        }
        return std::nullopt;
    }
    // A position in unread text moves to the start of the next readable range.
    const uint64_t start = std::max(readable[index].location, location);
    // With readable ranges {0, 10} and {20, 5} and location 15, start is 20; with location 3 it
    // stays 3.
    const std::optional<ProcessedTextSegment> segment = processor.processedTextSegmentForOriginalTextLocation(start);
    const uint64_t processed = processor.convertLocationFromOriginalText(start);
    // The segment must cover the converted start, or the substring below has no segment to take
    // voice and attributes from; with a stretch pending, the whole text is tried instead.
    if (!segment || !segment->range.contains(processed)) {
        if (m_pendingSpokenTextProcessor) {
            finishProcessingInSteps();
            return processedStringToSpeakForOriginalTextLocation(location);
        }
        return std::nullopt;
    }
    // Only an utterance taken from the stretch records its end in original text, which is where
    // reading must pass to the whole processor.
    m_stretchUtteranceEnd.reset();
    if (m_pendingSpokenTextProcessor)
        m_stretchUtteranceEnd = processor.convertLocationToOriginalText(segment->range.end());
    // The utterance runs from the start to its segment's end in processed text: for segment {100,
    // 40} and processed 112, that is 28 characters from 112.
    const QString string =
        processor.processedText().mid(qsizetype(processed), qsizetype(segment->range.end() - processed));
    setCurrentPosition(start);
    if (!prepareSpeechChannelForProcessedTextSegment(*segment))
        return std::nullopt;
    return string;
}

bool SpeechController::speakFromLocation(uint64_t location)
{
    const std::optional<QString> string = processedStringToSpeakForOriginalTextLocation(location);
    // m_speechChannel is set whenever a string comes back, since the string is returned only after
    // the channel was prepared.
    return string && m_speechChannel->speakString(*string) == SpeechNoError;
}

std::optional<Range> SpeechController::processedRangeOfPreviousWordForOriginalTextLocation(uint64_t location)
{
    // Going back needs the whole text's readable ranges, so stepwise processing is finished and
    // the stretch end is forgotten.
    finishProcessingInSteps();
    m_stretchUtteranceEnd.reset();
    const QString &text = *m_textToSpeak;
    Range word = TextAnalyzeUtils::rangeOfPreviousWordInString(text, Range{location, 0});
    if (word.isNotFound())
        return std::nullopt;
    const SpokenTextProcessor &processor = *m_spokenTextProcessor;
    const std::vector<Range> &readable = processor.rangesInOriginalTextProcessedToRead();
    const uint64_t index = processor.indexOfRangeInOriginalTextProcessedToReadForLocation(word.location);
    // The word counts only if its start lies inside a readable range.
    const bool isReadable = index < readable.size() && readable[index].contains(word.location);
    if (!isReadable) {
        // Skipped text: the last word of the readable range before it.
        if (index == 0)
            return std::nullopt;
        word = TextAnalyzeUtils::rangeOfPreviousWordInString(text, Range{readable[index - 1].end(), 0});
        if (word.isNotFound())
            return std::nullopt;
    }
    const std::optional<ProcessedTextSegment> segment = processor.processedTextSegmentForOriginalTextLocation(word.location);
    // The position moves to the word even when preparing the channel then fails.
    setCurrentPosition(word.location);
    if (!segment || !prepareSpeechChannelForProcessedTextSegment(*segment))
        return std::nullopt;
    return word;
}

bool SpeechController::speakPreviousWord(uint64_t location)
{
    const std::optional<Range> word = processedRangeOfPreviousWordForOriginalTextLocation(location);
    if (!word)
        return false;
    // Set after preparation, so the rewind rate overrides the rate of the segment.
    m_speechChannel->setRate(RewindSpeakingRate);
    // The word itself, without commands or pronunciations, in its segment's voice.
    return m_speechChannel->speakString(m_textToSpeak->mid(qsizetype(word->location), qsizetype(word->length))) ==
           SpeechNoError;
}

SpeechStatusCode SpeechController::stopChannel()
{
    // No channel yet counts as already stopped.
    return m_speechChannel ? m_speechChannel->stopSpeech() : SpeechNoError;
}

void SpeechController::speechDidFinishForChannel(TTSChannel *channel)
{
    // Reports of a channel already dropped, or arriving outside reading, are stale.
    if (channel != m_speechChannel.get() || !isSpeaking() || m_jumpToNextTextRangeTimer)
        return;
    // Rewind aloud lands here after each word and speaks the one before it.
    if (m_currentState == SpeechControllerStateRewind) {
        // Word by word back to the first readable word, then stop.
        if (!speakPreviousWord(m_currentPosition))
            stopWithNotifyDelegateFlag(true);
        return;
    }
    if (m_stretchUtteranceEnd) {
        // The utterance ended with its stretch: reading goes on from there with the
        // whole text's processor, as it would have gone on within the segment.
        uint64_t end = *m_stretchUtteranceEnd;
        m_stretchUtteranceEnd.reset();
        // Adopting first makes the conversions below use the whole processor.
        finishProcessingInSteps();
        // Where the whole text's next segment would start reading there.
        end = m_spokenTextProcessor->convertLocationToOriginalText(
            m_spokenTextProcessor->convertLocationFromOriginalText(end));
        if (!speakFromLocation(end))
            stopWithNotifyDelegateFlag(true);
        return;
    }
    // Otherwise the segment after the one at the position is read; when none is left, reading
    // stops with a report.
    const std::optional<ProcessedTextSegment> next =
        m_spokenTextProcessor->nextProcessedTextSegmentForOriginalTextLocation(m_currentPosition);
    if (!next) {
        stopWithNotifyDelegateFlag(true);
        return;
    }
    // Segments give processed locations while reading takes original ones, hence the conversion.
    if (!speakFromLocation(m_spokenTextProcessor->convertLocationToOriginalText(next->range.location)))
        stopWithNotifyDelegateFlag(true);
}

void SpeechController::speechDidFailForChannel(TTSChannel *channel, SpeechStatusCode error, const QString &reason)
{
    // Failures of another channel or outside reading are ignored, as are finish reports.
    if (channel != m_speechChannel.get() || !isSpeaking())
        return;
    OV_LOG(QStringLiteral("SpeechController: reading stopped: %1 (error #%2)").arg(reason).arg(error));
    // The channel's output is gone: the next reading opens a new one.
    m_shouldRecreateSpeechChannel = true;
    stopWithNotifyDelegateFlag(true);
}

// Rewind and forward without reading ----------------------------------------------------------

bool SpeechController::scheduleRewindForwardTimerIfNeeded()
{
    // A running timer is kept when the direction changes.
    if (m_rewindForwardTimer)
        return true;
    // Ticks repeat every TimerInterval until a stop, play or destruction invalidates the timer,
    // which keeps the captured this from being used afterwards.
    m_rewindForwardTimer = m_services.timers->scheduledTimer(TimerInterval, true, [this] { rewindForwardTimerFired(); });
    return m_rewindForwardTimer != nullptr;
}

void SpeechController::invalidateRewindForwardTimer()
{
    if (m_rewindForwardTimer) {
        m_rewindForwardTimer->invalidate();
        m_rewindForwardTimer.reset();
    }
}

void SpeechController::rewindForwardTimerFired()
{
    // The direction is read on each tick, so a switch between the two silent seeks takes effect on
    // the next tick.
    const bool back = m_currentState == SpeechControllerStateRewindWithoutReading;
    if (!back && m_currentState != SpeechControllerStateForwardWithoutReading) {
        logBrokenPrecondition("state == RewindWithoutReading || state == ForwardWithoutReading");
        return;
    }
    // The copy may have been dropped when the text was marked stale.
    if (!updateTextIfNeeded()) {
        stopWithNotifyDelegateFlag(true);
        return;
    }
    const Range here{m_currentPosition, 0};
    const Range word = back ? TextAnalyzeUtils::rangeOfPreviousWordInString(*m_textToSpeak, here)
                            : TextAnalyzeUtils::rangeOfNextWordInString(*m_textToSpeak, here);
    if (word.isNotFound()) {
        stopWithNotifyDelegateFlag(true);
        return;
    }
    // Only the seek position moves; m_lastSpokenWordPosition stays where reading last set it.
    m_currentPosition = word.location;
    // Each step, including the first forward one, is reported to the delegate as the speaking
    // range.
    m_delegate->speechControllerSpeakingRangeDidChange(this, word);
}

} // namespace orvane
