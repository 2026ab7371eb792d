#pragma once
// What text processing reads of the installed voices: the default language, a
// language by code, an installed voice by identifier and the active language
// codes. The program hands over its VoicesManager (forVoicesManager); tests give
// a table of their own.
#include "TTSLanguage.h"
#include "TTSVoice.h"

#include <QStringList>

#include <memory>

namespace orvane {

class VoicesManager;

class SpeechVoicesSource {
public:
    virtual ~SpeechVoicesSource() = default;

    /// Null when no voice is installed.
    virtual TTSLanguagePtr defaultLanguage() = 0;
    /// Null when no installed voice speaks the language.
    virtual TTSLanguagePtr languageForLanguageCode(const QString &languageCode) = 0;
    /// Null when the voice is not installed.
    virtual TTSVoicePtr voiceWithIdentifier(const OVVoiceIdentifierPtr &identifier) = 0;
    /// The codes of the user's active languages, in order.
    virtual QStringList activeLanguageCodes() = 0;

    /// A source over the voices manager, which must outlive it; null without one.
    static std::shared_ptr<SpeechVoicesSource> forVoicesManager(VoicesManager *voicesManager);
};

} // namespace orvane
