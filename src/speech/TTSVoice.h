#pragma once
// One installed voice as the rest of the program sees it: the synthesizer's voice
// specification, name, demonstration sentence, gender, age, the kind of its
// creator code, its locale and the OVVoiceIdentifier stored in tags and settings.
// Immutable; shared as TTSVoicePtr and compared by identity.
#include <QString>

#include <memory>
#include <vector>

#include "platform/speech/SpeechTypes.h"
#include "tags/OVVoiceIdentifier.h"

namespace orvane {

enum TTSVoiceGender : quint64 {
    TTSVoiceGenderFemale = 0,
    TTSVoiceGenderMale = 1,
    TTSVoiceGenderNeuter = 2,
};

enum TTSVoiceCreatorKind : quint64 {
    /// The creator code's text is all lower case and has a letter.
    TTSVoiceCreatorKindLowercase = 0,
    TTSVoiceCreatorKindAGix = 1,
    TTSVoiceCreatorKindOther = 2,
};

class TTSVoice;
using TTSVoicePtr = std::shared_ptr<const TTSVoice>;
using TTSVoiceList = std::vector<TTSVoicePtr>;

class TTSVoice {
public:
    /// Fastest rate the preferences offer for voices of the kind AGix, and for all others.
    static constexpr double RateCeilingAGix = 600;
    static constexpr double RateCeiling = 800;

    /// A voice from the synthesizer's description and the system identifier found
    /// for its name (a null string when the name is unknown or shared by several
    /// voices: the voice is then known by creator code and voice number only).
    static TTSVoicePtr create(const platform::SpeechVoiceDescription &description, const QString &cocoaVoiceId);

    const platform::SpeechVoiceSpec &voiceSpec() const { return m_voiceSpec; }
    const QString &name() const { return m_name; }
    const QString &demoText() const { return m_demoText; }
    TTSVoiceGender gender() const { return m_gender; }
    quint64 age() const { return m_age; }
    TTSVoiceCreatorKind creator() const { return m_creator; }
    /// Locale identifier such as "en_US" or "de"; a null string when the voice has none.
    const QString &locale() const { return m_locale; }
    /// The locale's language code ("en"); empty without a locale.
    QString languageCode() const;
    /// The locale's country code ("US"); empty when there is none.
    QString countryCode() const;
    const OVVoiceIdentifierPtr &voiceIdentifier() const { return m_voiceIdentifier; }

    /// The creator code's text is "purr".
    bool hasPurrCreator() const;
    /// The fastest rate the preferences offer for this voice (words per minute).
    double rateCeiling() const { return m_creator == TTSVoiceCreatorKindAGix ? RateCeilingAGix : RateCeiling; }

    /// The kind of a creator code's text.
    static TTSVoiceCreatorKind creatorKindForCode(const QString &creatorText);
    /// Debugging text: "VoiceID = '…'. Name = '…'. Gender = '…'. Age = '…'. Locale = '…'".
    QString description() const;

private:
    TTSVoice() = default;

    platform::SpeechVoiceSpec m_voiceSpec;
    QString m_name;
    QString m_demoText;
    TTSVoiceGender m_gender = TTSVoiceGenderNeuter;
    quint64 m_age = 0;
    TTSVoiceCreatorKind m_creator = TTSVoiceCreatorKindOther;
    QString m_locale;
    OVVoiceIdentifierPtr m_voiceIdentifier;
};

} // namespace orvane
