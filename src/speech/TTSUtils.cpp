/*
 * Reads the installed voices from the platform synthesizer and picks a default among them.
 * availableVoices counts the voices and reads each one's specification and description by index.
 * It pairs each voice with the system identifier that cocoaVoicesDictionary finds for its name,
 * and defaultVoiceFromVoices then searches such a list. Each function takes an optional
 * synthesizer and uses the shared one when it is null.
 */
#include "TTSUtils.h"

#include <QSet>

#include "platform/foundation/Log.h"
#include "platform/speech/SpeechSynthesizer.h"

namespace orvane {

using namespace platform;

namespace {

SpeechSynthesizer &synthesizerOr(SpeechSynthesizer *synthesizer)
{
    // A null synthesizer means the program's shared one, so a caller may pass its own synthesizer
    // or nothing.
    return synthesizer ? *synthesizer : SpeechSynthesizer::shared();
}

} // namespace

QHash<QString, QString> TTSUtils::cocoaVoicesDictionary(SpeechSynthesizer *synthesizer)
{
    QHash<QString, QString> identifiers;
    QSet<QString> ambiguous;
    for (const SpeechVoiceDescription &voice : synthesizerOr(synthesizer).voices()) {
        // Names already seen twice are skipped. For names A, B, A, A: A is added, B is added, the
        // second A removes A and marks it, and the third A is skipped. The result holds only B,
        // with one log line for A.
        if (voice.name.isEmpty() || ambiguous.contains(voice.name))
            continue;
        if (identifiers.contains(voice.name)) {
            identifiers.remove(voice.name);
            ambiguous.insert(voice.name);
            OV_LOG(QStringLiteral("There are two or more voices with same names from [NSSpeechSynthesizer availableVoices]"));
            continue;
        }
        identifiers.insert(voice.name, voice.identifier);
    }
    return identifiers;
}

std::optional<TTSVoiceList> TTSUtils::availableVoices(SpeechSynthesizer *synthesizer)
{
    SpeechSynthesizer &synth = synthesizerOr(synthesizer);
    int64_t count = 0;
    const SpeechStatusCode countStatus = synth.countVoices(&count);
    // A failed count gives no list at all, which callers can tell apart from an empty list.
    if (countStatus != SpeechNoError) {
        OV_LOG(QStringLiteral("Cannot get number of available voices. CountVoices() returned %1.").arg(countStatus));
        return std::nullopt;
    }
    const QHash<QString, QString> identifiers = cocoaVoicesDictionary(&synth);
    TTSVoiceList voices;
    // The clamp keeps a negative count from turning into a huge size.
    voices.reserve(size_t(std::max<int64_t>(count, 0)));
    // The synthesizer's indexes run from 1 to count inclusive.
    for (int64_t index = 1; index <= count; ++index) {
        SpeechVoiceSpec spec;
        SpeechStatusCode status = synth.voiceAtIndex(index, &spec);
        if (status != SpeechNoError) {
            OV_LOG(QStringLiteral("Cannot get voice specification structure for voice#%1. GetIndVoice returned %2.")
                       .arg(index)
                       .arg(status));
            continue;
        }
        SpeechVoiceDescription description;
        status = synth.voiceDescription(&spec, &description);
        if (status != SpeechNoError) {
            OV_LOG(QStringLiteral("Cannot get voice description for voice#%1. GetVoiceDescription returned %2.")
                       .arg(index)
                       .arg(status));
            continue;
        }
        // Compact copies of voices that also come in full quality are left out.
        if (fourCharCodeText(spec.creator) == QLatin1String("purr") && description.name.endsWith(QLatin1String("Compact")))
            continue;
        // A name missing from the dictionary, whether unknown or shared, gives a null identifier
        // string.
        TTSVoicePtr voice = TTSVoice::create(description, identifiers.value(description.name));
        if (!voice) {
            OV_LOG(QStringLiteral("Failed to create a TTSVoice object for voice#%1.").arg(index));
            continue;
        }
        voices.push_back(std::move(voice));
    }
    return voices;
}

TTSVoicePtr TTSUtils::defaultVoiceFromVoices(const TTSVoiceList &voices, SpeechSynthesizer *synthesizer)
{
    if (voices.empty())
        return nullptr;
    SpeechSynthesizer &synth = synthesizerOr(synthesizer);
    SpeechVoiceDescription description;
    // A null specification asks for the description of the system default voice. If that call
    // fails, only the fallback search and the first voice remain.
    if (synth.voiceDescription(nullptr, &description) == SpeechNoError) {
        const TTSVoicePtr system = TTSVoice::create(description, cocoaVoicesDictionary(&synth).value(description.name));
        const QString locale = system->locale();
        const QString language = system->languageCode();
        // These are three separate passes. An identifier match anywhere in the list beats a locale
        // match earlier in it, and a locale match beats a language match.
        for (const TTSVoicePtr &voice : voices) {
            if (voice->voiceIdentifier() && voice->voiceIdentifier()->isEqual(system->voiceIdentifier().get()))
                return voice;
        }
        for (const TTSVoicePtr &voice : voices) {
            // An empty locale or language is never matched, so a voice without one is not taken
            // for a system voice without one.
            if (!locale.isEmpty() && voice->locale() == locale)
                return voice;
        }
        for (const TTSVoicePtr &voice : voices) {
            if (!language.isEmpty() && voice->languageCode() == language)
                return voice;
        }
    }
    for (const TTSVoicePtr &voice : voices) {
        if (voice->voiceIdentifier() && voice->voiceIdentifier()->cocoaVoiceId() == FallbackVoiceId)
            return voice;
    }
    return voices.front();
}

} // namespace orvane
