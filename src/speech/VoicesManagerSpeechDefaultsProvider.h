#pragma once
// The voices manager's and the settings store's answers to what the tag analysis
// asks when it decides the speech settings at a location (SpeechDefaultsProvider):
// languages with their default voice, rate and volume, voice locales, the active
// languages, the detection switch, and detection through TextAnalyzeUtils.
#include "tags/SpeechDefaultsProvider.h"

namespace orvane {

class VoicesManager;

class VoicesManagerSpeechDefaultsProvider final : public SpeechDefaultsProvider {
public:
    /// `manager` (and its settings store) must outlive the provider.
    explicit VoicesManagerSpeechDefaultsProvider(VoicesManager &manager) : m_manager(manager) {}

    std::optional<SpeechLanguageDefaults> languageForLanguageCode(const QString &languageCode) const override;
    std::optional<SpeechLanguageDefaults> defaultLanguage() const override;
    QString localeOfInstalledVoice(const OVVoiceIdentifierPtr &voiceIdentifier) const override;
    /// The codes of the voices manager's active languages.
    QStringList activeLanguageCodes() const override;
    /// False without a settings store.
    bool isUsingAutoLanguageDetectionOnTheFly() const override;
    QString languageCodeForString(const QString &string, uint64_t location,
                                  const QStringList &allowedLanguageCodes) const override;

private:
    VoicesManager &m_manager;
};

} // namespace orvane
