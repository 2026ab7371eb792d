/*
 * Answers the tag analysis's speech-defaults questions by asking the voices manager and turning
 * its languages into SpeechLanguageDefaults values; a null language becomes no value at all, and
 * detection is handed to TextAnalyzeUtils.
 */
#include "VoicesManagerSpeechDefaultsProvider.h"

#include "VoicesManager.h"
#include "app/SettingsController.h"
#include "text/TextAnalyzeUtils.h"

namespace orvane {

namespace {

// Copies the code, the default voice's identifier (null when the language has no voice), volume
// and rate; a null language gives nullopt, so callers can tell a language nobody speaks from one
// that lacks a voice.
std::optional<SpeechLanguageDefaults> defaultsOf(const TTSLanguagePtr &language)
{
    if (!language)
        return std::nullopt;
    const TTSVoicePtr voice = language->voice();
    return SpeechLanguageDefaults{language->languageCode(), voice ? voice->voiceIdentifier() : nullptr,
                                  language->volume(), language->rate()};
}

} // namespace

std::optional<SpeechLanguageDefaults>
VoicesManagerSpeechDefaultsProvider::languageForLanguageCode(const QString &languageCode) const
{
    return defaultsOf(m_manager.languageForLanguageCode(languageCode));
}

std::optional<SpeechLanguageDefaults> VoicesManagerSpeechDefaultsProvider::defaultLanguage() const
{
    return defaultsOf(m_manager.defaultLanguage());
}

QString VoicesManagerSpeechDefaultsProvider::localeOfInstalledVoice(const OVVoiceIdentifierPtr &voiceIdentifier) const
{
    if (!voiceIdentifier)
        return {};
    const TTSVoicePtr voice = m_manager.voiceWithIdentifier(voiceIdentifier);
    if (!voice)
        return {};
    // Installed: a voice without a locale answers the empty text, not "not installed".
    return voice->locale().isNull() ? QStringLiteral("") : voice->locale();
}

QStringList VoicesManagerSpeechDefaultsProvider::activeLanguageCodes() const
{
    QStringList codes;
    // Keeps the manager's order, so the first code is the user's first active language;
    // activeLanguages may also store a repaired list as a side effect.
    for (const TTSLanguagePtr &language : m_manager.activeLanguages())
        codes << language->languageCode();
    return codes;
}

bool VoicesManagerSpeechDefaultsProvider::isUsingAutoLanguageDetectionOnTheFly() const
{
    const SettingsController *settings = m_manager.settingsController();
    return settings && settings->isUsingAutoLanguageDetectionOnTheFly();
}

QString VoicesManagerSpeechDefaultsProvider::languageCodeForString(const QString &string, uint64_t location,
                                                                   const QStringList &allowedLanguageCodes) const
{
    // A string whose language is not detected comes back as a null QString.
    return TextAnalyzeUtils::languageCodeForString(string, location, allowedLanguageCodes).value_or(QString());
}

} // namespace orvane
