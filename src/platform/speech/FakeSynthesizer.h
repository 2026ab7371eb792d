#pragma once
// A deterministic engine for tests: every code point of the text becomes a fixed
// number of samples (fewer at higher rates, twice as many when spelling), each
// run of non-space characters is a word, and the samples alternate between
// +Amplitude and -Amplitude so that their RMS level is exactly Amplitude.
#include <atomic>
#include <mutex>

#include "SynthesizerBackend.h"

namespace orvane::platform {

class FakeSynthesizer final : public SynthesizerBackend {
public:
    static constexpr int SamplesPerCodePoint = 100; // at the default rate
    static constexpr int16_t Amplitude = 8000;

    /// Voices "fake/en-US" (en-us), "fake/de" (de) and "fake/fr-FR" (fr-fr) unless set otherwise.
    FakeSynthesizer();

    QString synthesizerName() const override { return QStringLiteral("fake"); }
    QString creatorCode() const override { return QStringLiteral("fake"); }
    std::vector<BackendVoice> listVoices() override;
    bool synthesize(const SynthesisRequest &request, SynthesisSink &sink) override;

    void setVoices(std::vector<BackendVoice> voices);
    /// Samples for `codePoints` code points with the given settings.
    static uint64_t samplesFor(uint64_t codePoints, double rate, bool literal);

    /// The requests synthesised so far (for tests that check what reached the engine).
    std::vector<SynthesisRequest> requests() const;

private:
    mutable std::mutex m_mutex;
    std::vector<BackendVoice> m_voices;
    std::vector<SynthesisRequest> m_requests;
};

} // namespace orvane::platform
