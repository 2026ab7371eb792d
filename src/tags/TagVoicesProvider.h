#pragma once
// What the tag classes ask of the installed voices and languages. The application
// sets the voices manager's implementation once per process at start-up; tests
// set a double. Without one, every answer is empty.
#include "tags/OVVoiceIdentifier.h"

#include <QString>

namespace orvane {

class TagVoicesProvider {
public:
    virtual ~TagVoicesProvider() = default;

    /// The identifier of the default language's default voice; null when none.
    virtual OVVoiceIdentifierPtr defaultVoiceIdentifier() const = 0;
    /// The code of the default language (e.g. "en"); null when none.
    virtual QString defaultLanguageCode() const = 0;
    /// The name of the installed voice with that identifier; a null QString when
    /// no installed voice has it.
    virtual QString installedVoiceName(const OVVoiceIdentifierPtr &voiceIdentifier) const = 0;
    /// The country code of the locale of the default voice of that language
    /// (e.g. "US" for "en"); a null QString when the language has no installed voice.
    virtual QString countryCodeForLanguageCode(const QString &languageCode) const = 0;
    /// The locale identifier of the installed voice with that identifier ("en_US",
    /// "de"); a null QString when no installed voice has it or it names no locale.
    virtual QString installedVoiceLocaleIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier) const
    {
        return {};
    }

    /// The provider of the process (null until one is set). Not owned.
    static TagVoicesProvider *shared();
    static void setShared(TagVoicesProvider *provider);
};

} // namespace orvane
