// Time from `play` to the first audio samples reaching the sink, on a 1 MB tagged
// document with the caret in the middle, over espeak-ng; beside it, in the same
// run, the synthesizer's own time to first samples for the same sentence spoken
// straight on a channel:
//  - Baseline/SynthesizerFirstSamples: speakString of the sentence at the caret;
//  - Engine/PlayFirstSamplesWarm: play with the processor kept from an earlier
//    command (the usual case: the text is processed once per reading run);
//  - Engine/PlayFirstSamplesCold: play right after the text was marked stale, so
//    the processor runs a new pass over the whole document first.
// The goal is under 50 ms from play to the first samples.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

#include "app/SettingsController.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/speech/AudioSink.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/PlaybackQueue.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "speech/SpeechController.h"
#include "speech/TTSChannel.h"
#include "speech/VoicesManager.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

using namespace orvane;
using namespace orvane::platform;
using Clock = std::chrono::steady_clock;

namespace {

/// Takes every sample at once and notes when the first ones arrived.
class FirstSamplesSink final : public AudioSink {
public:
    explicit FirstSamplesSink(Clock::time_point *first) : m_first(first) {}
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
        const uint64_t taken = m_queue->skip(UINT64_MAX);
        if (taken > 0 && *m_first == Clock::time_point{})
            *m_first = Clock::now();
        m_played += taken;
    }

private:
    Clock::time_point *m_first;
    PlaybackQueue *m_queue = nullptr;
    uint64_t m_played = 0;
};

Clock::time_point g_firstSamples{};

struct Delegate final : SpeechControllerDelegate {
    const AttributedString *textToSpeakForSpeechController(SpeechController *) override { return &text; }
    Range selectedRangeForSpeechController(SpeechController *) override { return selection; }
    bool speechControllerShouldUseLanguageAutoDetection(SpeechController *) override { return false; }
    bool speechControllerShouldIgnoreTags(SpeechController *) override { return false; }
    void speechDidStartForSpeechController(SpeechController *) override {}
    void speechDidStopForSpeechController(SpeechController *) override {}
    void speechControllerSpeakingRangeDidChange(SpeechController *, Range) override {}
    AttributedString text;
    Range selection;
};

struct Bench {
    Bench()
        : synthesizer(std::make_shared<EspeakSynthesizer>(),
                      [] { return std::make_unique<FirstSamplesSink>(&g_firstSamples); }),
          standard(QString()), group(QString()), settings(standard, group, center)
    {
        settings.setActiveLanguageCodes({QStringLiteral("en"), QStringLiteral("de")});
        voices = VoicesManager::create(&settings, &center, &synthesizer);
        SpeechController::Services services;
        services.synthesizer = &synthesizer;
        services.notificationCenter = &center;
        controller = SpeechController::create(voices.get(), nullptr, services);
        controller->setShouldUseWordCallbacks(true);
        buildDocument();
        controller->setDelegate(&delegate);
    }

    TTSVoicePtr voice(const QString &identifier)
    {
        for (const TTSVoicePtr &v : voices->availableVoices()) {
            if (v->voiceIdentifier()->cocoaVoiceId() == identifier)
                return v;
        }
        return nullptr;
    }

    /// About 1 MB of UTF-16 text in English and German stretches, a tag every ~100
    /// characters (rate, volume, silence; a voice change every ~2000).
    void buildDocument()
    {
        static const char *sentences[] = {
            "The old lighthouse keeper climbed the stairs every evening at seven.",
            "Rain had fallen for three days, and the river was rising fast.",
            "She opened the letter, read it twice, and put it back in the drawer.",
            "Why would anyone leave a bicycle in the middle of the road?",
            "The committee will meet again on Thursday to discuss the budget.",
        };
        english = voice(QStringLiteral("espeak-ng:gmw/en-US"));
        german = voice(QStringLiteral("espeak-ng:gmw/de"));
        AttributedString &text = delegate.text;
        QString piece;
        int count = 0;
        while (text.length() + uint64_t(piece.size()) < 512 * 1024) {
            piece += QString::fromLatin1(sentences[count % 5]) + (count % 7 == 6 ? QStringLiteral("\n") : QStringLiteral(" "));
            ++count;
            text.append(AttributedString(piece));
            piece.clear();
            std::shared_ptr<ControlTag> tag;
            switch (count % 4) {
            case 0: tag = std::make_shared<RateTag>(160 + count % 5 * 20, ControlTagScopeGlobal); break;
            case 1: tag = std::make_shared<VolumeTag>(0.5 + count % 5 * 0.1, ControlTagScopeGlobal); break;
            case 2: tag = std::make_shared<SilenceTag>(100); break;
            case 3:
                if (count % 32 == 3)
                    tag = std::make_shared<VoiceTag>((count / 32) % 2 ? german->voiceIdentifier()
                                                                      : english->voiceIdentifier(),
                                                     ControlTagScopeGlobal);
                break;
            }
            if (tag)
                text.append(AttributedString::withAttachment(tag));
        }
        // The caret at the start of a sentence in the middle.
        const QString &string = text.string();
        const qsizetype middle = string.indexOf(QStringLiteral("The old"), string.size() / 2);
        delegate.selection = Range{uint64_t(middle), 0};
        sentence = string.mid(middle, qsizetype(std::strlen(sentences[0])));
    }

    /// Runs the event loop until the sink has taken samples; the time from `start`.
    static double waitForFirstSamples(Clock::time_point start)
    {
        while (g_firstSamples == Clock::time_point{})
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return std::chrono::duration<double>(g_firstSamples - start).count();
    }

    SpeechSynthesizer synthesizer;
    NotificationCenter center;
    UserDefaults standard, group;
    SettingsController settings;
    std::unique_ptr<VoicesManager> voices;
    std::unique_ptr<SpeechController> controller;
    Delegate delegate;
    TTSVoicePtr english, german;
    QString sentence;
};

Bench &bench()
{
    static Bench b;
    return b;
}

double g_baseline = 0, g_warm = 0, g_cold = 0;

void Baseline_SynthesizerFirstSamples(benchmark::State &state)
{
    Bench &b = bench();
    auto channel = TTSChannel::create(b.english, &b.synthesizer);
    double total = 0;
    for (auto _ : state) {
        g_firstSamples = {};
        const auto start = Clock::now();
        channel->speakString(b.sentence);
        const double seconds = Bench::waitForFirstSamples(start);
        state.SetIterationTime(seconds);
        total += seconds;
        channel->stopSpeech();
        QCoreApplication::processEvents();
    }
    g_baseline = total / double(state.iterations());
}

void playRuns(benchmark::State &state, bool cold, double *mean)
{
    Bench &b = bench();
    b.controller->play(); // a first run builds the processor
    b.controller->stop();
    double total = 0;
    for (auto _ : state) {
        if (cold)
            b.controller->invalidatePreprocessedTextToSpeak();
        g_firstSamples = {};
        const auto start = Clock::now();
        b.controller->play();
        const double seconds = Bench::waitForFirstSamples(start);
        state.SetIterationTime(seconds);
        total += seconds;
        if (b.controller->state() != SpeechControllerStateStopped)
            b.controller->stop();
        QCoreApplication::processEvents();
    }
    *mean = total / double(state.iterations());
    state.counters["doc_chars"] = double(b.delegate.text.length());
}

void Engine_PlayFirstSamplesWarm(benchmark::State &state) { playRuns(state, false, &g_warm); }
void Engine_PlayFirstSamplesCold(benchmark::State &state) { playRuns(state, true, &g_cold); }

} // namespace

BENCHMARK(Baseline_SynthesizerFirstSamples)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(Engine_PlayFirstSamplesWarm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(Engine_PlayFirstSamplesCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("play to first samples, 1 MB tagged document, caret in the middle: warm %.2f ms, cold %.2f ms; "
                "synthesizer alone, same sentence: %.2f ms\n",
                g_warm * 1000, g_cold * 1000, g_baseline * 1000);
    return 0;
}
