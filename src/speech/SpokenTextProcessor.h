#pragma once
// Turns tagged text into the string handed to the synthesizer. One pass over the
// text replaces every control tag by the embedded speech commands it calls for,
// replaces skipped text by one space, applies the custom pronunciations, puts a
// space after every "[" of the user's own text (so only our commands are read as
// commands), inserts the language changes of automatic detection and sends line
// feeds as spaces. It records:
//  - the runs of language, voice, rate, volume and character mode over the
//    original text (each a gap-free cover of it);
//  - the segments of the processed string, one per run of one voice (each is
//    spoken on a channel of its voice);
//  - every replacement, from which locations map between the original text and
//    the processed string in both directions.
//
// One processor per text being read (the playback engine) and one per export;
// one thread at a time, no locks. Locations are UTF-16 indexes.
//
// The implementation is split: SpokenTextProcessor.cpp (the pass and the
// location maps), SpokenTextProcessorTagHandlers.cpp (what each tag class does),
// SpokenTextProcessorQueries.cpp (segment, highlight, readable-range and
// attribute queries).
#include "OpenTagStack.h"
#include "OpenedTagInfo.h"
#include "ProcessedTextSegment.h"
#include "SpeechAttributeRange.h"
#include "SpeechPlayMode.h"
#include "SpeechPronunciationsSource.h"
#include "SpeechVoicesSource.h"
#include "TTSContext.h"
#include "TextModification.h"
#include "AppliedPronunciation.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Range.h"
#include "text/LanguageSegment.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace orvane {

namespace platform {
class LanguageIdentifier;
}

class ControlTag;
class CustomTag;
class CustomTagProperties;
class PronunciationRunMatcher;
class PronunciationsManager;
class VoicesManager;

class SpokenTextProcessor {
public:
    using Range = platform::Range;
    using AttributedString = platform::AttributedString;

    /// Tag id of the language entries made by automatic detection.
    static inline const QString AutoLanguageDetectionTagID = QStringLiteral("AutoLanguageDetection");

    /// A processor over the program's managers; null without a text or a voices
    /// manager, and when no voice is installed. Processes the text at once.
    /// Without a pronunciations store no custom pronunciation is applied.
    static std::unique_ptr<SpokenTextProcessor> create(const AttributedString *text, SpeechPlayMode playMode,
                                                       bool doIgnoreTags, bool useLanguageAutoDetection,
                                                       VoicesManager *voicesManager,
                                                       PronunciationsManager *pronunciationsManager);
    /// The same over explicit sources. `languageIdentifier` null: the standard one.
    static std::unique_ptr<SpokenTextProcessor>
    create(const AttributedString *text, SpeechPlayMode playMode, bool doIgnoreTags, bool useLanguageAutoDetection,
           std::shared_ptr<SpeechVoicesSource> voices, std::shared_ptr<SpeechPronunciationsSource> pronunciations,
           const platform::LanguageIdentifier *languageIdentifier = nullptr);

    /// The same as `create`, but the pass is only begun (the text taken, the
    /// languages detected): it runs on in steps (continueProcessing) or at once
    /// (finishProcessing). Until it has ended only isProcessed(), the steps and
    /// makeStretchProcessor may be asked.
    static std::unique_ptr<SpokenTextProcessor> createUnprocessed(const AttributedString *text,
                                                                  SpeechPlayMode playMode, bool doIgnoreTags,
                                                                  bool useLanguageAutoDetection,
                                                                  VoicesManager *voicesManager,
                                                                  PronunciationsManager *pronunciationsManager);
    static std::unique_ptr<SpokenTextProcessor>
    createUnprocessed(const AttributedString *text, SpeechPlayMode playMode, bool doIgnoreTags,
                      bool useLanguageAutoDetection, std::shared_ptr<SpeechVoicesSource> voices,
                      std::shared_ptr<SpeechPronunciationsSource> pronunciations,
                      const platform::LanguageIdentifier *languageIdentifier = nullptr);

    ~SpokenTextProcessor();
    SpokenTextProcessor(const SpokenTextProcessor &) = delete;
    SpokenTextProcessor &operator=(const SpokenTextProcessor &) = delete;

    /// Runs a new pass over `text` with a context of the new mode only when the
    /// mode changes into or out of fast forward; otherwise nothing happens (the
    /// text is not read and the mode stays).
    void reprocessSpokenTextWithPlayMode(SpeechPlayMode playMode, const AttributedString &text);

    // Passes in steps and stretches --------------------------------------------------

    /// The pass has ended (always, but for a processor made unprocessed).
    bool isProcessed() const { return !m_passOpen; }
    /// Runs the pass on over at least `characters` more characters of the text
    /// (whole runs of text or tags); true when it has ended.
    bool continueProcessing(uint64_t characters);
    /// Runs the pass to its end.
    void finishProcessing();
    /// The stretch of the original text this processor's processed text holds:
    /// the whole text, but for a stretch processor.
    Range processedOriginalRange() const { return Range{m_stretchStart, m_stretchEnd - m_stretchStart}; }
    /// A processor of one stretch of this processor's text, made at once without
    /// running this one's pass: from the start of the run (of text or of one tag)
    /// that holds `location` to the end of a run at least `minimumLength`
    /// characters after `location` (one after a sentence's end when there is one
    /// within `minimumLength` characters more). The tags and detected languages before the
    /// stretch are taken into account, so for the locations inside the stretch
    /// its processed text, segments (cut at the stretch's ends), readable ranges
    /// (the last one cut at its end), highlight ranges and attribute values are
    /// those of the whole pass; its processed locations start at 0 at the
    /// stretch's start. None when `location` is at or past the end of the text.
    std::unique_ptr<SpokenTextProcessor> makeStretchProcessor(uint64_t location, uint64_t minimumLength) const;

    SpeechPlayMode playMode() const { return m_context->playMode; }
    /// The string for the synthesizer.
    const QString &processedText() const { return m_processedText; }
    /// The segments in processed order, one after the other from 0.
    const std::vector<ProcessedTextSegment> &processedTextSegments() const { return m_textSegments; }

    // Location maps ------------------------------------------------------------

    /// Original location to processed location. A location at a tag, at a
    /// detected language run or at a replaced word maps just before the inserted
    /// text; inside a replaced word, to the start of its replacement; just after
    /// a user "[", to the inserted space.
    uint64_t convertLocationFromOriginalText(uint64_t location) const;
    /// Processed location to original location. Inside emitted commands: just
    /// after the tag; inside a replacement: the end of the replaced words; at the
    /// start of a non-empty replacement: the start of the replaced text; at text
    /// that produced nothing (a voice tag): past it.
    uint64_t convertLocationToOriginalText(uint64_t location) const;

    // Queries over the processed text ---------------------------------------------

    /// The segment whose processed range holds the converted location; none
    /// beyond the last segment.
    std::optional<ProcessedTextSegment> processedTextSegmentForOriginalTextLocation(uint64_t location) const;
    /// The segment after that one; none when it is the last or none holds the location.
    std::optional<ProcessedTextSegment> nextProcessedTextSegmentForOriginalTextLocation(uint64_t location) const;
    /// The original range to show for a range the synthesizer reports as spoken:
    /// the whole replaced words of a custom pronunciation; an empty range after a
    /// tag whose commands are being read; else the converted location with the
    /// length unchanged.
    Range highlightRangeForSpokenRange(Range spokenRange) const;
    /// The stretches of the original text that are read: the text between skipped
    /// passages holding at least one character that is not an attachment, with the
    /// attachment characters at both ends trimmed off. Built on first request.
    const std::vector<Range> &rangesInOriginalTextProcessedToRead() const;
    /// Index of the readable range holding the location, else of the next one,
    /// else the count of readable ranges.
    uint64_t indexOfRangeInOriginalTextProcessedToReadForLocation(uint64_t location) const;

    /// Attribute values in force at an original location. `effectiveRange`, when
    /// given, receives the run; at or beyond the end of the text the defaults are
    /// given and `effectiveRange` is left as it was.
    QString languageCodeForOriginalTextLocation(uint64_t location, Range *effectiveRange = nullptr) const;
    OVVoiceIdentifierPtr voiceIDForOriginalTextLocation(uint64_t location, Range *effectiveRange = nullptr) const;
    double volumeForOriginalTextLocation(uint64_t location, Range *effectiveRange = nullptr) const;
    /// Doubled in fast forward unless `doIgnorePlayModeType`.
    double rateForOriginalTextLocation(uint64_t location, Range *effectiveRange = nullptr,
                                       bool doIgnorePlayModeType = false) const;
    bool isCharacterByCharacterModeForOriginalTextLocation(uint64_t location, Range *effectiveRange = nullptr) const;

    // What a pass recorded (for inspection and tests) ------------------------------

    const AttributedString &originalText() const { return m_originalText; }
    const std::vector<TextModification> &textModifications() const { return m_textModifications; }
    const std::vector<SpeechAttributeRange<QString>> &languageRanges() const { return m_languageRanges; }
    const std::vector<SpeechAttributeRange<OVVoiceIdentifierPtr>> &voiceRanges() const { return m_voiceRanges; }
    const std::vector<SpeechAttributeRange<double>> &rateRanges() const { return m_rateRanges; }
    const std::vector<SpeechAttributeRange<double>> &volumeRanges() const { return m_volumeRanges; }
    const std::vector<SpeechAttributeRange<bool>> &textModeRanges() const { return m_textModeRanges; }

    // Defaults and caches ----------------------------------------------------------

    /// A copy of the default language, taken on first use and kept.
    TTSLanguagePtr defaultLanguage() const { return m_defaultLanguage; }
    QString defaultLanguageCode() const;
    OVVoiceIdentifierPtr defaultVoiceIdentifier() const;
    double defaultSpeechRate() const;
    double defaultSpeechVolume() const;
    bool defaultIsCharacterByCharacterMode() const { return false; }
    bool defaultSkipText() const { return false; }
    /// The language of that code (a copy, cached under the code asked for); the
    /// default language when no installed voice speaks it or the code is empty.
    TTSLanguagePtr cachedLanguageForLanguageCode(const QString &languageCode);
    /// The installed voice (cached under its system voice identifier); the default
    /// language's voice when it is not installed or the identifier is missing.
    TTSVoicePtr cachedVoiceForVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier);

    /// During a pass: a voice tag is open, or a language tag that detection did
    /// not make, or a custom tag with its language or voice enabled.
    bool isVoiceOrLanguageDefined() const;
    /// During a pass: the innermost language entry (with detection on and a voice
    /// or language defined, the innermost one that detection did not make).
    std::optional<OpenedTagInfo<QString>> lastOpenedLanguageTagInfo() const;

    /// A tag handler: the tag and the range of its run; the commands it emits
    /// (a null string for none).
    using TagHandler = QString (SpokenTextProcessor::*)(const ControlTag &tag, Range range);
    /// The handler of the tag's exact class; null for classes without one (a
    /// chapter tag) and for a null tag.
    static TagHandler selectorForProcessingTag(const ControlTag *tag);

private:
    SpokenTextProcessor(std::shared_ptr<SpeechVoicesSource> voices,
                        std::shared_ptr<SpeechPronunciationsSource> pronunciations,
                        const platform::LanguageIdentifier *languageIdentifier, TTSLanguagePtr defaultLanguage,
                        SpeechPlayMode playMode, bool doIgnoreTags, bool useLanguageAutoDetection);

    // The pass (SpokenTextProcessor.cpp).
    void processText(const AttributedString &text);
    /// The start of a pass: the state reset, the text taken, languages detected.
    void beginPass(const AttributedString &text);
    /// Processes the runs from where the pass is to the end of the run holding
    /// `limit - 1` (the end of the text at most).
    void runPassTo(uint64_t limit);
    /// The end of a pass: runs, location index and segments built.
    void endPass();
    /// Where a stretch from `location` ends: at the end of a run, at least
    /// `minimumLength` characters on, after a sentence when one ends soon after.
    uint64_t stretchEndFrom(uint64_t location, uint64_t minimumLength) const;
    /// Empties the stacks and the pass's working state.
    void dropPassState();
    void processAttachmentRun(const ControlTag &tag, Range range);
    void processTextRun(Range range);
    void emitText(uint64_t location, uint64_t length);
    void skipTextAtOriginalRange(Range range);
    void addSpokenTextByApplyingCustomPronunciations(Range range);
    std::span<const AppliedPronunciation> cachedCustomPronunciations(Range range);
    void addSpokenTextByDisablingSpeechCommands(Range range);
    /// Processes a detected language run as a global language tag at `location`
    /// and appends its commands after an empty replacement record.
    void processDetectedLanguage(const QString &languageCode, Range range);
    void appendModification(Range originalRange, const QString &replacement, TextModificationType type);
    void buildLocationIndex();
    void buildSegments();
    template <class Value, class Equal>
    static void finalizeAttributeRanges(std::vector<SpeechAttributeRange<Value>> &ranges, uint64_t textLength,
                                        const Value &defaultValue, Equal equal);

    // Tag handlers (SpokenTextProcessorTagHandlers.cpp).
    QString processSilenceTag(const ControlTag &tag, Range range);
    QString processSkipTextTag(const ControlTag &tag, Range range);
    QString processTextModeTag(const ControlTag &tag, Range range);
    QString processRateTag(const ControlTag &tag, Range range);
    QString processVolumeTag(const ControlTag &tag, Range range);
    QString processVoiceTag(const ControlTag &tag, Range range);
    QString processLanguageTag(const ControlTag &tag, Range range);
    QString processCustomTag(const ControlTag &tag, Range range);
    /// The common handling of a tag whose value is kept on a stack of its own
    /// (text mode, rate, volume): global and opening tags set it; a closing tag
    /// removes its opener and, when that was the innermost entry, restores the
    /// value in force. True when the context's value changed.
    template <class Value, class Change, class InForce>
    bool processStackedValue(OpenTagStack<Value> &stack, const ControlTag &tag, uint64_t location, Value value,
                             Change change, InForce inForce);
    /// The language handler over plain values (also used for detected runs).
    QString processLanguage(bool closing, const QString &languageCode, const QString &tagID, uint64_t location);

    struct VoiceSource {
        uint64_t location;
        OVVoiceIdentifierPtr voice;
    };
    struct LanguageSource {
        uint64_t location;
        QString code;
    };
    /// The speech settings of an open custom tag, read once when it is met.
    struct OpenedCustomTag {
        bool languageEnabled = false;
        bool voiceEnabled = false;
        bool textModeEnabled = false;
        bool rateEnabled = false;
        bool volumeEnabled = false;
        QString languageCode;
        OVVoiceIdentifierPtr voiceIdentifier;
        bool characterMode = false;
        double rate = 0;
        double volume = 0;
        bool definesVoiceOrLanguage() const { return languageEnabled || voiceEnabled; }
    };
    using CustomEntry = OpenedTagInfo<OpenedCustomTag>;
    /// Flags of the custom stack: the settings an open custom tag enables.
    enum CustomFlag : size_t {
        CustomLanguageFlag,
        CustomVoiceFlag,
        CustomTextModeFlag,
        CustomRateFlag,
        CustomVolumeFlag,
        CustomFlagCount
    };
    /// The innermost open custom tag with the setting enabled, when it is at or
    /// after `ownLocation` (any one without it).
    const CustomEntry *customOverride(CustomFlag flag, std::optional<uint64_t> ownLocation) const;
    std::optional<VoiceSource> voiceSource();
    std::optional<LanguageSource> languageOverrideAgainst(const std::optional<OpenedTagInfo<QString>> &own);
    OVVoiceIdentifierPtr voiceInForce(const std::optional<VoiceSource> &voice,
                                      const std::optional<LanguageSource> &language);
    OVVoiceIdentifierPtr voiceForOpenedLanguage(const QString &languageCode);
    OVVoiceIdentifierPtr voiceOfLanguage(const QString &languageCode);
    double rateInForce();
    double volumeInForce();
    bool characterModeInForce() const;
    // Context changes that record a run when the value differs; true on a change.
    bool changeLanguage(const QString &code, uint64_t location);
    bool changeVoice(const OVVoiceIdentifierPtr &voice, uint64_t location);
    bool changeRate(double rate, uint64_t location);
    bool changeVolume(double volume, uint64_t location);
    bool changeCharacterMode(bool on, uint64_t location);
    QString rateCommand() const;
    QString volumeCommand() const;
    QString characterModeCommand() const;
    QString silenceCommand(uint64_t milliseconds) const;
    /// Rate, volume and character-mode commands for the changes made, none
    /// when the voice changed (the new segment's channel is set up instead).
    QString settingCommands(bool voiceChanged, bool rateChanged, bool volumeChanged, bool modeChanged) const;
    /// The cached lookups without the precondition report (tag values may be empty).
    TTSLanguagePtr languageFor(const QString &languageCode);
    TTSVoicePtr voiceFor(const OVVoiceIdentifierPtr &voiceIdentifier);
    void pushLanguage(const OpenedTagInfo<QString> &entry);
    void removeLanguageAt(size_t index);

    // Queries (SpokenTextProcessorQueries.cpp).
    size_t indexOfTextSegmentForOriginalTextLocation(uint64_t location) const;
    bool hasAnyTextCharactersInRange(Range range) const;
    Range rangeByTrimmingAttachmentCharactersFromRange(Range range) const;
    template <class Value>
    static const SpeechAttributeRange<Value> *speechAttributeRangeFromArray(
        const std::vector<SpeechAttributeRange<Value>> &ranges, uint64_t location);

    std::shared_ptr<SpeechVoicesSource> m_voices;
    std::shared_ptr<SpeechPronunciationsSource> m_pronunciations;
    const platform::LanguageIdentifier *m_languageIdentifier;
    std::unique_ptr<TTSContext> m_context;

    AttributedString m_originalText;
    QString m_processedText;
    std::vector<TextModification> m_textModifications;
    /// Sum of (processed length − original length) of the modifications before
    /// each index (one more entry than modifications), so both location maps are
    /// binary searches.
    std::vector<int64_t> m_deltaBefore;
    std::vector<ProcessedTextSegment> m_textSegments;
    std::vector<SpeechAttributeRange<QString>> m_languageRanges;
    std::vector<SpeechAttributeRange<OVVoiceIdentifierPtr>> m_voiceRanges;
    std::vector<SpeechAttributeRange<double>> m_rateRanges;
    std::vector<SpeechAttributeRange<double>> m_volumeRanges;
    std::vector<SpeechAttributeRange<bool>> m_textModeRanges;

    // Open-tag stacks, alive during a pass; global tags stay to its end. The
    // language stack flags (flag 0) the entries that detection did not make.
    OpenTagStack<bool> m_textModeStack;
    OpenTagStack<bool> m_skipTextStack;
    OpenTagStack<double> m_rateStack;
    OpenTagStack<double> m_volumeStack;
    OpenTagStack<OVVoiceIdentifierPtr> m_voiceStack;
    OpenTagStack<QString, 1> m_languageStack;
    OpenTagStack<OpenedCustomTag, CustomFlagCount> m_customStack;
    /// The detected language runs not yet reached by the pass.
    QList<LanguageSegment> m_pendingLanguageSegments;
    qsizetype m_nextPendingLanguageSegment = 0;
    /// The pronunciation entries of each voice (the voices live in the caches),
    /// read once per pass, and those of the voice asked for last.
    std::unordered_map<TTSVoicePtr, PronunciationList> m_passPronunciations;
    TTSVoicePtr m_passPronunciationsVoice;
    OVVoiceIdentifierPtr m_passPronunciationsVoiceIdentifier;
    TTSVoicePtr m_passVoice;
    PronunciationList m_passPronunciationsList;
    std::unique_ptr<PronunciationRunMatcher> m_pronunciationMatcher;

    mutable std::optional<std::vector<Range>> m_rangesToRead;

    // Where the pass is. A stretch processor runs its pass over the text before
    // its stretch without emitting anything (replaying), so that the state in
    // force at the stretch's start is the whole pass's.
    bool m_passOpen = false;
    uint64_t m_passLocation = 0;
    bool m_replaying = false;
    uint64_t m_stretchStart = 0;
    uint64_t m_stretchEnd = 0;
    /// Processed minus original location before the first replacement.
    int64_t m_baseDelta = 0;
    /// Where the readable ranges may start: the end of the last skipped text
    /// before the stretch (0 for a whole pass).
    uint64_t m_readableFrom = 0;
    /// Each run is matched against the pronunciations on its own (a stretch does
    /// not walk the words of the text before it).
    bool m_matchRunsOnTheirOwn = false;

    // Caches kept for the processor's life (the text-bound ones while the plain
    // text stays the same).
    TTSLanguagePtr m_defaultLanguage;
    QHash<QString, TTSLanguagePtr> m_cachedLanguages;
    QString m_lastLanguageCode;
    TTSLanguagePtr m_lastLanguage;
    /// Formatted rate and volume commands by value, for the pass.
    mutable QHash<quint64, QString> m_rateCommands;
    mutable QHash<quint64, QString> m_volumeCommands;
    QHash<QString, TTSVoicePtr> m_cachedVoices;
    std::optional<QList<LanguageSegment>> m_cachedLanguageSegments;
    /// Matches by original range, sorted by range (runs come in text order, so
    /// a pass appends and a later pass finds them by binary search). The
    /// matches themselves lie in one array, `count` of them from `first`:
    /// a list for each run would cost an allocation per run.
    struct CachedPronunciations {
        Range range;
        size_t first = 0;
        size_t count = 0;
    };
    std::vector<CachedPronunciations> m_cachedCustomPronunciations;
    std::vector<AppliedPronunciation> m_cachedMatches;
};

} // namespace orvane
