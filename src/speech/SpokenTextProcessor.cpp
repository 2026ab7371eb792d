/*
 * Turns an attributed text into a processed string for speech: ControlTag attachment runs become
 * their handlers' commands, other runs are copied with custom pronunciations substituted, skipped
 * text shrinks to one space and each copied "[" gains a space. beginPass resets outputs and the
 * context to the default language, runPassTo advances over whole attachment runs, and endPass
 * trims the language, voice, rate, volume and text mode run lists, then builds the location index
 * and voice segments. Every replacement is kept as a TextModification pairing original and
 * processed ranges, which both location conversions search. Detected languages and pronunciation
 * matches are reused while the string stays the same.
 */
#include "SpokenTextProcessor.h"

#include "PronunciationRunMatcher.h"
#include "PronunciationsUtils.h"
#include "platform/foundation/AttributeValue.h"
#include "platform/foundation/Log.h"
#include "platform/text/LanguageIdentifier.h"
#include "tags/ControlTag.h"
#include "tags/CustomTag.h"
#include "text/TextAnalyzeUtils.h"

#include <algorithm>

namespace orvane {

using platform::AttributeValue;
using platform::Range;

namespace {

// The Unicode object replacement character, which endsSentence passes over like a blank when it
// looks back for a sentence end.
constexpr char16_t AttachmentCharacter = 0xFFFC;

// Only logs: the callers go on and answer with the default language or voice.
void logBrokenPrecondition(const char *condition)
{
    OV_LOG(QStringLiteral("Invalid parameter not satisfying: %1").arg(QLatin1String(condition)));
}

} // namespace

// Creation ---------------------------------------------------------------------

std::unique_ptr<SpokenTextProcessor> SpokenTextProcessor::create(const AttributedString *text, SpeechPlayMode playMode,
                                                                 bool doIgnoreTags, bool useLanguageAutoDetection,
                                                                 VoicesManager *voicesManager,
                                                                 PronunciationsManager *pronunciationsManager)
{
    // A null manager gives a null source, and a null voices source makes create answer null.
    return create(text, playMode, doIgnoreTags, useLanguageAutoDetection,
                  SpeechVoicesSource::forVoicesManager(voicesManager),
                  SpeechPronunciationsSource::forPronunciationsManager(pronunciationsManager));
}

std::unique_ptr<SpokenTextProcessor>
SpokenTextProcessor::create(const AttributedString *text, SpeechPlayMode playMode, bool doIgnoreTags,
                            bool useLanguageAutoDetection, std::shared_ptr<SpeechVoicesSource> voices,
                            std::shared_ptr<SpeechPronunciationsSource> pronunciations,
                            const platform::LanguageIdentifier *languageIdentifier)
{
    if (!text || !voices)
        return nullptr;
    // Every lookup falls back on the default language: without one (no voice
    // installed) there is nothing to speak with.
    const TTSLanguagePtr defaultLanguage = voices->defaultLanguage();
    if (!defaultLanguage || !defaultLanguage->voice() || !defaultLanguage->voice()->voiceIdentifier()) {
        OV_LOG(QStringLiteral("No default language with an installed voice: nothing can be spoken."));
        return nullptr;
    }
    std::unique_ptr<SpokenTextProcessor> processor(
        new SpokenTextProcessor(std::move(voices), std::move(pronunciations), languageIdentifier,
                                defaultLanguage->copy(), playMode, doIgnoreTags, useLanguageAutoDetection));
    // A full pass runs before the processor is returned, so its outputs are complete on return.
    processor->processText(*text);
    return processor;
}

std::unique_ptr<SpokenTextProcessor>
SpokenTextProcessor::createUnprocessed(const AttributedString *text, SpeechPlayMode playMode, bool doIgnoreTags,
                                       bool useLanguageAutoDetection, VoicesManager *voicesManager,
                                       PronunciationsManager *pronunciationsManager)
{
    return createUnprocessed(text, playMode, doIgnoreTags, useLanguageAutoDetection,
                             SpeechVoicesSource::forVoicesManager(voicesManager),
                             SpeechPronunciationsSource::forPronunciationsManager(pronunciationsManager));
}

std::unique_ptr<SpokenTextProcessor>
SpokenTextProcessor::createUnprocessed(const AttributedString *text, SpeechPlayMode playMode, bool doIgnoreTags,
                                       bool useLanguageAutoDetection, std::shared_ptr<SpeechVoicesSource> voices,
                                       std::shared_ptr<SpeechPronunciationsSource> pronunciations,
                                       const platform::LanguageIdentifier *languageIdentifier)
{
    // Made over an empty text (a pass with nothing to do), then begun over this one.
    const AttributedString none;
    // Passing &none only when text is non-null keeps create's null check for a missing text, while
    // the first pass has nothing to read. Every failure of create still gives null here.
    std::unique_ptr<SpokenTextProcessor> processor =
        create(text ? &none : nullptr, playMode, doIgnoreTags, useLanguageAutoDetection,
               std::move(voices), std::move(pronunciations), languageIdentifier);
    // beginPass leaves the pass open. The caller drives it with continueProcessing or
    // finishProcessing, and the outputs stay partial until it closes.
    if (processor)
        processor->beginPass(*text);
    return processor;
}

// Without a language identifier, the platform's standard one is used. Each beginPass sets the
// context's language, voice, rate and volume.
SpokenTextProcessor::SpokenTextProcessor(std::shared_ptr<SpeechVoicesSource> voices,
                                         std::shared_ptr<SpeechPronunciationsSource> pronunciations,
                                         const platform::LanguageIdentifier *languageIdentifier,
                                         TTSLanguagePtr defaultLanguage, SpeechPlayMode playMode, bool doIgnoreTags,
                                         bool useLanguageAutoDetection)
    : m_voices(std::move(voices)), m_pronunciations(std::move(pronunciations)),
      m_languageIdentifier(languageIdentifier ? languageIdentifier : &platform::LanguageIdentifier::standard()),
      m_context(std::make_unique<TTSContext>(playMode, doIgnoreTags, useLanguageAutoDetection)),
      m_defaultLanguage(std::move(defaultLanguage))
{
}

SpokenTextProcessor::~SpokenTextProcessor() = default;

// Normal and rewind are processed alike, so a pass runs again only when the mode moves to or from
// forward. Normal to rewind does nothing and leaves normal in the context. Normal to forward
// builds a new context that keeps both flags, then processes the whole text again.
void SpokenTextProcessor::reprocessSpokenTextWithPlayMode(SpeechPlayMode playMode, const AttributedString &text)
{
    if (playMode == m_context->playMode)
        return;
    if (playMode != SpeechPlayModeForward && m_context->playMode != SpeechPlayModeForward)
        return;
    m_context = std::make_unique<TTSContext>(playMode, m_context->doIgnoreTags, m_context->doUseAutoLanguageDetection);
    processText(text);
}

// Defaults and caches ------------------------------------------------------------

QString SpokenTextProcessor::defaultLanguageCode() const { return m_defaultLanguage->languageCode(); }

// Relies on create having refused a default language without a voice identifier.
OVVoiceIdentifierPtr SpokenTextProcessor::defaultVoiceIdentifier() const
{
    return m_defaultLanguage->voice()->voiceIdentifier();
}

double SpokenTextProcessor::defaultSpeechRate() const { return m_defaultLanguage->rate(); }

double SpokenTextProcessor::defaultSpeechVolume() const { return m_defaultLanguage->volume(); }

TTSLanguagePtr SpokenTextProcessor::cachedLanguageForLanguageCode(const QString &languageCode)
{
    if (languageCode.isEmpty())
        logBrokenPrecondition("languageCode");
    return languageFor(languageCode);
}

// Checks three places in turn: the language of the last cache hit, the per-code map, then the
// voices source. A miss stores its answer, including the default language when the code has no
// usable voice, so the source is asked for each code once. m_lastLanguage moves only on a map hit,
// so a new code becomes the fast answer from its second lookup on.
TTSLanguagePtr SpokenTextProcessor::languageFor(const QString &languageCode)
{
    if (languageCode.isEmpty())
        return m_defaultLanguage;
    // Most lookups ask again for the language in force.
    if (m_lastLanguage && languageCode == m_lastLanguageCode)
        return m_lastLanguage;
    if (const auto it = m_cachedLanguages.constFind(languageCode); it != m_cachedLanguages.constEnd()) {
        m_lastLanguageCode = languageCode;
        m_lastLanguage = *it;
        return *it;
    }
    TTSLanguagePtr language = m_voices->languageForLanguageCode(languageCode);
    // A language record always has a voice; one whose voice has no identifier
    // could not be spoken, so it counts as not installed.
    if (language && language->voice() && language->voice()->voiceIdentifier())
        language = language->copy();
    else
        language = m_defaultLanguage;
    m_cachedLanguages.insert(languageCode, language);
    return language;
}

TTSVoicePtr SpokenTextProcessor::cachedVoiceForVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier)
{
    if (!voiceIdentifier)
        logBrokenPrecondition("voiceIdentifier");
    return voiceFor(voiceIdentifier);
}

// Voices are cached by their cocoaVoiceId string. An identifier whose string is empty is looked up
// in the source each time. A voice missing from the source, or one without an identifier, is
// answered and cached as the default language's voice.
TTSVoicePtr SpokenTextProcessor::voiceFor(const OVVoiceIdentifierPtr &voiceIdentifier)
{
    if (!voiceIdentifier)
        return m_defaultLanguage->voice();
    const QString &key = voiceIdentifier->cocoaVoiceId();
    if (!key.isEmpty()) {
        if (const auto it = m_cachedVoices.constFind(key); it != m_cachedVoices.constEnd())
            return *it;
    }
    TTSVoicePtr voice = m_voices->voiceWithIdentifier(voiceIdentifier);
    if (!voice || !voice->voiceIdentifier())
        voice = m_defaultLanguage->voice();
    if (!key.isEmpty())
        m_cachedVoices.insert(key, voice);
    return voice;
}

// True while a voice tag is open, while the language stack holds an entry with flag 0, or while
// the custom stack holds one with the voice or language flag. In that state, detected languages
// are pushed rather than spoken.
bool SpokenTextProcessor::isVoiceOrLanguageDefined() const
{
    return !m_voiceStack.empty() || m_languageStack.lastWithFlag(0) || m_customStack.lastWithFlag(CustomVoiceFlag) ||
           m_customStack.lastWithFlag(CustomLanguageFlag);
}

// With detection on and a tag deciding the voice or language, the answer is the last language
// entry with flag 0 rather than the stack's top. Null when no entry qualifies.
std::optional<OpenedTagInfo<QString>> SpokenTextProcessor::lastOpenedLanguageTagInfo() const
{
    const bool passOverDetected = m_context->doUseAutoLanguageDetection && isVoiceOrLanguageDefined();
    const OpenedTagInfo<QString> *entry = passOverDetected ? m_languageStack.lastWithFlag(0) : m_languageStack.top();
    if (!entry)
        return std::nullopt;
    return *entry;
}

// The pass ---------------------------------------------------------------------

void SpokenTextProcessor::processText(const AttributedString &text)
{
    beginPass(text);
    runPassTo(text.length());
    endPass();
}

// Advances by at least one character, and runPassTo rounds up to a whole run. Example: length 100,
// pass at 40: characters 0 asks for 41, and characters 60 or more asks for 100. Returns true when
// no pass is open, including once this call has closed it.
bool SpokenTextProcessor::continueProcessing(uint64_t characters)
{
    if (!m_passOpen)
        return true;
    const uint64_t length = m_originalText.length();
    runPassTo(characters >= length - m_passLocation ? length : m_passLocation + std::max<uint64_t>(characters, 1));
    if (m_passLocation >= length)
        endPass();
    return !m_passOpen;
}

void SpokenTextProcessor::finishProcessing()
{
    if (!m_passOpen)
        return;
    runPassTo(m_originalText.length());
    endPass();
}

// Null for a location at or past the end. The stretch starts at the run holding the location, with
// the context set by replaying the tags before it, and it ends where stretchEndFrom says.
std::unique_ptr<SpokenTextProcessor> SpokenTextProcessor::makeStretchProcessor(uint64_t location,
                                                                              uint64_t minimumLength) const
{
    const uint64_t length = m_originalText.length();
    if (location >= length)
        return nullptr;
    std::unique_ptr<SpokenTextProcessor> stretch(new SpokenTextProcessor(
        m_voices, m_pronunciations, m_languageIdentifier, m_defaultLanguage, m_context->playMode,
        m_context->doIgnoreTags, m_context->doUseAutoLanguageDetection));
    // The same text: the detected languages are taken over, not found again.
    stretch->m_originalText = m_originalText;
    // m_originalText is assigned before beginPass so that the string comparison there finds the
    // same text and keeps these copied segments instead of resetting them.
    stretch->m_cachedLanguageSegments = m_cachedLanguageSegments;
    // Pronunciations are matched against each run's own text instead of through the shared run
    // matcher.
    stretch->m_matchRunsOnTheirOwn = true;
    stretch->beginPass(m_originalText);

    Range run;
    m_originalText.attributeAt(platform::AttributeName::Attachment, location, &run, Range{0, length});
    const uint64_t start = run.location;
    // While replaying, tags update the context and stacks, but emitText and appendModification add
    // nothing to the processed text or the modifications. The stretch's output therefore begins at
    // start.
    stretch->m_replaying = true;
    stretch->runPassTo(start);
    stretch->m_replaying = false;
    stretch->m_stretchStart = start;
    // Shifts processed locations so that start maps to 0: with no modification before it,
    // convertLocationFromOriginalText(start) gives start - start.
    stretch->m_baseDelta = -static_cast<int64_t>(start);
    stretch->runPassTo(stretchEndFrom(location, minimumLength));
    stretch->m_stretchEnd = stretch->m_passLocation;
    stretch->endPass();
    return stretch;
}

// The stretch never ends before location plus minimumLength. It ends at a run end, preferring one
// that follows a sentence end within a further minimumLength characters. Example: location 10,
// minimumLength 20, and the run holding character 29 ends at 33. Then 33 and each later run end up
// to 53 are tried, and 33 is kept if none of them follows ".", "!" or "?".
uint64_t SpokenTextProcessor::stretchEndFrom(uint64_t location, uint64_t minimumLength) const
{
    const QString &string = m_originalText.string();
    const uint64_t length = m_originalText.length();
    const auto runEndAt = [&](uint64_t at) {
        Range run;
        m_originalText.attributeAt(platform::AttributeName::Attachment, at, &run, Range{0, length});
        return run.end();
    };
    // The text before the location, tags and blanks passed over, ends a sentence.
    const auto endsSentence = [&](uint64_t at) {
        for (qsizetype i = static_cast<qsizetype>(at) - 1; i >= 0; --i) {
            const QChar c = string.at(i);
            if (c.unicode() == AttachmentCharacter || c.isSpace())
                continue;
            return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?');
        }
        return true;
    };
    if (minimumLength >= length - location)
        return length;
    const uint64_t first = runEndAt(location + std::max<uint64_t>(minimumLength, 1) - 1);
    // Reading goes on from the stretch's end in a new utterance: an end after a
    // sentence is heard as the sentence's own, so one is looked for a little further.
    const uint64_t searchEnd = first + std::min(minimumLength, length - first);
    // Each step moves to the end of the run holding the current end character, so the ends
    // strictly grow and the loop stops once past searchEnd.
    for (uint64_t end = first; end <= searchEnd; end = runEndAt(end)) {
        if (end >= length || endsSentence(end))
            return end;
    }
    return first;
}

// Outputs are cleared, the context takes the default language's values, and the stacks are
// dropped. Detected segments are copied into the pending list, which runs consume in order.
// Detection runs only when no segments are cached, so repeated passes over one string detect once.
void SpokenTextProcessor::beginPass(const AttributedString &text)
{
    // Results that belong to a text (detected languages, pronunciation matches by
    // range) would be wrong for another one.
    if (text.string() != m_originalText.string()) {
        m_cachedLanguageSegments.reset();
        m_cachedCustomPronunciations.clear();
        m_cachedMatches.clear();
    }

    m_processedText.clear();
    m_processedText.reserve(static_cast<qsizetype>(text.length() + text.length() / 2 + 16));
    // About as many replacements as the last pass made (a first pass guesses).
    const size_t expectedModifications = std::max<size_t>(m_textModifications.size(), text.length() / 16);
    m_textModifications.clear();
    m_textModifications.reserve(expectedModifications);
    m_textSegments.clear();
    m_languageRanges.clear();
    m_voiceRanges.clear();
    m_rateRanges.clear();
    m_volumeRanges.clear();
    m_textModeRanges.clear();

    TTSContext &context = *m_context;
    context.languageCode = defaultLanguageCode();
    context.voiceIdentifier = defaultVoiceIdentifier();
    context.rate = defaultSpeechRate();
    context.volume = defaultSpeechVolume();
    context.isCharacterByCharacterMode = defaultIsCharacterByCharacterMode();
    context.skipText = defaultSkipText();

    dropPassState();
    m_originalText = text;
    m_rangesToRead.reset();

    if (context.doUseAutoLanguageDetection) {
        if (!m_cachedLanguageSegments) {
            const QStringList codes = m_voices->activeLanguageCodes();
            m_cachedLanguageSegments =
                TextAnalyzeUtils::languageSegmentsForString(text.string(), codes, *m_languageIdentifier);
        }
        if (m_cachedLanguageSegments)
            m_pendingLanguageSegments = *m_cachedLanguageSegments;
    }

    // The stretch bounds default to the whole text and the delta base to 0; only
    // makeStretchProcessor changes them.
    m_passOpen = true;
    m_passLocation = 0;
    m_replaying = false;
    m_stretchStart = 0;
    m_stretchEnd = text.length();
    m_baseDelta = 0;
    m_readableFrom = 0;
}

// Example: runs [0,5), [5,6) and [6,20), pass at 0, limit 8. Character 7 lies in [6,20), so the
// pass runs to 20. Runs whose attachment is a ControlTag go to processAttachmentRun, and every
// other run goes to processTextRun.
void SpokenTextProcessor::runPassTo(uint64_t limit)
{
    const uint64_t length = m_originalText.length();
    uint64_t end = std::min(limit, length);
    if (end <= m_passLocation)
        return;
    if (end < length) {
        // Whole runs only: a run cut in two would be read as two.
        Range run;
        m_originalText.attributeAt(platform::AttributeName::Attachment, end - 1, &run, Range{0, length});
        end = std::max(end, run.end());
    }
    m_originalText.enumerateAttribute(platform::AttributeName::Attachment, Range{m_passLocation, end - m_passLocation},
                                      0, [this](const AttributeValue &value, Range range, bool &) {
                                          const std::shared_ptr<platform::TextAttachment> attachment = value.attachment();
                                          const auto *tag = dynamic_cast<const ControlTag *>(attachment.get());
                                          if (tag)
                                              processAttachmentRun(*tag, range);
                                          else
                                              processTextRun(range);
                                      });
    m_passLocation = end;
}

// The run lists are made to cover the whole text before the index is built. buildSegments must
// come after buildLocationIndex, because it converts locations through that index.
void SpokenTextProcessor::endPass()
{
    const uint64_t length = m_originalText.length();
    finalizeAttributeRanges(m_textModeRanges, length, defaultIsCharacterByCharacterMode(), std::equal_to<bool>());
    finalizeAttributeRanges(m_rateRanges, length, defaultSpeechRate(), std::equal_to<double>());
    finalizeAttributeRanges(m_volumeRanges, length, defaultSpeechVolume(), std::equal_to<double>());
    finalizeAttributeRanges(m_voiceRanges, length, defaultVoiceIdentifier(), &OVVoiceIdentifier::equal);
    finalizeAttributeRanges(m_languageRanges, length, defaultLanguageCode(), std::equal_to<QString>());

    buildLocationIndex();
    buildSegments();

    // Line feeds are read as spaces; one character for one keeps every location.
    m_processedText.replace(QLatin1Char('\n'), QLatin1Char(' '));

    dropPassState();
    m_passOpen = false;
}

// Clears only what an open pass uses. Outputs, the caches kept by string and the language and
// voice caches stay.
void SpokenTextProcessor::dropPassState()
{
    m_textModeStack.clear();
    m_skipTextStack.clear();
    m_rateStack.clear();
    m_volumeStack.clear();
    m_voiceStack.clear();
    m_languageStack.clear();
    m_customStack.clear();
    m_rateCommands.clear();
    m_volumeCommands.clear();
    m_pendingLanguageSegments.clear();
    m_nextPendingLanguageSegment = 0;
    m_passPronunciations.clear();
    m_passPronunciationsVoice.reset();
    m_passPronunciationsVoiceIdentifier.reset();
    m_passVoice.reset();
    m_passPronunciationsList.clear();
    m_pronunciationMatcher.reset();
}

// A pending detected segment starting exactly at this tag is consumed first. It is pushed when a
// tag decides the voice or language; otherwise its commands go in ahead of the tag's own. The tag
// then always gets a modification, even with no commands or with tags ignored, so its original
// range maps to a possibly empty processed one.
void SpokenTextProcessor::processAttachmentRun(const ControlTag &tag, Range range)
{
    const uint64_t location = range.location;
    if (m_context->doUseAutoLanguageDetection && m_nextPendingLanguageSegment < m_pendingLanguageSegments.size()) {
        const LanguageSegment &segment = m_pendingLanguageSegments.at(m_nextPendingLanguageSegment);
        if (segment.range().location == location) {
            const QString code = segment.languageCode().value_or(defaultLanguageCode());
            ++m_nextPendingLanguageSegment;
            if (isVoiceOrLanguageDefined())
                pushLanguage({location, code, AutoLanguageDetectionTagID});
            else
                processDetectedLanguage(code, range);
        }
    }

    QString commands;
    if (!m_context->doIgnoreTags) {
        if (const TagHandler handler = selectorForProcessingTag(&tag))
            commands = (this->*handler)(tag, range);
    }
    appendModification(range, commands, TextModificationTypeSpeechCommands);
}

// The commands are inserted with an empty original range, so they take up no original text. No
// modification is made when processLanguage returns nothing.
void SpokenTextProcessor::processDetectedLanguage(const QString &languageCode, Range range)
{
    const QString commands = processLanguage(false, languageCode, AutoLanguageDetectionTagID, range.location);
    if (!commands.isEmpty())
        appendModification(Range{range.location, 0}, commands, TextModificationTypeSpeechCommands);
}

// Splits a text run at the detected segments that start inside it, in order. A segment starting
// before the cursor, or at or past the run's end, stays pending and stops the walk. Example: run
// [10,30), segment [15,40), no tag deciding: [10,15) is emitted, the language commands go in at
// 15, then [15,30) is emitted and the segment is consumed.
void SpokenTextProcessor::processTextRun(Range range)
{
    if (!m_context->doUseAutoLanguageDetection) {
        emitText(range.location, range.length);
        return;
    }
    const bool defined = isVoiceOrLanguageDefined();
    uint64_t cursor = range.location;
    uint64_t remaining = range.length;
    while (m_nextPendingLanguageSegment < m_pendingLanguageSegments.size()) {
        const LanguageSegment segment = m_pendingLanguageSegments.at(m_nextPendingLanguageSegment);
        const Range run = segment.range();
        if (run.location < cursor || run.location - cursor >= remaining)
            break;
        const QString code = segment.languageCode().value_or(defaultLanguageCode());
        if (defined) {
            // A tag decides the voice or language here; the detected language is
            // only remembered, for when that tag closes.
            pushLanguage({run.location, code, AutoLanguageDetectionTagID});
        } else {
            if (run.location > cursor) {
                emitText(cursor, run.location - cursor);
                remaining -= run.location - cursor;
            }
            processDetectedLanguage(code, Range{run.location, remaining});
            const uint64_t end = std::min(run.end(), run.location + remaining);
            emitText(run.location, end - run.location);
            remaining -= end - run.location;
            cursor = end;
        }
        ++m_nextPendingLanguageSegment;
    }
    if (remaining > 0)
        emitText(cursor, remaining);
}

// During a replay nothing is emitted; skipped text only moves m_readableFrom past itself.
void SpokenTextProcessor::emitText(uint64_t location, uint64_t length)
{
    if (m_replaying) {
        if (m_context->skipText)
            m_readableFrom = location + length;
        return;
    }
    if (m_context->skipText)
        skipTextAtOriginalRange(Range{location, length});
    else
        addSpokenTextByApplyingCustomPronunciations(Range{location, length});
}

// Example: 12 skipped characters become 1 processed character, a delta of -11 for everything after
// them.
void SpokenTextProcessor::skipTextAtOriginalRange(Range range)
{
    appendModification(range, QStringLiteral(" "), TextModificationTypeSkippedText);
}

// Entries are appended in pass order, so their original and processed locations never decrease, as
// the binary searches of both conversions need.
void SpokenTextProcessor::appendModification(Range originalRange, const QString &replacement,
                                             TextModificationType type)
{
    if (m_replaying)
        return;
    const uint64_t processedLocation = static_cast<uint64_t>(m_processedText.size());
    m_textModifications.push_back(
        {originalRange, Range{processedLocation, static_cast<uint64_t>(replacement.size())}, type});
    m_processedText += replacement;
}

// Matches are cached per exact original range, in entries sorted by location then length, each
// naming a slice of m_cachedMatches. A miss matches once and records an entry even when nothing
// matched, so a repeat of the range is answered from the cache. The new matches are the tail of
// m_cachedMatches.
std::span<const AppliedPronunciation> SpokenTextProcessor::cachedCustomPronunciations(Range range)
{
    const auto before = [](const CachedPronunciations &entry, Range r) {
        return entry.range.location < r.location || (entry.range.location == r.location && entry.range.length < r.length);
    };
    auto at = std::lower_bound(m_cachedCustomPronunciations.begin(), m_cachedCustomPronunciations.end(), range, before);
    if (at != m_cachedCustomPronunciations.end() && at->range == range)
        return std::span<const AppliedPronunciation>(m_cachedMatches).subspan(at->first, at->count);
    const size_t first = m_cachedMatches.size();
    if (m_pronunciations) {
        // The voice changes only at tags: most runs are read with the voice of the last one.
        if (m_context->voiceIdentifier != m_passPronunciationsVoiceIdentifier) {
            m_passPronunciationsVoiceIdentifier = m_context->voiceIdentifier;
            m_passVoice = voiceFor(m_context->voiceIdentifier);
        }
        const TTSVoicePtr &voice = m_passVoice;
        // Each voice's list is fetched from the source once per pass and kept in
        // m_passPronunciations.
        if (voice != m_passPronunciationsVoice) {
            m_passPronunciationsVoice = voice;
            auto found = m_passPronunciations.find(voice);
            if (found == m_passPronunciations.end())
                found = m_passPronunciations.emplace(voice, m_pronunciations->pronunciationsForVoice(voice)).first;
            m_passPronunciationsList = found->second;
        }
        // The caller reads match locations relative to the run's start. A full pass shares one
        // PronunciationRunMatcher over the whole string, made on first need.
        if (!m_passPronunciationsList.isEmpty() && m_matchRunsOnTheirOwn) {
            const AppliedPronunciationList applied = PronunciationsUtils::appliedPronunciations(
                m_passPronunciationsList, m_originalText.string().mid(static_cast<qsizetype>(range.location),
                                                                      static_cast<qsizetype>(range.length)));
            m_cachedMatches.insert(m_cachedMatches.end(), applied.cbegin(), applied.cend());
        } else if (!m_passPronunciationsList.isEmpty()) {
            if (!m_pronunciationMatcher)
                m_pronunciationMatcher = std::make_unique<PronunciationRunMatcher>(m_originalText.string());
            m_pronunciationMatcher->match(m_passPronunciationsList, range, m_cachedMatches);
        }
    }
    at = m_cachedCustomPronunciations.insert(at, CachedPronunciations{range, first, m_cachedMatches.size() - first});
    return std::span<const AppliedPronunciation>(m_cachedMatches).subspan(first);
}

// Copies the text between matches and replaces each match with its custom pronunciation. Example:
// range [100,120) with a match at 5 of length 4: [100,105) is copied, [105,109) is replaced, then
// [109,120) is copied. Copied text gets no modification, so it keeps the delta before it.
void SpokenTextProcessor::addSpokenTextByApplyingCustomPronunciations(Range range)
{
    const std::span<const AppliedPronunciation> applied = cachedCustomPronunciations(range);
    const QString &string = m_originalText.string();
    // Most runs hold no "[": their pieces are then appended without searching.
    const bool hasBracket = QStringView(string)
                                .mid(static_cast<qsizetype>(range.location), static_cast<qsizetype>(range.length))
                                .contains(QLatin1Char('['));
    const auto addText = [&](uint64_t from, uint64_t to) {
        if (hasBracket)
            addSpokenTextByDisablingSpeechCommands(Range{from, to - from});
        else
            m_processedText.append(QStringView(string).mid(static_cast<qsizetype>(from), static_cast<qsizetype>(to - from)));
    };
    uint64_t cursor = range.location;
    const uint64_t end = range.end();
    for (const AppliedPronunciation &match : applied) {
        const uint64_t start = range.location + match.range().location;
        // Matches come from the text of this very range; anything else (a stale
        // entry) is passed over rather than read outside the range.
        if (start < cursor || start > end || match.range().length > end - start || !match.pronunciation())
            continue;
        if (start > cursor)
            addText(cursor, start);
        appendModification(Range{start, match.range().length}, match.pronunciation()->customPronunciation(),
                           TextModificationTypeCustomPronunciation);
        cursor = start + match.range().length;
    }
    if (end > cursor)
        addText(cursor, end);
}

// Each "[" is copied with a space after it and recorded as an empty original range just past the
// bracket plus a one-character processed range on the space. Example: "a[b" at original 50, with P
// processed characters before it: "a" is copied and {52,0} maps to {P+2,1}. Then "[ " and "b"
// follow, which adds 1 to every later delta.
void SpokenTextProcessor::addSpokenTextByDisablingSpeechCommands(Range range)
{
    // Searched within the range only: the rest of the text is not this run's.
    const QStringView piece = QStringView(m_originalText.string())
                                  .mid(static_cast<qsizetype>(range.location), static_cast<qsizetype>(range.length));
    qsizetype from = 0;
    for (qsizetype bracket = piece.indexOf(QLatin1Char('[')); bracket >= 0;
         bracket = piece.indexOf(QLatin1Char('['), from)) {
        m_processedText.append(piece.mid(from, bracket - from));
        const uint64_t processedLocation = static_cast<uint64_t>(m_processedText.size());
        m_textModifications.push_back({Range{range.location + static_cast<uint64_t>(bracket) + 1, 0},
                                       Range{processedLocation + 1, 1}, TextModificationTypeDisabledSpeechCommand});
        m_processedText.append(QStringLiteral("[ "));
        from = bracket + 1;
    }
    if (from < piece.size())
        m_processedText.append(piece.mid(from));
}

// Run lists and segments -----------------------------------------------------------

template <class Value, class Equal>
void SpokenTextProcessor::finalizeAttributeRanges(std::vector<SpeechAttributeRange<Value>> &ranges,
                                                  uint64_t textLength, const Value &defaultValue, Equal equal)
{
    // Walk back keeping K, the nearest later entry that stays. An entry right
    // before K (same place or one character earlier: a closing tag followed by an
    // opening one) gives K its place; a farther one with K's value makes K redundant.
    if (!ranges.empty()) {
        // Example: entries at 5 (value 2), 6 (value 1) and 20 (value 1). Going back from 20: 6 is
        // far and has the same value, so 20 is dropped and 6 is kept. 5 is one before 6, so 5 is
        // dropped and 6 moves to 5. The default then opens the list, giving [0,5) and [5,length).
        std::vector<bool> dropped(ranges.size(), false);
        size_t k = ranges.size() - 1;
        for (size_t i = ranges.size() - 1; i-- > 0;) {
            SpeechAttributeRange<Value> &e = ranges[i];
            SpeechAttributeRange<Value> &kept = ranges[k];
            if (kept.range.location > e.range.location + 1) {
                if (equal(kept.value, e.value))
                    dropped[k] = true;
                k = i;
            } else {
                dropped[i] = true;
                kept.range = e.range;
            }
        }
        size_t out = 0;
        for (size_t i = 0; i < ranges.size(); ++i) {
            if (!dropped[i]) {
                if (out != i)
                    ranges[out] = std::move(ranges[i]);
                ++out;
            }
        }
        ranges.resize(out);
    }
    if (ranges.empty() || ranges.front().range.location != 0)
        ranges.insert(ranges.begin(), SpeechAttributeRange<Value>{Range{0, 1}, defaultValue});
    // Walking back, each range runs to the next entry's start, and the last one to the text's end.
    // Locations past the end are clamped, which leaves empty ranges.
    uint64_t end = textLength;
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        const uint64_t location = std::min(it->range.location, end);
        it->range = Range{location, end - location};
        end = location;
    }
}

// Voice runs are clipped to the stretch bounds and converted to processed locations. Runs outside
// the stretch, or left empty after conversion, give no segment.
void SpokenTextProcessor::buildSegments()
{
    for (const SpeechAttributeRange<OVVoiceIdentifierPtr> &run : m_voiceRanges) {
        if (run.range.end() <= m_stretchStart || run.range.location >= m_stretchEnd)
            continue;
        const uint64_t start = convertLocationFromOriginalText(std::max(run.range.location, m_stretchStart));
        const uint64_t end = convertLocationFromOriginalText(std::min(run.range.end(), m_stretchEnd));
        if (end > start)
            m_textSegments.push_back({Range{start, end - start}, run.value});
    }
}

// Location maps ------------------------------------------------------------------

void SpokenTextProcessor::buildLocationIndex()
{
    // m_deltaBefore[i] is m_baseDelta plus the length change of every modification before i.
    // Example: a one-character tag replaced by 8 characters, then 12 skipped characters, give 0, 7
    // and -4.
    m_deltaBefore.assign(m_textModifications.size() + 1, m_baseDelta);
    for (size_t i = 0; i < m_textModifications.size(); ++i) {
        const TextModification &m = m_textModifications[i];
        m_deltaBefore[i + 1] = m_deltaBefore[i] + static_cast<int64_t>(m.processedStringRange.length) -
                               static_cast<int64_t>(m.originalRange.length);
    }
}

// A location inside a replaced range maps to the start of its replacement. A location at a
// modification's start maps ahead of any insertion made there. Example: a tag at 10 of length 1
// replaced by 8 characters, with nothing before it: 10 gives 10, and 11 gives 18. Before any
// modification only the base delta applies, clamped to 0 for locations before a stretch.
uint64_t SpokenTextProcessor::convertLocationFromOriginalText(uint64_t location) const
{
    // The modifications that start before the location; only the last of them
    // can hold it (their original ranges do not overlap).
    const auto it = std::lower_bound(m_textModifications.begin(), m_textModifications.end(), location,
                                     [](const TextModification &m, uint64_t l) { return m.originalRange.location < l; });
    const size_t before = static_cast<size_t>(it - m_textModifications.begin());
    if (before == 0)
        return static_cast<uint64_t>(std::max<int64_t>(0, static_cast<int64_t>(location) + m_baseDelta));
    const TextModification &last = m_textModifications[before - 1];
    int64_t delta = m_deltaBefore[before - 1];
    if (last.originalRange.end() <= location)
        delta += static_cast<int64_t>(last.processedStringRange.length) - static_cast<int64_t>(last.originalRange.length);
    else
        delta += static_cast<int64_t>(last.originalRange.location) - static_cast<int64_t>(location);
    return static_cast<uint64_t>(static_cast<int64_t>(location) + delta);
}

// A processed location at a replacement's start maps to the start of the replaced text; one
// strictly inside it maps to the replaced text's end. Example: a tag at 10 replaced by 8
// characters: 10 gives 10, while 13 and 18 both give 11. An empty replacement maps to just after
// the text it replaced.
uint64_t SpokenTextProcessor::convertLocationToOriginalText(uint64_t location) const
{
    // The modifications that start at or before the location; only the last of
    // them can hold it strictly or start at it with text of its own.
    const auto it = std::upper_bound(m_textModifications.begin(), m_textModifications.end(), location,
                                     [](uint64_t l, const TextModification &m) { return l < m.processedStringRange.location; });
    const size_t upTo = static_cast<size_t>(it - m_textModifications.begin());
    if (upTo == 0)
        return static_cast<uint64_t>(static_cast<int64_t>(location) - m_baseDelta);
    const TextModification &last = m_textModifications[upTo - 1];
    int64_t delta = m_deltaBefore[upTo - 1];
    const Range processed = last.processedStringRange;
    const int64_t originalLength = static_cast<int64_t>(last.originalRange.length);
    if (processed.length > 0 && processed.location == location)
        ; // the start of a replacement is the start of the replaced text
    else if (processed.length > 0 && location < processed.end())
        delta += static_cast<int64_t>(location - processed.location) - originalLength;
    else
        delta += static_cast<int64_t>(processed.length) - originalLength;
    return static_cast<uint64_t>(static_cast<int64_t>(location) - delta);
}

} // namespace orvane
