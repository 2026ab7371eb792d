/*
 * Adapts a VoicesManager to SpeechVoicesSource by holding a reference to it and forwarding each
 * lookup. Only activeLanguageCodes reshapes the answer, turning the manager's language records
 * into codes. The factory gives null instead of an adapter when there is no manager.
 */
#include "SpeechVoicesSource.h"

#include "VoicesManager.h"

namespace orvane {

namespace {

class VoicesManagerSource final : public SpeechVoicesSource {
public:
    explicit VoicesManagerSource(VoicesManager &manager) : m_manager(manager) {}

    TTSLanguagePtr defaultLanguage() override { return m_manager.defaultLanguage(); }
    TTSLanguagePtr languageForLanguageCode(const QString &languageCode) override
    {
        return m_manager.languageForLanguageCode(languageCode);
    }
    TTSVoicePtr voiceWithIdentifier(const OVVoiceIdentifierPtr &identifier) override
    {
        return m_manager.voiceWithIdentifier(identifier);
    }
    QStringList activeLanguageCodes() override
    {
        QStringList codes;
        // Null records are skipped, and each code is kept once, at the place where it first
        // appears.
        for (const TTSLanguagePtr &language : m_manager.activeLanguages()) {
            if (language && !codes.contains(language->languageCode()))
                codes << language->languageCode();
        }
        return codes;
    }

private:
    VoicesManager &m_manager;
};

} // namespace

std::shared_ptr<SpeechVoicesSource> SpeechVoicesSource::forVoicesManager(VoicesManager *voicesManager)
{
    if (!voicesManager)
        return nullptr;
    return std::make_shared<VoicesManagerSource>(*voicesManager);
}

} // namespace orvane
