#pragma once
// What the speech benchmarks share: a voices source with two languages (en:
// Alex, 180 wpm, 0.75; fr: Thomas, 200 wpm, 0.5) and one more voice (Daniel,
// en_GB), a pronunciations source holding a given list, and deterministic
// pseudo-random numbers.
#include "platform/speech/SpeechTypes.h"
#include "speech/SpeechPronunciationsSource.h"
#include "speech/SpeechVoicesSource.h"
#include "tags/OVVoiceIdentifier.h"

#include <cstdint>

namespace orvane::bench {

// Every voice gets the "espk" four-char code, with the caller's number as the second spec field.
// The identifier is "bench:" plus the name, and the language code is the locale's first two
// characters, so "en_GB" gives "en".
inline TTSVoicePtr makeVoice(const QString &name, const QString &locale, uint32_t number)
{
    platform::SpeechVoiceDescription d;
    d.spec = {platform::fourCharCode(QStringLiteral("espk")), number};
    d.identifier = QStringLiteral("bench:") + name;
    d.name = name;
    d.localeIdentifier = locale;
    d.languageCode = locale.left(2);
    return TTSVoice::create(d, d.identifier);
}

class BenchVoices final : public SpeechVoicesSource {
public:
    BenchVoices()
    {
        m_en = TTSLanguage::create(QStringLiteral("en"), makeVoice(QStringLiteral("Alex"), QStringLiteral("en_US"), 1), 180, 0.75);
        m_fr = TTSLanguage::create(QStringLiteral("fr"), makeVoice(QStringLiteral("Thomas"), QStringLiteral("fr_FR"), 2), 200, 0.5);
        m_other = makeVoice(QStringLiteral("Daniel"), QStringLiteral("en_GB"), 3);
    }
    TTSLanguagePtr defaultLanguage() override { return m_en; }
    // Only "en" and "fr" resolve; any other code, "de" included, returns null.
    TTSLanguagePtr languageForLanguageCode(const QString &code) override
    {
        return code == QLatin1String("en") ? m_en : code == QLatin1String("fr") ? m_fr : nullptr;
    }
    // Linear scan over the two language voices and the extra one, compared with
    // OVVoiceIdentifier::equal; null when nothing matches.
    TTSVoicePtr voiceWithIdentifier(const OVVoiceIdentifierPtr &id) override
    {
        for (const TTSVoicePtr &v : {m_en->voice(), m_fr->voice(), m_other}) {
            if (OVVoiceIdentifier::equal(v->voiceIdentifier(), id))
                return v;
        }
        return nullptr;
    }
    QStringList activeLanguageCodes() override { return {QStringLiteral("en"), QStringLiteral("fr")}; }
    // The en_GB voice belongs to no language, so a VoiceTag naming it switches to a voice the
    // language lookup never returns.
    OVVoiceIdentifierPtr otherVoice() const { return m_other->voiceIdentifier(); }

private:
    TTSLanguagePtr m_en, m_fr;
    TTSVoicePtr m_other;
};

class BenchPronunciations final : public SpeechPronunciationsSource {
public:
    // Ignores the voice and hands back the same list for every one.
    PronunciationList pronunciationsForVoice(const TTSVoicePtr &) override { return entries; }
    PronunciationList entries;
};

/// Deterministic pseudo-random numbers.
struct Lcg {
    // Fixed seed, so the sequence, and everything built from it, repeats on each run.
    uint32_t state = 12345;
    uint32_t next() { return state = state * 1664525u + 1013904223u; }
    // Drops the low 8 bits, whose short cycles in a power-of-two modulus would show in small
    // ranges. n must be nonzero, and the modulo leaves a slight bias.
    uint32_t below(uint32_t n) { return (next() >> 8) % n; }
};

} // namespace orvane::bench
