// What each control tag class does during a processing pass: it changes the
// running context, keeps its open-tag stack (so that a closing tag restores what
// was in force before its opening tag), records each change of language, voice,
// rate, volume or character mode as a run of the original text, and returns the
// embedded commands the synthesizer reads at the tag's place. A change of voice
// emits no command: the voice run starts a new segment, whose channel is set up
// from the runs at its start.
#include "SpokenTextProcessor.h"

#include "platform/foundation/Log.h"
#include "tags/CustomTag.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TextModeTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

#include <QHash>

#include <bit>

namespace orvane {

using platform::Range;

namespace {

// Every scope type other than the local end counts as an opening tag in the handlers below.
bool isClosing(const ControlTag &tag) { return tag.scopeType() == ControlTagScopeLocalEnd; }

// Location of the innermost open entry, or nothing on an empty stack; customOverride compares
// custom tags against it.
template <class Stack>
std::optional<uint64_t> topLocation(const Stack &stack)
{
    if (const auto *top = stack.top())
        return top->location;
    return std::nullopt;
}

} // namespace

SpokenTextProcessor::TagHandler SpokenTextProcessor::selectorForProcessingTag(const ControlTag *tag)
{
    // A null tag is logged and gets no handler, the same result as a tag class with no entry in
    // the table.
    if (!tag) {
        OV_LOG(QStringLiteral("Invalid parameter not satisfying: tag"));
        return nullptr;
    }
    // Built once on the first call, keyed by class name.
    static const QHash<QString, TagHandler> handlers = {
        {SilenceTag::ClassName, &SpokenTextProcessor::processSilenceTag},
        {SkipTextTag::ClassName, &SpokenTextProcessor::processSkipTextTag},
        {TextModeTag::ClassName, &SpokenTextProcessor::processTextModeTag},
        {RateTag::ClassName, &SpokenTextProcessor::processRateTag},
        {VolumeTag::ClassName, &SpokenTextProcessor::processVolumeTag},
        {VoiceTag::ClassName, &SpokenTextProcessor::processVoiceTag},
        {LanguageTag::ClassName, &SpokenTextProcessor::processLanguageTag},
        {CustomTag::ClassName, &SpokenTextProcessor::processCustomTag},
    };
    // Each class object is looked up by name once; a pass meets few classes
    // many times. Used from one thread at a time per processor, but several
    // processors (reading and an export) may run at once: the memo is per thread.
    thread_local std::vector<std::pair<const ControlTagClass *, TagHandler>> memo;
    const ControlTagClass *tagClass = &tag->tagClass();
    // Matched by the address of the class object, so the name lookup below runs only the first
    // time a class is met on this thread.
    for (const auto &[known, handler] : memo) {
        if (known == tagClass)
            return handler;
    }
    // An unknown class name gives a null handler, and that null is memoized like any other result.
    const TagHandler handler = handlers.value(tagClass->name(), nullptr);
    // The memo stops growing at 64 classes; any class not already in it is then looked up by name
    // on every call.
    if (memo.size() < 64)
        memo.emplace_back(tagClass, handler);
    return handler;
}

// Commands -------------------------------------------------------------------------

QString SpokenTextProcessor::rateCommand() const
{
    // Forward play doubles the rate, as rateForOriginalTextLocation does. Commands are cached by
    // the exact bit pattern of the double, so each distinct value gets its own string; example:
    // rate 180 in forward play gives "[[rate 360.000000]]".
    const double rate = m_context->playMode == SpeechPlayModeForward ? m_context->rate * 2 : m_context->rate;
    const quint64 key = std::bit_cast<quint64>(rate);
    auto it = m_rateCommands.find(key);
    if (it == m_rateCommands.end())
        it = m_rateCommands.insert(key, QStringLiteral("[[rate ") + QString::number(rate, 'f', 6) + QStringLiteral("]]"));
    return *it;
}

QString SpokenTextProcessor::volumeCommand() const
{
    const double volume = m_context->volume;
    // Same caching as rateCommand, with no play-mode scaling.
    const quint64 key = std::bit_cast<quint64>(volume);
    auto it = m_volumeCommands.find(key);
    if (it == m_volumeCommands.end())
        it = m_volumeCommands.insert(key, QStringLiteral("[[volm ") + QString::number(volume, 'f', 6) + QStringLiteral("]]"));
    return *it;
}

QString SpokenTextProcessor::characterModeCommand() const
{
    return m_context->isCharacterByCharacterMode ? QStringLiteral("[[char LTRL]]") : QStringLiteral("[[char NORM]]");
}

QString SpokenTextProcessor::silenceCommand(uint64_t milliseconds) const
{
    // Forward play halves pauses with integer division: 301 ms becomes "[[slnc 150]]".
    const uint64_t length = m_context->playMode == SpeechPlayModeForward ? milliseconds / 2 : milliseconds;
    return QStringLiteral("[[slnc ") + QString::number(length) + QStringLiteral("]]");
}

QString SpokenTextProcessor::settingCommands(bool voiceChanged, bool rateChanged, bool volumeChanged,
                                             bool modeChanged) const
{
    QString commands;
    // A voice change suppresses every other command as well, even when rate, volume or mode
    // changed in the same step.
    if (voiceChanged)
        return commands;
    if (rateChanged)
        commands += rateCommand();
    if (volumeChanged)
        commands += volumeCommand();
    if (modeChanged)
        commands += characterModeCommand();
    return commands;
}

// Context changes -------------------------------------------------------------------

bool SpokenTextProcessor::changeLanguage(const QString &code, uint64_t location)
{
    // Each change method returns false and does nothing when the value is already in force;
    // otherwise it updates the context and appends a one-character run at the location. Runs are
    // appended in pass order, which keeps them sorted for the binary searches of the queries as
    // long as locations never go backwards.
    if (code == m_context->languageCode)
        return false;
    m_context->languageCode = code;
    m_languageRanges.push_back({Range{location, 1}, code});
    return true;
}

bool SpokenTextProcessor::changeVoice(const OVVoiceIdentifierPtr &voice, uint64_t location)
{
    if (OVVoiceIdentifier::equal(voice, m_context->voiceIdentifier))
        return false;
    m_context->voiceIdentifier = voice;
    m_voiceRanges.push_back({Range{location, 1}, voice});
    return true;
}

bool SpokenTextProcessor::changeRate(double rate, uint64_t location)
{
    // Rates compare exactly: any difference in the double records a new run.
    if (rate == m_context->rate)
        return false;
    m_context->rate = rate;
    m_rateRanges.push_back({Range{location, 1}, rate});
    return true;
}

bool SpokenTextProcessor::changeVolume(double volume, uint64_t location)
{
    if (volume == m_context->volume)
        return false;
    m_context->volume = volume;
    m_volumeRanges.push_back({Range{location, 1}, volume});
    return true;
}

bool SpokenTextProcessor::changeCharacterMode(bool on, uint64_t location)
{
    if (on == m_context->isCharacterByCharacterMode)
        return false;
    m_context->isCharacterByCharacterMode = on;
    m_textModeRanges.push_back({Range{location, 1}, on});
    return true;
}

void SpokenTextProcessor::pushLanguage(const OpenedTagInfo<QString> &entry)
{
    m_languageStack.push(entry, entry.tagID != AutoLanguageDetectionTagID ? 1u : 0u);
}

void SpokenTextProcessor::removeLanguageAt(size_t index)
{
    m_languageStack.remove(index);
}

// Values in force ---------------------------------------------------------------------

const SpokenTextProcessor::CustomEntry *SpokenTextProcessor::customOverride(CustomFlag flag,
                                                                           std::optional<uint64_t> ownLocation) const
{
    // The innermost open custom tag with the setting enabled counts only when it
    // is not older than the attribute's own entry.
    const CustomEntry *custom = m_customStack.lastWithFlag(flag);
    // Example: a rate tag opened at 10 and a custom tag with rate enabled opened at 20 give the
    // custom rate; with the custom tag at 5 the rate tag wins; at the same location the custom tag
    // still counts. With no own entry, any open custom tag with the flag counts.
    if (!custom || (ownLocation && custom->location < *ownLocation))
        return nullptr;
    return custom;
}

std::optional<SpokenTextProcessor::VoiceSource> SpokenTextProcessor::voiceSource()
{
    const CustomEntry *custom = customOverride(CustomVoiceFlag, topLocation(m_voiceStack));
    // The custom voice goes through voiceFor, the same installed-voice resolution a voice tag
    // gets.
    if (custom)
        return VoiceSource{custom->location, voiceFor(custom->value.voiceIdentifier)->voiceIdentifier()};
    // Otherwise the innermost voice tag, with its opening location, which voiceInForce compares
    // with the language's.
    if (!m_voiceStack.empty())
        return VoiceSource{m_voiceStack.top()->location, m_voiceStack.top()->value};
    return std::nullopt;
}

std::optional<SpokenTextProcessor::LanguageSource>
SpokenTextProcessor::languageOverrideAgainst(const std::optional<OpenedTagInfo<QString>> &own)
{
    const std::optional<uint64_t> ownLocation = own ? std::optional<uint64_t>(own->location) : std::nullopt;
    const CustomEntry *custom = customOverride(CustomLanguageFlag, ownLocation);
    if (!custom)
        return std::nullopt;
    // Resolved as when the custom tag opened, so restoring it gives back the same code.
    return LanguageSource{custom->location, languageFor(custom->value.languageCode)->languageCode()};
}

OVVoiceIdentifierPtr SpokenTextProcessor::voiceOfLanguage(const QString &languageCode)
{
    return languageFor(languageCode)->voice()->voiceIdentifier();
}

OVVoiceIdentifierPtr SpokenTextProcessor::voiceInForce(const std::optional<VoiceSource> &voice,
                                                       const std::optional<LanguageSource> &language)
{
    if (!voice)
        return language ? voiceOfLanguage(language->code) : defaultVoiceIdentifier();
    // A voice opened at or after the language wins. Example: language at 10 and voice at 30 keep
    // the voice; language at 40 over a voice at 30 that speaks another language gives the
    // language's voice.
    if (!language || language->location <= voice->location)
        return voice->voice;
    // A language set after the voice keeps the voice only when the voice speaks it.
    if (voiceFor(voice->voice)->languageCode() == language->code)
        return voice->voice;
    return voiceOfLanguage(language->code);
}

OVVoiceIdentifierPtr SpokenTextProcessor::voiceForOpenedLanguage(const QString &languageCode)
{
    const std::optional<VoiceSource> voice = voiceSource();
    // Opening a language keeps the voice in force only if that voice speaks the code; otherwise
    // the language's own voice.
    if (voice && voiceFor(voice->voice)->languageCode() == languageCode)
        return voice->voice;
    return voiceOfLanguage(languageCode);
}

double SpokenTextProcessor::rateInForce()
{
    // Priority: a custom rate not older than the innermost rate tag, then that rate tag, then the
    // rate of the context's language. The fallback reads m_context->languageCode, so callers
    // change the language before asking for the rate.
    const std::optional<uint64_t> own = topLocation(m_rateStack);
    if (const CustomEntry *custom = customOverride(CustomRateFlag, own))
        return custom->value.rate;
    if (own)
        return m_rateStack.top()->value;
    return languageFor(m_context->languageCode)->rate();
}

double SpokenTextProcessor::volumeInForce()
{
    // Same order as rateInForce, with the language's volume as the last fallback.
    const std::optional<uint64_t> own = topLocation(m_volumeStack);
    if (const CustomEntry *custom = customOverride(CustomVolumeFlag, own))
        return custom->value.volume;
    if (own)
        return m_volumeStack.top()->value;
    return languageFor(m_context->languageCode)->volume();
}

bool SpokenTextProcessor::characterModeInForce() const
{
    // Unlike rate and volume, the last fallback is the default mode, not a language's.
    const std::optional<uint64_t> own = topLocation(m_textModeStack);
    if (const CustomEntry *custom = customOverride(CustomTextModeFlag, own))
        return custom->value.characterMode;
    if (own)
        return m_textModeStack.top()->value;
    return defaultIsCharacterByCharacterMode();
}

// Handlers ---------------------------------------------------------------------------

QString SpokenTextProcessor::processSilenceTag(const ControlTag &tag, Range)
{
    const auto *silence = dynamic_cast<const SilenceTag *>(&tag);
    // In skipped text a silence tag emits nothing, as does a tag that is not a SilenceTag.
    if (!silence || m_context->skipText)
        return {};
    return silenceCommand(silence->silenceTimeInterval());
}

QString SpokenTextProcessor::processSkipTextTag(const ControlTag &tag, Range range)
{
    const auto *skip = dynamic_cast<const SkipTextTag *>(&tag);
    if (!skip)
        return {};
    // Opening sets skipping at once and stacks the value under the tag's ID, which the matching
    // close searches for.
    if (!isClosing(tag)) {
        m_context->skipText = skip->skipText();
        m_skipTextStack.push({range.location, skip->skipText(), tag.tagId()});
        return {};
    }
    // A close with no matching open entry is ignored.
    const std::optional<size_t> opener = m_skipTextStack.findOpener(tag.tagId());
    if (!opener)
        return {};
    const bool innermost = m_skipTextStack.isTop(*opener);
    m_skipTextStack.remove(*opener);
    // Only closing the innermost entry changes the context: back to the entry below, or to the
    // default when none is left; closing an outer entry of crossed pairs leaves the inner value in
    // force.
    if (innermost)
        m_context->skipText = m_skipTextStack.empty() ? defaultSkipText() : m_skipTextStack.top()->value;
    return {};
}

template <class Value, class Change, class InForce>
bool SpokenTextProcessor::processStackedValue(OpenTagStack<Value> &stack, const ControlTag &tag, uint64_t location,
                                              Value value, Change change, InForce inForce)
{
    // Opening applies the value before pushing it, so the change compares against what was in
    // force until now.
    if (!isClosing(tag)) {
        const bool changed = change(value, location);
        stack.push({location, value, tag.tagId()});
        return changed;
    }
    // A close with no matching open entry changes nothing.
    const std::optional<size_t> opener = stack.findOpener(tag.tagId());
    if (!opener)
        return false;
    // Removing an inner entry of crossed pairs leaves the value in force.
    const bool innermost = stack.isTop(*opener);
    // The entry is removed before inForce() runs, so the value is recomputed from what stays open.
    // Example: rate 1.0 opened at 0 and 2.0 at 10; closing the 2.0 tag at 20 removes it, inForce()
    // gives 1.0, and a run of 1.0 is recorded at 20.
    stack.remove(*opener);
    return innermost && change(inForce(), location);
}

QString SpokenTextProcessor::processTextModeTag(const ControlTag &tag, Range range)
{
    const auto *mode = dynamic_cast<const TextModeTag *>(&tag);
    if (!mode)
        return {};
    const bool changed = processStackedValue(
        m_textModeStack, tag, range.location, mode->isCharacterByCharacterMode(),
        [this](bool on, uint64_t at) { return changeCharacterMode(on, at); }, [this] { return characterModeInForce(); });
    // A command is emitted only when the mode in force really changed.
    return changed ? characterModeCommand() : QString();
}

QString SpokenTextProcessor::processRateTag(const ControlTag &tag, Range range)
{
    const auto *rate = dynamic_cast<const RateTag *>(&tag);
    if (!rate)
        return {};
    const bool changed = processStackedValue(
        m_rateStack, tag, range.location, rate->rate(), [this](double r, uint64_t at) { return changeRate(r, at); },
        [this] { return rateInForce(); });
    return changed ? rateCommand() : QString();
}

QString SpokenTextProcessor::processVolumeTag(const ControlTag &tag, Range range)
{
    const auto *volume = dynamic_cast<const VolumeTag *>(&tag);
    if (!volume)
        return {};
    const bool changed = processStackedValue(
        m_volumeStack, tag, range.location, volume->volume(), [this](double v, uint64_t at) { return changeVolume(v, at); },
        [this] { return volumeInForce(); });
    return changed ? volumeCommand() : QString();
}

QString SpokenTextProcessor::processVoiceTag(const ControlTag &tag, Range range)
{
    const auto *voiceTag = dynamic_cast<const VoiceTag *>(&tag);
    if (!voiceTag)
        return {};
    const uint64_t location = range.location;
    if (!isClosing(tag)) {
        // Only installed voices enter the context, the runs and the segments.
        const OVVoiceIdentifierPtr voice = voiceFor(voiceTag->voiceIdentifier())->voiceIdentifier();
        // The opened voice replaces the one in force whatever language is set; closing reconciles
        // the two.
        changeVoice(voice, location);
        m_voiceStack.push({location, voice, tag.tagId()});
        return {};
    }
    const std::optional<size_t> opener = m_voiceStack.findOpener(tag.tagId());
    if (!opener)
        return {};
    const bool innermost = m_voiceStack.isTop(*opener);
    m_voiceStack.remove(*opener);
    // Even a close that is not innermost re-evaluates when the language entry returned by
    // lastOpenedLanguageTagInfo comes from automatic detection.
    const std::optional<OpenedTagInfo<QString>> language = lastOpenedLanguageTagInfo();
    const bool detected = language && language->tagID == AutoLanguageDetectionTagID;
    if (!innermost && !detected)
        return {};

    const std::optional<VoiceSource> voice = voiceSource();
    const std::optional<LanguageSource> languageOverride = languageOverrideAgainst(language);
    // A custom language override not older than the language entry comes first, then the entry
    // itself; with neither, voiceInForce falls back to the remaining voice or the default voice.
    std::optional<LanguageSource> languageSource = languageOverride;
    if (!languageSource && language)
        languageSource = LanguageSource{language->location, language->value};
    changeVoice(voiceInForce(voice, languageSource), location);
    // With no voice left open, the language entry decides again, language included.
    if (!voice && language && (!languageOverride || languageOverride->location == language->location))
        changeLanguage(languageFor(language->value)->languageCode(), location);
    return {};
}

QString SpokenTextProcessor::processLanguageTag(const ControlTag &tag, Range range)
{
    const auto *language = dynamic_cast<const LanguageTag *>(&tag);
    if (!language)
        return {};
    return processLanguage(isClosing(tag), language->languageCode(), tag.tagId(), range.location);
}

QString SpokenTextProcessor::processLanguage(bool closing, const QString &languageCode, const QString &tagID,
                                             uint64_t location)
{
    bool languageChanged = false;
    bool voiceChanged = false;
    bool rateChanged = false;
    bool volumeChanged = false;
    if (!closing) {
        // The code stored and compared is the one languageFor reports, not the tag's raw code.
        const QString code = languageFor(languageCode)->languageCode();
        languageChanged = changeLanguage(code, location);
        // The voice is re-chosen even when the language did not change.
        voiceChanged = changeVoice(voiceForOpenedLanguage(code), location);
        // Rate and volume fall back to the language's values, so they are recomputed only after a
        // real language change, and only once changeLanguage has updated the context they read.
        if (languageChanged) {
            rateChanged = changeRate(rateInForce(), location);
            volumeChanged = changeVolume(volumeInForce(), location);
        }
        pushLanguage({location, code, tagID});
        // Language tags never set character mode, so mode is always passed as unchanged.
        return settingCommands(voiceChanged, rateChanged, volumeChanged, false);
    }

    const std::optional<size_t> opener = m_languageStack.findOpener(tagID);
    if (!opener)
        return {};
    const bool innermost = m_languageStack.isTop(*opener);
    removeLanguageAt(*opener);
    // A close that is not innermost still re-evaluates when auto-detection is on and the entry now
    // on top came from it.
    const bool detectedBelow = m_context->doUseAutoLanguageDetection && !m_languageStack.empty() &&
                               m_languageStack.top()->tagID == AutoLanguageDetectionTagID;
    if (!innermost && !detectedBelow)
        return {};

    const std::optional<OpenedTagInfo<QString>> language = lastOpenedLanguageTagInfo();
    const std::optional<LanguageSource> languageOverride = languageOverrideAgainst(language);
    std::optional<LanguageSource> languageSource = languageOverride;
    if (!languageSource && language)
        languageSource = LanguageSource{language->location, language->value};
    // With no language entry or override left, the default language applies; voice, rate and
    // volume are then recomputed after it, in that order.
    const QString code = languageSource ? languageSource->code : defaultLanguageCode();
    languageChanged = changeLanguage(code, location);
    voiceChanged = changeVoice(voiceInForce(voiceSource(), languageSource), location);
    rateChanged = changeRate(rateInForce(), location);
    volumeChanged = changeVolume(volumeInForce(), location);
    return settingCommands(voiceChanged, rateChanged, volumeChanged, false);
}

QString SpokenTextProcessor::processCustomTag(const ControlTag &tag, Range range)
{
    const auto *custom = dynamic_cast<const CustomTag *>(&tag);
    if (!custom)
        return {};
    // The settings are read once (each read looks into the tag's value dictionary).
    OpenedCustomTag settings;
    settings.languageEnabled = custom->isLanguageEnabled();
    settings.voiceEnabled = custom->isVoiceEnabled();
    settings.textModeEnabled = custom->isTextModeEnabled();
    settings.rateEnabled = custom->isRateEnabled();
    settings.volumeEnabled = custom->isVolumeEnabled();
    const uint64_t location = range.location;
    bool voiceChanged = false;
    bool rateChanged = false;
    bool volumeChanged = false;
    bool modeChanged = false;
    QString commands;

    if (!isClosing(tag)) {
        if (settings.languageEnabled)
            settings.languageCode = custom->languageCode();
        if (settings.voiceEnabled)
            settings.voiceIdentifier = custom->voiceIdentifier();
        if (settings.textModeEnabled)
            settings.characterMode = custom->isCharacterByCharacterMode();
        if (settings.rateEnabled)
            settings.rate = custom->rate();
        if (settings.volumeEnabled)
            settings.volume = custom->volume();

        // Explicit settings are applied first; the language step below fills only the attributes
        // this tag leaves disabled.
        if (settings.textModeEnabled)
            modeChanged = changeCharacterMode(settings.characterMode, location);
        if (settings.rateEnabled)
            rateChanged = changeRate(settings.rate, location);
        if (settings.volumeEnabled)
            volumeChanged = changeVolume(settings.volume, location);
        if (settings.voiceEnabled)
            voiceChanged = changeVoice(voiceFor(settings.voiceIdentifier)->voiceIdentifier(), location);
        if (settings.languageEnabled) {
            // Chosen among the custom tags already open: this one is pushed after.
            const QString code = languageFor(settings.languageCode)->languageCode();
            const bool languageChanged = changeLanguage(code, location);
            if (!settings.voiceEnabled)
                voiceChanged = changeVoice(voiceForOpenedLanguage(code), location) || voiceChanged;
            // Rate and volume follow the new language only when it really changed and this tag
            // does not set them itself.
            if (languageChanged) {
                if (!settings.rateEnabled)
                    rateChanged = changeRate(rateInForce(), location) || rateChanged;
                if (!settings.volumeEnabled)
                    volumeChanged = changeVolume(volumeInForce(), location) || volumeChanged;
            }
        }
        // One bit per enabled setting, shifted by its CustomFlag value, so customOverride can ask
        // the stack for the innermost entry with a given setting.
        const uint32_t flags = (settings.languageEnabled ? 1u << CustomLanguageFlag : 0u) |
                               (settings.voiceEnabled ? 1u << CustomVoiceFlag : 0u) |
                               (settings.textModeEnabled ? 1u << CustomTextModeFlag : 0u) |
                               (settings.rateEnabled ? 1u << CustomRateFlag : 0u) |
                               (settings.volumeEnabled ? 1u << CustomVolumeFlag : 0u);
        m_customStack.push({location, settings, tag.tagId()}, flags);
        // The pause is kept even in skipped text: it is this tag's own setting.
        if (custom->isSilenceEnabled())
            commands += silenceCommand(custom->silence());
    } else {
        // Only the opener is removed; which attributes are recomputed follows the enabled settings
        // read from this closing tag, not from the removed entry.
        const std::optional<size_t> opener = m_customStack.findOpener(tag.tagId());
        if (!opener)
            return {};
        m_customStack.remove(*opener);

        // Unlike the voice-tag close, the language entry here is simply the top of the language
        // stack.
        const std::optional<OpenedTagInfo<QString>> ownLanguage =
            m_languageStack.empty() ? std::nullopt : std::optional<OpenedTagInfo<QString>>(*m_languageStack.top());
        const std::optional<LanguageSource> languageOverride = languageOverrideAgainst(ownLanguage);
        std::optional<LanguageSource> languageSource = languageOverride;
        if (!languageSource && ownLanguage)
            languageSource = LanguageSource{ownLanguage->location, ownLanguage->value};
        if (settings.languageEnabled)
            changeLanguage(languageSource ? languageSource->code : defaultLanguageCode(), location);
        // An enabled language also re-evaluates voice, rate and volume, since each of them can
        // fall back to the language.
        if (settings.voiceEnabled || settings.languageEnabled)
            voiceChanged = changeVoice(voiceInForce(voiceSource(), languageSource), location);
        if (settings.rateEnabled || settings.languageEnabled)
            rateChanged = changeRate(rateInForce(), location);
        if (settings.volumeEnabled || settings.languageEnabled)
            volumeChanged = changeVolume(volumeInForce(), location);
        if (settings.textModeEnabled)
            modeChanged = changeCharacterMode(characterModeInForce(), location);
    }
    commands += settingCommands(voiceChanged, rateChanged, volumeChanged, modeChanged);
    // An empty result is returned as a null string.
    return commands.isEmpty() ? QString() : commands;
}

} // namespace orvane
