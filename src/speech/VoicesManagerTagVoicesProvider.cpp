/*
 * Answers the tag classes' questions about installed voices by forwarding to the voices manager
 * and mapping a missing voice or language to a null identifier or a null QString.
 */
#include "VoicesManagerTagVoicesProvider.h"

#include "VoicesManager.h"

namespace orvane {

OVVoiceIdentifierPtr VoicesManagerTagVoicesProvider::defaultVoiceIdentifier() const
{
    // This is the voice of the default language, so changing the active languages changes this
    // answer too.
    const TTSVoicePtr voice = m_manager.defaultVoice();
    return voice ? voice->voiceIdentifier() : nullptr;
}

QString VoicesManagerTagVoicesProvider::defaultLanguageCode() const
{
    const TTSLanguagePtr language = m_manager.defaultLanguage();
    return language ? language->languageCode() : QString();
}

QString VoicesManagerTagVoicesProvider::installedVoiceName(const OVVoiceIdentifierPtr &voiceIdentifier) const
{
    const TTSVoicePtr voice = m_manager.voiceWithIdentifier(voiceIdentifier);
    return voice ? voice->name() : QString();
}

QString VoicesManagerTagVoicesProvider::countryCodeForLanguageCode(const QString &languageCode) const
{
    // Only the language's chosen voice is asked, not every voice of the language, so another
    // installed voice's country is never reported.
    const TTSLanguagePtr language = m_manager.languageForLanguageCode(languageCode);
    const TTSVoicePtr voice = language ? language->voice() : nullptr;
    if (!voice)
        return {};
    // Not null for an installed language, also when its voice names no country.
    const QString country = voice->countryCode();
    return country.isNull() ? QStringLiteral("") : country;
}

QString VoicesManagerTagVoicesProvider::installedVoiceLocaleIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier) const
{
    const TTSVoicePtr voice = m_manager.voiceWithIdentifier(voiceIdentifier);
    return voice ? voice->locale() : QString();
}

} // namespace orvane
