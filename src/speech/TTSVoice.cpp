/*
 * Builds immutable TTSVoice records from the synthesizer's voice descriptions and answers
 * questions derived from the stored locale and creator code. The locale is kept only when a
 * language code can be read from it. Otherwise it stays a null string, and languageCode and
 * countryCode return empty.
 */
#include "TTSVoice.h"

#include "platform/foundation/Log.h"
#include "platform/speech/LocaleInfo.h"

namespace orvane {

using namespace platform;

TTSVoicePtr TTSVoice::create(const SpeechVoiceDescription &description, const QString &cocoaVoiceId)
{
    std::shared_ptr<TTSVoice> voice(new TTSVoice);
    voice->m_voiceSpec = description.spec;
    const QString creatorText = fourCharCodeText(description.spec.creator);
    voice->m_creator = creatorKindForCode(creatorText);
    voice->m_name = description.name;
    // An empty identifier string is passed on as a null string, so empty and null both leave the
    // voice known by creator code and voice number.
    voice->m_voiceIdentifier = OVVoiceIdentifier::create(cocoaVoiceId.isEmpty() ? QString() : cocoaVoiceId,
                                                         creatorText, description.spec.id, voice->m_name);
    // A negative age from the synthesizer is stored as 0.
    voice->m_age = description.age < 0 ? 0 : quint64(description.age);
    switch (description.gender) {
    case SpeechVoiceDescriptionFemale: voice->m_gender = TTSVoiceGenderFemale; break;
    case SpeechVoiceDescriptionMale: voice->m_gender = TTSVoiceGenderMale; break;
    // Any gender value other than female or male becomes neuter.
    default: voice->m_gender = TTSVoiceGenderNeuter; break;
    }
    voice->m_demoText = description.demoText;
    // The synthesizer gives the locale from the voice's language tag.
    if (!LocaleInfo::languageCode(description.localeIdentifier).isEmpty())
        voice->m_locale = description.localeIdentifier;
    if (voice->m_locale.isNull()) {
        OV_LOG(QStringLiteral("Failed to create a locale for voice: %1.")
                   .arg(voice->m_voiceIdentifier ? voice->m_voiceIdentifier->description() : QString()));
    }
    return voice;
}

QString TTSVoice::languageCode() const { return LocaleInfo::languageCode(m_locale); }
QString TTSVoice::countryCode() const { return LocaleInfo::countryCode(m_locale); }

bool TTSVoice::hasPurrCreator() const { return fourCharCodeText(m_voiceSpec.creator) == QLatin1String("purr"); }

TTSVoiceCreatorKind TTSVoice::creatorKindForCode(const QString &creatorText)
{
    if (creatorText == QLatin1String("AGix"))
        return TTSVoiceCreatorKindAGix;
    // Lowercase means lower-casing leaves the text unchanged while upper-casing changes it. "abcd"
    // is Lowercase; "1234" (unchanged both ways) and "Abcd" are Other.
    if (creatorText == creatorText.toLower() && creatorText != creatorText.toUpper())
        return TTSVoiceCreatorKindLowercase;
    return TTSVoiceCreatorKindOther;
}

QString TTSVoice::description() const
{
    // A gender value outside the table is shown as Neuter.
    static const char *const genders[] = {"Female", "Male", "Neuter"};
    return QStringLiteral("VoiceID = '%1'. Name = '%2'. Gender = '%3'. Age = '%4'. Locale = '%5'")
        .arg(m_voiceIdentifier ? m_voiceIdentifier->description() : QString(), m_name,
             QLatin1String(genders[m_gender <= TTSVoiceGenderNeuter ? m_gender : TTSVoiceGenderNeuter]),
             QString::number(m_age), m_locale);
}

} // namespace orvane
