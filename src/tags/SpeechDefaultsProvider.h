#pragma once
// What the speech-settings query of the tag analysis needs to know beyond the
// text: the spoken languages with their default voice, rate and volume, the
// installed voices' locales, the user's active languages, whether automatic
// language detection is on, and the detection itself. The tag model sits below
// the voices manager and the settings store, so the caller hands in an
// implementation over them (the speech engine and the window have both); tests
// hand in a double.
#include "tags/OVVoiceIdentifier.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvane {

/// One spoken language as the voices manager has it.
struct SpeechLanguageDefaults {
    QString languageCode;
    /// The identifier of the language's default voice; null when none.
    OVVoiceIdentifierPtr voiceIdentifier;
    /// 0 to 1.
    double volume = 0.0;
    /// Words per minute.
    double rate = 0.0;
};

class SpeechDefaultsProvider {
public:
    virtual ~SpeechDefaultsProvider() = default;

    /// The language of that code; none when no installed voice speaks it.
    virtual std::optional<SpeechLanguageDefaults> languageForLanguageCode(const QString &languageCode) const = 0;
    /// The default language; none when there are no voices at all.
    virtual std::optional<SpeechLanguageDefaults> defaultLanguage() const = 0;
    /// The locale identifier ("en_US") of the installed voice with that identifier;
    /// a null QString when no installed voice has it.
    virtual QString localeOfInstalledVoice(const OVVoiceIdentifierPtr &voiceIdentifier) const = 0;
    /// The codes of the active languages, in the user's order.
    virtual QStringList activeLanguageCodes() const = 0;
    /// The settings' "detect the language while reading" switch.
    virtual bool isUsingAutoLanguageDetectionOnTheFly() const = 0;
    /// The language detected at `location` of a plain string, among the allowed
    /// codes; a null or empty QString when none is found.
    virtual QString languageCodeForString(const QString &string, uint64_t location,
                                          const QStringList &allowedLanguageCodes) const = 0;
};

} // namespace orvane
