#pragma once
// The real engine: libespeak-ng in synchronous mode (22050 Hz, Int16 mono).
// espeak-ng keeps global state, so the process has one engine; every call into
// the library holds engineMutex().
#include <mutex>

#include "SynthesizerBackend.h"

namespace orvane::platform {

class EspeakSynthesizer final : public SynthesizerBackend {
public:
    QString synthesizerName() const override { return QStringLiteral("espeak-ng"); }
    QString creatorCode() const override { return QStringLiteral("espk"); }
    std::vector<BackendVoice> listVoices() override;
    bool synthesize(const SynthesisRequest &request, SynthesisSink &sink) override;

    /// Starts the library once per process; false when it cannot be started.
    /// The caller holds engineMutex().
    static bool ensureInitialized();
    /// Guards every call into libespeak-ng (also for benchmarks that call it directly).
    static std::mutex &engineMutex();
    /// Makes the next synthesis select its voice again (after someone else called the library directly).
    static void forgetSelectedVoice();
};

} // namespace orvane::platform
