// Jumps by sentence, paragraph and chapter, and the report of every spoken word
// as a range of the document text with the speech settings in force there.
#include "SpeechController.h"

#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Log.h"
#include "tags/TagsAnalysis.h"
#include "text/TextAnalyzeUtils.h"

#include <algorithm>

namespace orvane {

using platform::NotFound;
using platform::Range;
using platform::SpeechNoError;

namespace {

constexpr char16_t AttachmentCharacter = 0xFFFC;

} // namespace

// Commands ------------------------------------------------------------------------------

void SpeechController::gotoPreviousSentence() { jump(Jump::PreviousSentence); }
void SpeechController::gotoNextSentence() { jump(Jump::NextSentence); }
void SpeechController::gotoPreviousParagraph() { jump(Jump::PreviousParagraph); }
void SpeechController::gotoNextParagraph() { jump(Jump::NextParagraph); }
void SpeechController::gotoPreviousBookmark() { jump(Jump::PreviousBookmark); }
void SpeechController::gotoNextBookmark() { jump(Jump::NextBookmark); }

bool SpeechController::hasAnyTextCharactersInRange(Range range)
{
    const platform::AttributedString *text = delegateText();
    return text && TagsAnalysis::hasAnyTextCharactersInRange(*text, range);
}

uint64_t SpeechController::locationOfNextChapter(const platform::AttributedString &text, uint64_t location)
{
    // From just after the location, else from the start of the text (wrapping).
    uint64_t found = NotFound;
    if (location != NotFound && location + 1 < text.length())
        found = TagsAnalysis::locationOfNextChapterTagFromLocation(text, location + 1, false);
    if (found == NotFound)
        found = TagsAnalysis::locationOfNextChapterTagFromLocation(text, 0, false);
    return found;
}

void SpeechController::jump(Jump jump)
{
    if (!checkDelegate("goto"))
        return;
    finishProcessingInSteps();
    if (!updateTextIfNeeded())
        return;
    const platform::AttributedString *text = delegateText();
    if (!text)
        return;
    if (!isSpeaking()) {
        const Range selection = m_delegate->selectedRangeForSpeechController(this);
        const bool chapter = jump == Jump::PreviousBookmark || jump == Jump::NextBookmark;
        const uint64_t target = jumpTargetWhileNotSpeaking(jump, selection, *text);
        // A chapter search that found nothing does nothing; the other searches send
        // the caret to the start of the text.
        if (chapter && target == NotFound)
            return;
        jumpToTextRange(Range{target, 0});
        return;
    }
    if (stopChannel() != SpeechNoError) {
        stopWithNotifyDelegateFlag(true);
        return;
    }
    uint64_t base = m_delegate->selectedRangeForSpeechController(this).location;
    if (m_jumpToNextTextRangeTimer) {
        // Presses within the interval go on from the pending position and add up.
        invalidateJumpToNextTextRangeTimer();
        base = m_currentPosition;
    }
    const uint64_t target = jumpTargetWhileSpeaking(jump, base, *text);
    if (target != NotFound) {
        setCurrentPosition(target);
        updateCurrentTextHighlightIfNeeded();
    }
    if (!isSpeaking())
        return; // the delegate stopped reading from inside the report
    // Scheduled also when the position stayed, so that reading resumes where it was.
    m_jumpToNextTextRangeTimer =
        m_services.timers->scheduledTimer(TimerInterval, false, [this] { jumpToNextTextRangeTimerFired(); });
    if (!m_jumpToNextTextRangeTimer)
        stopWithNotifyDelegateFlag(true);
}

uint64_t SpeechController::jumpTargetWhileNotSpeaking(Jump jump, Range selection, const platform::AttributedString &text)
{
    const QString &string = *m_textToSpeak;
    switch (jump) {
    case Jump::PreviousSentence:
        return TextAnalyzeUtils::rangeOfPreviousSentenceInString(string, selection).location;
    case Jump::NextSentence: {
        const Range next = TextAnalyzeUtils::rangeOfNextSentenceInString(string, selection);
        return !next.isNotFound() && TagsAnalysis::hasAnyTextCharactersInRange(text, next) ? next.location : 0;
    }
    case Jump::PreviousParagraph:
        return TextAnalyzeUtils::rangeOfPreviousParagraphInString(string, selection).location;
    case Jump::NextParagraph: {
        const Range next = TextAnalyzeUtils::rangeOfNextParagraphInString(string, selection);
        return next.isNotFound() ? 0 : next.location;
    }
    case Jump::PreviousBookmark:
        return TagsAnalysis::locationOfNextChapterTagFromLocation(text, selection.location, true);
    case Jump::NextBookmark:
        return locationOfNextChapter(text, selection.location);
    }
    return NotFound;
}

uint64_t SpeechController::jumpTargetWhileSpeaking(Jump jump, uint64_t base, const platform::AttributedString &text)
{
    switch (jump) {
    case Jump::PreviousSentence:
        return locationOfPreviousTextSegmentForOriginalTextLocation(base, &TextAnalyzeUtils::rangeOfPreviousSentenceInString);
    case Jump::NextSentence:
        return locationOfNextTextSegmentForOriginalTextLocation(base, &TextAnalyzeUtils::rangeOfNextSentenceInString);
    case Jump::PreviousParagraph:
        return locationOfPreviousTextSegmentForOriginalTextLocation(base, &TextAnalyzeUtils::rangeOfPreviousParagraphInString);
    case Jump::NextParagraph:
        return locationOfNextTextSegmentForOriginalTextLocation(base, &TextAnalyzeUtils::rangeOfNextParagraphInString);
    case Jump::PreviousBookmark:
        return TagsAnalysis::locationOfNextChapterTagFromLocation(text, base, true);
    case Jump::NextBookmark:
        return locationOfNextChapter(text, base);
    }
    return NotFound;
}

void SpeechController::gotoBookmarkAtLocation(int64_t location)
{
    if (!checkDelegate("gotoBookmarkAtLocation"))
        return;
    invalidateJumpToNextTextRangeTimer();
    if (!updateTextIfNeeded())
        return;
    const platform::AttributedString *text = delegateText();
    if (!text)
        return;
    const uint64_t length = text->length();
    if (location < 0 || uint64_t(location) >= length)
        return;
    const uint64_t at = uint64_t(location);
    // A chapter with no text after it sends the reading or the caret to the start.
    jumpToTextRange(Range{TagsAnalysis::hasAnyTextCharactersInRange(*text, Range{at, length - at}) ? at : 0, 0});
}

// Moving the position -------------------------------------------------------------------------

void SpeechController::jumpToTextRange(Range range)
{
    finishProcessingInSteps();
    const uint64_t location = range.location;
    if (!isSpeaking()) {
        // Only the caret moves; a silent state's timer steps on from here. A
        // search that found nothing leaves NotFound, so the next tick stops.
        m_currentPosition = location;
        m_delegate->speechControllerSpeakingRangeDidChange(this, Range{location == NotFound ? 0 : location, 0});
        return;
    }
    if (location != NotFound)
        setCurrentPosition(location);
    if (stopChannel() != SpeechNoError) {
        stopWithNotifyDelegateFlag(true);
        return;
    }
    // Forward stays forward: the processor keeps its play mode.
    const bool spoken = m_currentState == SpeechControllerStateRewind ? speakPreviousWord(m_currentPosition)
                                                                       : speakFromLocation(m_currentPosition);
    if (!spoken)
        stopWithNotifyDelegateFlag(true);
}

void SpeechController::jumpToNextTextRangeTimerFired()
{
    invalidateJumpToNextTextRangeTimer();
    jumpToTextRange(Range{m_currentPosition, 0});
}

void SpeechController::invalidateJumpToNextTextRangeTimer()
{
    if (m_jumpToNextTextRangeTimer) {
        m_jumpToNextTextRangeTimer->invalidate();
        m_jumpToNextTextRangeTimer.reset();
    }
}

// Unit searches while speaking -------------------------------------------------------------------

uint64_t SpeechController::locationOfPreviousTextSegmentForOriginalTextLocation(uint64_t location, UnitSearch search)
{
    const QString &string = *m_textToSpeak;
    const Range unit = search(string, Range{location, 0});
    if (unit.isNotFound())
        return NotFound;
    const std::vector<Range> &readable = m_spokenTextProcessor->rangesInOriginalTextProcessedToRead();
    const uint64_t index = m_spokenTextProcessor->indexOfRangeInOriginalTextProcessedToReadForLocation(unit.location);
    for (uint64_t k = index; k < readable.size(); ++k) {
        if (readable[k].location >= unit.end())
            break;
        const Range overlap = platform::intersectionRange(readable[k], unit);
        if (overlap.location < location && overlap.length > 0 && hasAnyTextCharactersInRange(overlap))
            return overlap.location;
    }
    // The unit lies wholly in skipped text or holds only tags: the last unit of
    // the readable range before it.
    if (index > 0 && index <= readable.size()) {
        const Range previous = search(string, Range{readable[index - 1].end(), 0});
        if (!previous.isNotFound()) {
            const Range overlap = platform::intersectionRange(readable[index - 1], previous);
            if (overlap.length > 0 && hasAnyTextCharactersInRange(overlap))
                return overlap.location;
        }
    }
    return NotFound;
}

uint64_t SpeechController::locationOfNextTextSegmentForOriginalTextLocation(uint64_t location, UnitSearch search)
{
    // Never none: reading always has a place to resume (the start when nothing follows).
    const Range unit = search(*m_textToSpeak, Range{location, 0});
    if (unit.isNotFound())
        return 0;
    const std::vector<Range> &readable = m_spokenTextProcessor->rangesInOriginalTextProcessedToRead();
    const uint64_t index = m_spokenTextProcessor->indexOfRangeInOriginalTextProcessedToReadForLocation(unit.location);
    return index < readable.size() ? std::max(readable[index].location, unit.location) : 0;
}

// Highlight ---------------------------------------------------------------------------------------

void SpeechController::updateCurrentTextHighlightIfNeeded()
{
    const uint64_t position = m_currentPosition;
    if (!m_shouldUseWordCallbacks) {
        m_delegate->speechControllerSpeakingRangeDidChange(this, Range{position, 0});
        return;
    }
    const QString &string = *m_textToSpeak;
    const bool sentences = m_currentTextHighlightMode == TextHighlightModeSentence;
    Range result = platform::NotFoundRange;
    if (m_currentState == SpeechControllerStateRewind) {
        // What is spoken next is the word before the position.
        result = sentences ? TextAnalyzeUtils::rangeOfPreviousSentenceInString(string, Range{position, 0})
                           : TextAnalyzeUtils::rangeOfPreviousWordInString(string, Range{position, 0});
        if (result.isNotFound())
            result = sentences ? TextAnalyzeUtils::rangeOfCurrentSentenceInString(string, Range{position, 0})
                               : TextAnalyzeUtils::rangeOfCurrentWordInString(string, Range{position, 0});
    } else if (sentences) {
        result = TextAnalyzeUtils::rangeOfCurrentSentenceInString(string, Range{position, 0});
    } else {
        // The word of the first character at or after the position that is not
        // blank and not a tag. A position past the end finds none.
        Range from{position, 0};
        for (uint64_t i = position; i < uint64_t(string.size()); ++i) {
            const QChar c = string.at(qsizetype(i));
            if (!c.isSpace() && c.unicode() != AttachmentCharacter) {
                from = Range{i, 1};
                break;
            }
        }
        result = TextAnalyzeUtils::rangeOfCurrentWordInString(string, from);
    }
    if (!result.isNotFound())
        m_delegate->speechControllerSpeakingRangeDidChange(this, result);
}

Range SpeechController::highlightRangeForWord(Range word) const
{
    const QString &string = *m_textToSpeak;
    const uint64_t h = word.location;
    const uint64_t m = word.length;
    Range range = word;
    if (!m_shouldUseWordCallbacks) {
        range = Range{h, 0};
    } else if (m_currentTextHighlightMode == TextHighlightModeSentence) {
        range = TextAnalyzeUtils::rangeOfCurrentSentenceInString(string, word);
    } else if (m == 0) {
        range = Range{h, 0};
    } else if (m == 1) {
        // A one-letter word is shown as its word, a punctuation mark alone.
        range = string.at(qsizetype(h)).isLetter() ? TextAnalyzeUtils::rangeOfCurrentWordInString(string, word) : word;
    } else {
        // A spoken stretch longer than one text word (a replaced phrase) is covered whole.
        const Range current = TextAnalyzeUtils::rangeOfCurrentWordInString(string, word);
        if (!current.isNotFound())
            range = Range{current.location, std::max(current.end(), h + m) - current.location};
        else
            range = current;
    }
    if (range.isNotFound())
        range = word;
    // A length the engine reported beyond the text never reaches the delegate.
    const uint64_t length = uint64_t(string.size());
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    return range;
}

// Word reports -------------------------------------------------------------------------------------

void SpeechController::TTSChannelWillSpeakWordAtRange(TTSChannel *channel, Range range)
{
    if (channel != m_speechChannel.get() || !isSpeaking() || !m_textToSpeak || !m_spokenTextProcessor)
        return;
    Range word;
    if (m_currentState == SpeechControllerStateRewind) {
        // The spoken string is the word at the position itself.
        word = Range{m_currentPosition, range.length};
    } else {
        const uint64_t start = m_spokenTextProcessor->convertLocationFromOriginalText(m_currentPosition);
        word = m_spokenTextProcessor->highlightRangeForSpokenRange(Range{range.location + start, range.length});
    }
    // A word mapped at or past the end of the copy is not reported.
    if (word.location >= uint64_t(m_textToSpeak->size()))
        return;
    m_lastSpokenWordPosition = word.location;
    m_delegate->speechControllerSpeakingRangeDidChange(this, highlightRangeForWord(word));
    if (!isSpeaking() || !m_delegate)
        return; // reading was stopped from inside the report
    reportAttributesAtLastSpokenWord();
}

std::optional<Range> SpeechController::voiceEffectiveRange(uint64_t location) const
{
    const SpokenTextProcessor &processor = *m_spokenTextProcessor;
    const std::optional<ProcessedTextSegment> segment = processor.processedTextSegmentForOriginalTextLocation(location);
    if (!segment || segment->range.length == 0)
        return std::nullopt;
    const uint64_t first = processor.convertLocationToOriginalText(segment->range.location);
    const uint64_t last = processor.convertLocationToOriginalText(segment->range.end() - 1);
    return Range{first, last >= first ? last - first + 1 : 0};
}

void SpeechController::reportAttributesAtLastSpokenWord()
{
    const SpokenTextProcessor &processor = *m_spokenTextProcessor;
    const uint64_t at = m_lastSpokenWordPosition;
    const auto stale = [at](const Range &cached) { return cached.isNotFound() || !cached.contains(at); };
    // Each value is told again only when the word leaves the run it was found in.
    if (stale(m_lastUsedLanguageEffectiveRange)) {
        const QString code = processor.languageCodeForOriginalTextLocation(at, &m_lastUsedLanguageEffectiveRange);
        m_delegate->speechControllerLanguageCodeDidChangeByTag(this, code);
        if (!m_delegate)
            return;
    }
    if (stale(m_lastUsedVoiceEffectiveRange)) {
        // A word in no segment is passed over: reading goes on without the report.
        if (const std::optional<ProcessedTextSegment> segment = processor.processedTextSegmentForOriginalTextLocation(at);
            segment && segment->range.length > 0) {
            m_lastUsedVoiceEffectiveRange = *voiceEffectiveRange(at);
            m_delegate->speechControllerVoiceDidChangeByTag(this, segment->voiceIdentifier);
            if (!m_delegate)
                return;
        }
    }
    if (stale(m_lastUsedRateEffectiveRange)) {
        const double rate = processor.rateForOriginalTextLocation(at, &m_lastUsedRateEffectiveRange, true);
        m_delegate->speechControllerRateDidChangeByTag(this, rate);
        if (!m_delegate)
            return;
    }
    if (stale(m_lastUsedVolumeEffectiveRange)) {
        const double volume = processor.volumeForOriginalTextLocation(at, &m_lastUsedVolumeEffectiveRange);
        m_delegate->speechControllerVolumeDidChangeByTag(this, volume);
    }
}

} // namespace orvane
