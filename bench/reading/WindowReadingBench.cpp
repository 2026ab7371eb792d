// Reading a document window aloud, offscreen, over espeak-ng, with the 1 MB
// benchmark document (10,000 tags) in the window, 200 custom pronunciations, and
// a sink paced by the steady clock in place of the sound device. Each figure
// beside a baseline measured in the same run:
//  - PlayToFirstSamples: the play command, right after an edit of the text (so the
//    processor makes a new pass first), to the first samples taken by the sink;
//    baseline: the synthesizer alone speaking the sentence at the caret.
//  - HighlightLag: over a paragraph, from the audio position of each word at the
//    sink (its sample lies between two pumps of the sink; the earlier one is
//    taken, so the figure is an upper bound) to the paint of its highlight;
//    baseline: from setting the selection of a bare text view to its paint.
//  - LongestStall: the longest gap between the ticks of a 1 ms timer on the main
//    thread during three seconds of reading; baseline: the same window, idle.
#include "BenchmarkDocument.h"

#include "app/controller/AppController.h"
#include "document/DocumentController.h"
#include "platform/documents/DocumentControllerBase.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/speech/AudioSink.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/PlaybackQueue.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "speech/Pronunciation.h"
#include "speech/PronunciationsManager.h"
#include "speech/SpeechController.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orvane;
using platform::Range;
using Clock = std::chrono::steady_clock;

namespace {

// Converts a steady-clock duration to fractional milliseconds; every lag, stall and command figure
// below goes through it.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// Plays at the pace of the steady clock (22050 samples a second), and notes the
/// first samples and the time of every pump.
class PacedSink final : public platform::AudioSink {
public:
    // Shared with the benchmarks: each measurement resets it to the default time point, which
    // stands for "no samples yet", and the first pump that takes samples stamps it.
    static inline Clock::time_point firstSamples{};
    // The time of every pump, including pumps that take nothing; only the highlight benchmark
    // clears it, once per iteration.
    static inline std::vector<Clock::time_point> pumps;

    // Pacing counts from this moment, so the clock origin and the played count both restart with
    // each new playback.
    bool start(platform::PlaybackQueue *queue) override
    {
        m_queue = queue;
        m_start = Clock::now();
        m_played = 0;
        return true;
    }
    // While suspended, pump returns at once and takes nothing from the queue.
    void suspend() override { m_running = false; }
    void resume() override { m_running = true; }
    void stop() override { m_queue = nullptr; }
    uint64_t playedSamples() const override { return m_played; }
    // Works out how many samples 22050 per second allows since m_start and takes only the
    // shortfall. For example, 0.5 s after start, due is 11025; with 10000 played, wanted is 1025.
    void pump() override
    {
        if (!m_queue || !m_running)
            return;
        const auto now = Clock::now();
        const uint64_t due = uint64_t(std::chrono::duration<double>(now - m_start).count() * 22050.0);
        if (due > m_played) {
            const uint64_t wanted = due - m_played;
            const uint64_t taken = m_queue->skip(wanted);
            // Only the first pump that actually takes samples sets the time, so an empty queue
            // does not count as first samples.
            if (taken > 0 && firstSamples == Clock::time_point{})
                firstSamples = now;
            m_played += taken;
            // Nothing is banked over an underrun: the clock restarts at what was played.
            if (taken < wanted)
                m_start = now - std::chrono::microseconds(int64_t(double(m_played) / 22050.0 * 1e6));
        }
        // Recorded even when nothing was due, so consecutive entries bracket the moment any sample
        // was taken.
        pumps.push_back(now);
    }

private:
    platform::PlaybackQueue *m_queue = nullptr;
    Clock::time_point m_start;
    uint64_t m_played = 0;
    bool m_running = true;
};

/// Notes when a widget is painted.
class PaintClock : public QObject {
public:
    // Installs itself as an event filter on the widget, so lastPaint holds the time of the latest
    // paint event of that widget.
    explicit PaintClock(QWidget *widget) { widget->installEventFilter(this); }
    Clock::time_point lastPaint{};

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            lastPaint = Clock::now();
        // Returning false lets the paint event reach the widget, so the filter only observes.
        return false;
    }
};

// Runs a nested event loop for the given time, so timers, audio pumps and paints keep being
// delivered meanwhile.
void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Processes events in waits of at most 5 ms until the condition holds; returns false once
// timeoutMs (20 s by default) has passed.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// One instance, built on first use by bench(), holds the app, the open window and the caret that
// every benchmark reads from.
struct Bench {
    QTemporaryDir folder;
    std::unique_ptr<platform::SpeechSynthesizer> synthesizer;
    std::unique_ptr<AppController> app;
    std::shared_ptr<Document> document;
    MainWindowController *window = nullptr;
    Range caret;
    QString sentence;

    Bench()
    {
        // Points the XDG configuration, data and state folders into the temporary folder, so the
        // settings and files the app writes land there.
        qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_STATE_HOME", folder.filePath(QStringLiteral("state")).toUtf8());
        platform::UserDefaults::standard().setBool(QStringLiteral("OVIsFirstLaunchKey"), false);
        // Each audio sink the synthesizer makes is a PacedSink, so both the window's reading and
        // the bare synthesizer feed the same static timestamps.
        synthesizer = std::make_unique<platform::SpeechSynthesizer>(
            std::make_shared<platform::EspeakSynthesizer>(), [] { return std::make_unique<PacedSink>(); });
        AppControllerServices services;
        services.synthesizer = synthesizer.get();
        app = std::make_unique<AppController>(services);
        MainWindowController::install();
        app->applicationWillFinishLaunching();

        const QString package = folder.filePath(QStringLiteral("large.orvane"));
        // The document is written to a package and opened through the document controller; opening
        // completes through the callback, so the next wait spins the event loop until it has run.
        makeBenchmarkDocument()->writeToUrl(QUrl::fromLocalFile(package), platform::DocumentTypeIds::Native, nullptr);
        app->documentController()->openDocument(
            QUrl::fromLocalFile(package), true,
            [this](const platform::DocumentControllerBase::DocumentPtr &opened, bool, const platform::Error &) {
                document = std::dynamic_pointer_cast<Document>(opened);
            });
        waitUntil([this] { return document != nullptr; });
        window = qobject_cast<MainWindowController *>(document->mainWindowController());
        window->showWindow();

        PronunciationList entries;
        for (int i = 0; i < 200; ++i)
            entries << Pronunciation::create(QStringLiteral("word%1").arg(i), QStringLiteral("sound %1").arg(i), nullptr);
        app->pronunciationsManager()->setPronunciations(entries, QStringLiteral("en"));

        // The caret at the start of a paragraph in the middle of the text.
        const QString &text = document->textStorage().realStorage().string();
        // Caret just after the first newline at or past the text's midpoint: with 1,000,000
        // characters and that newline at 500,123, the caret is 500,124.
        const qsizetype paragraph = text.indexOf(QLatin1Char('\n'), text.size() / 2) + 1;
        caret = Range{uint64_t(paragraph), 0};
        // From the caret up to and including the first full stop after it; the synthesizer-alone
        // baseline speaks this sentence.
        sentence = text.mid(paragraph, text.indexOf(QLatin1Char('.'), paragraph) - paragraph + 1);
        window->textView()->setSelectedRange(caret);
    }

    SpeechController *engine() { return app->speechController(); }
    // Toggles reading off only if it is on, waits until it has stopped, then puts the caret back,
    // since the selection moves while reading.
    void stop()
    {
        if (window->isPlaying())
            window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
        waitUntil([this] { return !window->isPlaying(); });
        window->textView()->setSelectedRange(caret);
    }
    /// An edit at the caret and its undoing: the text is stale for the engine.
    void touchText()
    {
        DocumentEditingTextView *view = window->textView();
        view->replaceCharacters(Range{caret.location, 0}, platform::AttributedString(QStringLiteral(" ")));
        view->replaceCharacters(Range{caret.location, 1}, platform::AttributedString());
        view->setSelectedRange(caret);
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

// Means and maxima in milliseconds, filled in by the benchmarks and printed by main.
double g_play = 0, g_playBaseline = 0, g_lag = 0, g_lagMax = 0, g_lagBaseline = 0, g_stall = 0, g_stallBaseline = 0;

void Window_PlayToFirstSamples(benchmark::State &state)
{
    Bench &b = bench();
    double total = 0, commandTotal = 0;
    for (auto _ : state) {
        b.touchText();
        PacedSink::firstSamples = {};
        const auto start = Clock::now();
        b.window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
        // Only the synchronous part of the command call, kept apart from the wait for audio.
        commandTotal += ms(Clock::now() - start);
        waitUntil([] { return PacedSink::firstSamples != Clock::time_point{}; });
        // The iteration time runs from just before the command to the first samples taken by the
        // sink.
        const double seconds = std::chrono::duration<double>(PacedSink::firstSamples - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        b.stop();
    }
    // The share of the command itself (the engine's preparation, reading mode).
    state.counters["command_ms"] = commandTotal / double(state.iterations());
    g_play = total / double(state.iterations()) * 1000;
}

void Baseline_SynthesizerFirstSamples(benchmark::State &state)
{
    Bench &b = bench();
    // A raw channel on the synthesizer, with no engine, window or pronunciations in the path.
    platform::SpeechChannel channel = 0;
    b.synthesizer->speechChannelNew(nullptr, &channel);
    double total = 0;
    for (auto _ : state) {
        PacedSink::firstSamples = {};
        const auto start = Clock::now();
        b.synthesizer->speakString(channel, b.sentence);
        waitUntil([] { return PacedSink::firstSamples != Clock::time_point{}; });
        const double seconds = std::chrono::duration<double>(PacedSink::firstSamples - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        b.synthesizer->stopSpeech(channel);
        // Lets the stop take effect before the next iteration starts speaking.
        QCoreApplication::processEvents();
    }
    b.synthesizer->speechChannelDispose(channel);
    g_playBaseline = total / double(state.iterations()) * 1000;
}

void Window_HighlightLag(benchmark::State &state)
{
    Bench &b = bench();
    QWidget *viewport = b.window->textView()->viewport();
    PaintClock paints(viewport);
    std::vector<double> lags;
    for (auto _ : state) {
        PacedSink::pumps.clear();
        Clock::time_point reported{};
        Clock::time_point audio{};
        std::vector<std::pair<Clock::time_point, Clock::time_point>> pending; // audio bound, report time
        // Each selection change of the text view counts as one word highlight. The word's samples
        // were taken by the latest pump, so they lie between the last two pumps; the earlier of
        // the two is kept as the audio time.
        auto connection = QObject::connect(b.window->textView(), &QTextEdit::selectionChanged, [&] {
            if (PacedSink::pumps.size() < 2)
                return;
            audio = PacedSink::pumps[PacedSink::pumps.size() - 2];
            reported = Clock::now();
            pending.emplace_back(audio, reported);
        });
        b.window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
        // About one paragraph.
        QElapsedTimer timer;
        timer.start();
        Clock::time_point seenPaint = paints.lastPaint;
        // For four seconds, each new paint settles every report made at or before it, with the lag
        // measured from that report's audio time to the paint.
        while (timer.elapsed() < 4000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (paints.lastPaint != seenPaint) {
                seenPaint = paints.lastPaint;
                for (const auto &[bound, at] : pending) {
                    if (at <= seenPaint)
                        lags.push_back(ms(seenPaint - bound));
                }
                // Drops the reports just settled, so each one yields exactly one lag.
                pending.erase(std::remove_if(pending.begin(), pending.end(),
                                             [&](const auto &p) { return p.second <= seenPaint; }),
                              pending.end());
            }
        }
        QObject::disconnect(connection);
        b.stop();
    }
    // No painted highlight leaves nothing to average, so the run is marked as failed instead.
    if (lags.empty()) {
        state.SkipWithError("no highlight painted");
        return;
    }
    double sum = 0;
    for (double lag : lags)
        sum += lag;
    g_lag = sum / double(lags.size());
    g_lagMax = *std::max_element(lags.begin(), lags.end());
    state.counters["words"] = double(lags.size());
    state.counters["lag_mean_ms"] = g_lag;
    state.counters["lag_max_ms"] = g_lagMax;
}

void Baseline_BareSelectionPaint(benchmark::State &state)
{
    QTextEdit edit;
    edit.setReadOnly(true);
    // Forty copies of the caret sentence in a plain read-only editor, shown and left to paint for
    // 200 ms before the paint clock is installed.
    edit.setPlainText(bench().sentence.repeated(40));
    edit.resize(760, 480);
    edit.show();
    runFor(200);
    PaintClock paints(edit.viewport());
    double total = 0;
    int count = 0;
    for (auto _ : state) {
        for (int word = 0; word < 30; ++word) {
            QTextCursor cursor(edit.document());
            // Four-character selections stepping by six: for word 3 that is positions 18 to 22.
            cursor.setPosition(word * 6);
            cursor.setPosition(word * 6 + 4, QTextCursor::KeepAnchor);
            const Clock::time_point before = paints.lastPaint;
            const auto start = Clock::now();
            edit.setTextCursor(cursor);
            // Waits up to one second for the paint that follows the new cursor.
            waitUntil([&] { return paints.lastPaint != before; }, 1000);
            total += ms(paints.lastPaint - start);
            ++count;
        }
    }
    // Thirty selections per iteration, averaged over all of them.
    g_lagBaseline = total / count;
    state.counters["lag_mean_ms"] = g_lagBaseline;
}

// Ticks a precise 1 ms timer while the event loop runs; the longest interval between ticks,
// starting from the timer's start, is how long the main thread was blocked at most.
double longestGap(int milliseconds)
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    Clock::time_point last = Clock::now();
    double longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, ms(now - last));
        last = now;
    });
    ticker.start();
    runFor(milliseconds);
    return longest;
}

void Window_LongestStallWhileReading(benchmark::State &state)
{
    Bench &b = bench();
    double worst = 0;
    for (auto _ : state) {
        // Making the text stale first means each reading begins with a full processing pass, which
        // falls inside the measured three seconds.
        b.touchText();
        b.window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
        worst = std::max(worst, longestGap(3000));
        b.stop();
    }
    g_stall = worst;
    state.counters["longest_stall_ms"] = worst;
}

void Baseline_LongestStallIdle(benchmark::State &state)
{
    // Builds the shared window, if not yet built, so the idle figure is taken with the same window
    // open.
    bench();
    double worst = 0;
    for (auto _ : state)
        worst = std::max(worst, longestGap(3000));
    g_stallBaseline = worst;
    state.counters["longest_stall_ms"] = worst;
}

} // namespace

// With UseManualTime, the reported time is what SetIterationTime gives, that is, the waits up to
// first samples only.
BENCHMARK(Baseline_SynthesizerFirstSamples)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(Window_PlayToFirstSamples)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(Baseline_BareSelectionPaint)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Window_HighlightLag)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Baseline_LongestStallIdle)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Window_LongestStallWhileReading)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the environment already chooses one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("play to first samples (edited 1 MB document, 200 pronunciations): %.1f ms; synthesizer alone: %.1f ms\n"
                "highlight after the word's audio: mean %.1f ms, max %.1f ms (upper bounds); bare view paint: %.1f ms\n"
                "longest main-thread stall while reading: %.1f ms; idle window: %.1f ms\n",
                g_play, g_playBaseline, g_lag, g_lagMax, g_lagBaseline, g_stall, g_stallBaseline);
    // The window and the engine go with the process.
    std::fflush(stdout);
    // _Exit runs no static destructors and flushes no stdio buffers, hence the explicit flush of
    // the printed summary before it.
    std::_Exit(0);
}
