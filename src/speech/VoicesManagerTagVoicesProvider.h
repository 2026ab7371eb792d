#pragma once
// The voices manager's answers to what the tag classes ask of the installed
// voices (TagVoicesProvider). The application makes one over its voices manager
// at start-up and sets it as the shared provider.
#include "tags/TagVoicesProvider.h"

namespace orvane {

class VoicesManager;

class VoicesManagerTagVoicesProvider final : public TagVoicesProvider {
public:
    /// `manager` must outlive the provider.
    explicit VoicesManagerTagVoicesProvider(VoicesManager &manager) : m_manager(manager) {}

    OVVoiceIdentifierPtr defaultVoiceIdentifier() const override;
    QString defaultLanguageCode() const override;
    QString installedVoiceName(const OVVoiceIdentifierPtr &voiceIdentifier) const override;
    QString countryCodeForLanguageCode(const QString &languageCode) const override;
    QString installedVoiceLocaleIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier) const override;

private:
    VoicesManager &m_manager;
};

} // namespace orvane
