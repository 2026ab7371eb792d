// The speech layer against espeak-ng called directly, in the same run:
//  - Layer/NullSink35k: a 35 kB English text spoken through a channel to an unpaced
//    null sink, beside Baseline/EspeakSynth35k, the same text in one espeak_Synth call;
//  - Layer/FirstAudioLatency: from speakString to the first samples taken by the sink.
#include <benchmark/benchmark.h>
#include <espeak-ng/speak_lib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>

#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/PlaybackQueue.h"
#include "platform/speech/SpeechSynthesizer.h"

using namespace orvane::platform;

namespace {

// Appends the eight sentences in turn, ending every fifth with a newline and the others with a
// space. It stops once the length reaches 35000 UTF-16 units, so the last sentence can overshoot
// slightly.
QString benchmarkText()
{
    static const char *sentences[] = {
        "The old lighthouse keeper climbed the stairs every evening at seven.",
        "Rain had fallen for three days, and the river was rising fast.",
        "She opened the letter, read it twice, and put it back in the drawer.",
        "Numbers like 42 and 1,234 are read aloud as words.",
        "Why would anyone leave a bicycle in the middle of the road?",
        "The committee will meet again on Thursday to discuss the budget.",
        "A quiet wind moved through the tall grass behind the farmhouse.",
        "He wrote down every word, then crossed out half of them.",
    };
    QString text;
    for (int i = 0; text.size() < 35000; ++i)
        text += QString::fromUtf8(sentences[i % 8]) + (i % 5 == 4 ? QStringLiteral("\n") : QStringLiteral(" "));
    return text;
}

const QString &text35k()
{
    // Built on first use and shared by all three benchmarks, keeping text generation out of every
    // timed region.
    static const QString text = benchmarkText();
    return text;
}

// These globals carry results from the benchmark functions to main's closing comparison. The
// layer's sinks add to g_layerSamples through a pointer.
double g_layerSeconds = 0;
double g_baselineSeconds = 0;
uint64_t g_layerSamples = 0;
uint64_t g_baselineSamples = 0;

// Only counts samples, with negative counts treated as zero; returning 0 lets espeak continue
// synthesizing.
int countingCallback(short *, int count, espeak_EVENT *)
{
    g_baselineSamples += uint64_t(std::max(count, 0));
    return 0;
}

void Baseline_EspeakSynth35k(benchmark::State &state)
{
    const QByteArray utf8 = text35k().toUtf8();
    double total = 0;
    for (auto _ : state) {
        // The engine mutex is held for the whole iteration so the layer cannot touch the shared
        // espeak engine in the middle. The voice is forgotten before being set directly below.
        std::lock_guard lock(EspeakSynthesizer::engineMutex());
        EspeakSynthesizer::ensureInitialized();
        EspeakSynthesizer::forgetSelectedVoice();
        espeak_SetVoiceByName("gmw/en-US");
        espeak_SetParameter(espeakRATE, 175, 0);
        espeak_SetSynthCallback(countingCallback);
        g_baselineSamples = 0;
        const auto start = std::chrono::steady_clock::now();
        // Size plus one passes the terminating NUL; only this call is timed, not the voice and
        // parameter setup above.
        espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Mean seconds per iteration. audio_s reflects only the last iteration because the sample
    // counter is reset each time; it is samples divided by SpeechSampleRate.
    g_baselineSeconds = total / double(state.iterations());
    state.counters["audio_s"] = double(g_baselineSamples) / SpeechSampleRate;
}

/// A null sink that notes when it first takes samples.
class FirstSampleSink final : public AudioSink {
public:
    // first must point somewhere valid; total is optional and, when given, accumulates every
    // sample this sink takes.
    FirstSampleSink(std::chrono::steady_clock::time_point *first, uint64_t *total = nullptr)
        : m_first(first), m_total(total)
    {
    }
    bool start(PlaybackQueue *queue) override
    {
        m_queue = queue;
        return true;
    }
    void suspend() override {}
    void resume() override {}
    void stop() override { m_queue = nullptr; }
    uint64_t playedSamples() const override { return m_played; }
    void pump() override
    {
        if (!m_queue)
            return;
        // Drains everything queued in one call, so the sink never paces playback. The time is
        // stamped only on the first pump that takes samples, since m_played is still zero then.
        const uint64_t taken = m_queue->skip(~uint64_t(0));
        if (taken > 0 && m_played == 0)
            *m_first = std::chrono::steady_clock::now();
        m_played += taken;
        if (m_total)
            *m_total += taken;
    }

private:
    std::chrono::steady_clock::time_point *m_first;
    uint64_t *m_total;
    PlaybackQueue *m_queue = nullptr;
    uint64_t m_played = 0;
};

void Layer_NullSink35k(benchmark::State &state)
{
    std::chrono::steady_clock::time_point first{};
    // The factory gives each sink a pointer to g_layerSamples, so samples taken while speaking
    // land in the global counter.
    auto synthesizer = std::make_unique<SpeechSynthesizer>(std::make_shared<EspeakSynthesizer>(), [&first] {
        return std::make_unique<FirstSampleSink>(&first, &g_layerSamples);
    });
    const auto voice = synthesizer->voiceWithIdentifier(QStringLiteral("espeak-ng:gmw/en-US"));
    SpeechChannel channel = 0;
    synthesizer->speechChannelNew(&voice->spec, &channel);
    // Rate 175 matches the baseline, so both paths speak the same text at the same rate.
    synthesizer->setSpeechProperty(channel, SpeechProperty::Rate, 175.0);
    bool done = false;
    uint64_t words = 0;
    synthesizer->setSpeechDoneCallback(channel, [&](SpeechChannel, uint64_t) { done = true; });
    synthesizer->setWordCallback(channel, [&](SpeechChannel, uint64_t, const QString &, Range) { ++words; });
    double total = 0;
    for (auto _ : state) {
        done = false;
        words = 0;
        g_layerSamples = 0;
        const auto start = std::chrono::steady_clock::now();
        synthesizer->speakString(channel, text35k());
        // Completion arrives through the event loop, so events must be processed until the done
        // callback fires. WaitForMoreEvents blocks between events instead of spinning.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_layerSeconds = total / double(state.iterations());
    // Word and sample counts come from the last iteration only, since both are reset at its start.
    state.counters["words"] = double(words);
    state.counters["audio_s"] = double(g_layerSamples) / SpeechSampleRate;
    synthesizer->speechChannelDispose(channel);
}

void Layer_FirstAudioLatency(benchmark::State &state)
{
    std::chrono::steady_clock::time_point first{};
    SpeechSynthesizer synthesizer(std::make_shared<EspeakSynthesizer>(),
                                  [&first] { return std::make_unique<FirstSampleSink>(&first); });
    SpeechChannel channel = 0;
    const auto voice = synthesizer.voiceWithIdentifier(QStringLiteral("espeak-ng:gmw/en-US"));
    synthesizer.speechChannelNew(&voice->spec, &channel);
    for (auto _ : state) {
        // The default time_point serves as "no audio yet" until the sink stamps the first samples.
        first = {};
        const auto start = std::chrono::steady_clock::now();
        synthesizer.speakString(channel, text35k());
        while (first == std::chrono::steady_clock::time_point{})
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Manual time: the iteration lasts from the speakString call to the first pump that takes
        // samples, not to the end of speech.
        state.SetIterationTime(std::chrono::duration<double>(first - start).count());
        // Speech is stopped right after the first audio, and one event pass lets the stop be
        // handled before the next iteration speaks again.
        synthesizer.stopSpeech(channel);
        QCoreApplication::processEvents();
    }
    synthesizer.speechChannelDispose(channel);
}

} // namespace

// Full 35 kB runs are costly, so they get three iterations; latency gets 50 and reports manual
// time.
BENCHMARK(Baseline_EspeakSynth35k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Layer_NullSink35k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Layer_FirstAudioLatency)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Skipped when either benchmark was filtered out and left its time at zero. A layer time of
    // 2.2 s against 2.0 s prints +10.0 %.
    if (g_baselineSeconds > 0 && g_layerSeconds > 0)
        std::printf("35 kB text: layer %.3f s, espeak_Synth %.3f s, layer overhead %+.1f %%\n", g_layerSeconds,
                    g_baselineSeconds, (g_layerSeconds / g_baselineSeconds - 1) * 100);
    return 0;
}
