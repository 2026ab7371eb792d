#pragma once
// Turns the engine's voice list into the layer's voice descriptions: stable
// identifiers and numbers, locales from language tags, demonstration sentences,
// and a variant of the other gender per voice (the engine's voices are all male).
#include <QLocale>
#include <vector>

#include "SpeechTypes.h"
#include "SynthesizerBackend.h"

namespace orvane::platform {

class VoiceCatalog {
public:
    /// Variant suffix that makes a male voice female, and the reverse.
    static constexpr const char *FemaleVariant = "+f3";
    static constexpr const char *MaleVariant = "+m3";

    /// Every engine voice, each followed by its variant of the other gender.
    static std::vector<SpeechVoiceDescription> build(const std::vector<BackendVoice> &voices,
                                                     const QString &synthesizerName, const QString &creatorCode);

    /// "en-us" → "en_US", "es-419" → "es_419", "en-gb-x-rp" → "en_GB",
    /// "cmn-latn-pinyin" → "cmn_Latn", "de" → "de"; empty for an empty tag.
    static QString localeFromLanguageTag(const QString &tag);

    /// A short sentence in the language of `languageCode`; for languages without
    /// one of their own, numbers that every voice reads in its own language.
    static QString demoTextForLanguage(const QString &languageCode);

    /// Stable 32-bit number of an identifier (FNV-1a).
    static uint32_t voiceNumber(const QString &identifier);

    /// Index of the voice to use when nothing else is chosen: one of `locale`'s
    /// language and country, else of its language, else of American English, else
    /// the first; -1 for an empty list. Voices come before their variants.
    static int defaultVoiceIndex(const std::vector<SpeechVoiceDescription> &voices, const QLocale &locale);
};

} // namespace orvane::platform
