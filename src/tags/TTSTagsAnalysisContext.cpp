/*
 * Each tag of the backward walk is routed by its class object's address to one step per kind. Each
 * step consults decidesFromScope with a closing-id set of its own, so a closing rate tag never
 * cancels an opening volume tag with the same id. Once a field is decided it is never overwritten,
 * because every step checks its flag first. The voice is the one field that depends on another:
 * acceptVoice asks the provider for the voice's locale and compares it with the language decided
 * so far.
 */
#include "tags/TTSTagsAnalysisContext.h"

#include "tags/CustomTag.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SpeechDefaultsProvider.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

namespace orvane {

TTSTagsAnalysisContext::TTSTagsAnalysisContext(const SpeechDefaultsProvider *voices) : m_voices(voices) {}

bool TTSTagsAnalysisContext::hasAllInformation() const
{
    return m_isRateSetuped && m_isVolumeSetuped && m_isLanguageSetuped && m_isVoiceSetuped;
}

void TTSTagsAnalysisContext::analyzeControlTag(const ControlTag &tag)
{
    // The class test is exact: a subclass of one of these classes is not taken.
    const ControlTagClass *tagClass = &tag.tagClass();
    if (tagClass == &RateTag::staticTagClass()) {
        if (!m_isRateSetuped)
            analyzeRateTag(static_cast<const RateTag &>(tag));
    } else if (tagClass == &VolumeTag::staticTagClass()) {
        if (!m_isVolumeSetuped)
            analyzeVolumeTag(static_cast<const VolumeTag &>(tag));
    } else if (tagClass == &LanguageTag::staticTagClass()) {
        // Gated on the whole set rather than on the language alone, because analyzeLanguageTag
        // checks the language flag itself.
        if (!hasAllInformation())
            analyzeLanguageTag(static_cast<const LanguageTag &>(tag));
    } else if (tagClass == &CustomTag::staticTagClass()) {
        if (!hasAllInformation())
            analyzeCustomTag(static_cast<const CustomTag &>(tag));
    } else if (tagClass == &VoiceTag::staticTagClass()) {
        if (!m_isVoiceSetuped)
            analyzeVoiceTag(static_cast<const VoiceTag &>(tag));
    }
}

bool TTSTagsAnalysisContext::decidesFromScope(const ControlTag &tag, QSet<QString> &closingIds)
{
    switch (tag.scopeType()) {
    // Walking back, close(A) stores A; the later-met open(A) removes it and is skipped; open(B),
    // whose closing tag was never met, decides.
    case ControlTagScopeLocalEnd:
        closingIds.insert(tag.tagId());
        return false;
    case ControlTagScopeGlobal:
        return true;
    case ControlTagScopeLocalBegin:
        // A pair lying wholly before the location is passed over; an opening tag
        // whose closing tag was not met encloses the location (or has no partner).
        return !closingIds.remove(tag.tagId());
    // Scopes other than these three never decide.
    default:
        return false;
    }
}

void TTSTagsAnalysisContext::analyzeRateTag(const RateTag &tag)
{
    if (decidesFromScope(tag, m_closingRateTagIDs)) {
        m_rate = tag.rate();
        m_isRateSetuped = true;
    }
}

void TTSTagsAnalysisContext::analyzeVolumeTag(const VolumeTag &tag)
{
    if (decidesFromScope(tag, m_closingVolumeTagIDs)) {
        m_volume = tag.volume();
        m_isVolumeSetuped = true;
    }
}

void TTSTagsAnalysisContext::analyzeLanguageTag(const LanguageTag &tag)
{
    if (m_isLanguageSetuped)
        return;
    if (decidesFromScope(tag, m_closingLanguageTagIDs)) {
        m_languageCode = tag.languageCode();
        m_isLanguageSetuped = true;
    }
}

void TTSTagsAnalysisContext::analyzeVoiceTag(const VoiceTag &tag)
{
    if (decidesFromScope(tag, m_closingVoiceTagIDs))
        acceptVoice(tag.voiceIdentifier());
}

void TTSTagsAnalysisContext::acceptVoice(const OVVoiceIdentifierPtr &voiceIdentifier)
{
    // When the walk meets voice V and then language L, V is taken before L is known and is not
    // re-tested against L.
    if (!m_isLanguageSetuped || isVoiceFromCurrentLanguage(voiceIdentifier)) {
        m_voiceIdentifier = voiceIdentifier;
        m_isVoiceSetuped = true;
    }
}

void TTSTagsAnalysisContext::analyzeCustomTag(const CustomTag &tag)
{
    if (hasAllInformation() || !decidesFromScope(tag, m_closingCustomTagIDs))
        return;
    // One custom tag may decide several fields at once; fields it leaves disabled stay open for
    // earlier tags.
    if (!m_isVolumeSetuped && tag.isVolumeEnabled()) {
        m_volume = tag.volume();
        m_isVolumeSetuped = true;
    }
    if (!m_isRateSetuped && tag.isRateEnabled()) {
        m_rate = tag.rate();
        m_isRateSetuped = true;
    }
    // The voice is tested against the language decided so far, before this tag's own.
    if (!m_isVoiceSetuped && tag.isVoiceEnabled())
        acceptVoice(tag.voiceIdentifier());
    if (!m_isLanguageSetuped && tag.isLanguageEnabled()) {
        m_languageCode = tag.languageCode();
        m_isLanguageSetuped = true;
    }
}

bool TTSTagsAnalysisContext::isVoiceFromCurrentLanguage(const OVVoiceIdentifierPtr &voiceIdentifier) const
{
    // An empty code would be a prefix of every locale; it names no language.
    if (!voiceIdentifier || m_languageCode.isEmpty() || !m_voices)
        return false;
    const QString locale = m_voices->localeOfInstalledVoice(voiceIdentifier);
    // A null locale means no installed voice has the identifier; with code "en", "en_US" matches
    // and "fr_FR" does not.
    return !locale.isNull() && locale.startsWith(m_languageCode);
}

} // namespace orvane
