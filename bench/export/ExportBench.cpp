// Exporting a long text to M4A, against the obvious pipeline on the same text in
// the same run: espeak-ng writes a WAV file, then ffmpeg encodes it as AAC at the
// same bit rate. The text is the GPL-3 that Debian ships among its common
// licences (35 kB, about half an hour of speech).
//  - Baseline/EspeakThenFfmpeg: `espeak-ng -w` followed by `ffmpeg -c:a aac`;
//  - Export/GplToM4a: AudioExporter from the tagged text to the M4A file.
// Goals: the export in at most half the pipeline's wall time, with the process's
// peak memory under 200 MB.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

#include "app/SettingsController.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "speech/AudioExporter.h"
#include "speech/VoicesManager.h"
#include "tags/RateTag.h"

using namespace orvane;
using namespace orvane::platform;
using Clock = std::chrono::steady_clock;

namespace {

// Both benchmarks read this file: the pipeline passes its path to espeak-ng, and the export reads
// and skips if it is missing.
const QString TextPath = QStringLiteral("/usr/share/common-licenses/GPL-3");
constexpr double WordsPerMinute = 175; // espeak-ng's own default
// Given to ffmpeg as -b:a and printed in the summary.
constexpr int64_t BitRate = 64000;

// Wall seconds from the monotonic steady_clock, so changes to the system clock do not affect them.
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes; with RUSAGE_SELF it is
// the peak since the process began.
double peakMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

/// Resident memory now.
double currentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is resident pages; times page size gives bytes, e.g. 25,600 pages
    // of 4,096 bytes is 100 MB. Gives 0 if the file cannot be read.
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

/// Processor seconds (user and system) used so far.
double cpuSeconds(int who)
{
    // With RUSAGE_CHILDREN only children that have ended and been waited for count, which
    // runTool's wait ensures.
    rusage usage{};
    getrusage(who, &usage);
    const auto toSeconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

double probeDuration(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"),
                                            QStringLiteral("default=nw=1:nk=1"), path});
    probe.waitForFinished(60000);
    return probe.readAllStandardOutput().trimmed().toDouble();
}

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // The tool's error output goes to this process's, so a failure shows in the run's log.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // No time limit; only a normal exit with code 0 counts as success.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Global figures: the benchmarks fill them and main prints them after all runs; a benchmark that
// did not run leaves zeros.
struct Figures {
    double pipeline = 0, espeak = 0, ffmpeg = 0, pipelineAudio = 0, pipelineCpu = 0;
    double exportTime = 0, speechTime = 0, exportAudio = 0, exportPeak = 0, exportCpu = 0, residentBefore = 0;
} g;

// Receives the exporter's callbacks; the export loop waits on done, and success decides whether
// the iteration is skipped.
struct Window final : QObject, AudioExporterDelegate {
    void audioExporterDidFinishAudioFileCreating(AudioExporter *, bool ok) override
    {
        done = true;
        success = ok;
    }
    void audioExporterDidChangeAudioFileCreationProgress(AudioExporter *, uint64_t progress) override
    {
        // Notes only the first progress report of 60 or more; the zero time_point means not yet
        // set.
        if (progress >= 60 && speechEnded == Clock::time_point{})
            speechEnded = Clock::now();
    }
    bool done = false;
    bool success = false;
    Clock::time_point speechEnded{};
};

void Baseline_EspeakThenFfmpeg(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("speech.wav"));
    const QString m4a = dir.filePath(QStringLiteral("speech.m4a"));
    // Subtracting this excludes children that ended earlier, such as the export benchmark's
    // ffprobe.
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!runTool(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"),
                                                   QString::number(WordsPerMinute), QStringLiteral("-f"), TextPath,
                                                   QStringLiteral("-w"), wav}))
            state.SkipWithError("espeak-ng failed");
        g.espeak = seconds(start);
        const auto encode = Clock::now();
        if (!runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                                                QStringLiteral("-i"), wav, QStringLiteral("-c:a"), QStringLiteral("aac"),
                                                QStringLiteral("-b:a"), QString::number(BitRate), m4a}))
            state.SkipWithError("ffmpeg failed");
        g.ffmpeg = seconds(encode);
        // Measured from the same start as espeak-ng, so it is both tools' times plus the gap
        // between them.
        g.pipeline = seconds(start);
        state.SetIterationTime(g.pipeline);
    }
    g.pipelineCpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    // Probes the last M4A written; 0 when ffmpeg produced none.
    g.pipelineAudio = probeDuration(m4a);
}

void Export_GplToM4a(benchmark::State &state)
{
    QFile file(TextPath);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no GPL-3 text");
        return;
    }
    // A global rate tag at the start gives the export the same 175 words per minute that espeak-ng
    // gets with -s.
    AttributedString text = AttributedString::withAttachment(std::make_shared<RateTag>(WordsPerMinute, ControlTagScopeGlobal));
    text.append(AttributedString(QString::fromUtf8(file.readAll())));

    SpeechSynthesizer synthesizer(std::make_shared<EspeakSynthesizer>());
    NotificationCenter center;
    UserDefaults standard{QString()}, group{QString()};
    SettingsController settings(standard, group, center);
    settings.setActiveLanguageCodes({QStringLiteral("en")});
    // voices owns the manager; services holds only its raw pointer, so it must outlive the
    // exporter.
    const auto voices = VoicesManager::create(&settings, &center, &synthesizer);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("GPL-3.m4a"));
    AudioExporter::Services services;
    services.voicesManager = voices.get();
    services.synthesizer = &synthesizer;
    // Both baselines are taken after setup, so CPU and memory figures cover the export loop alone.
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    g.residentBefore = currentMegabytes();
    for (auto _ : state) {
        Window window;
        const auto start = Clock::now();
        AudioExporter exporter(text, QUrl::fromLocalFile(target), false, false, &window, services);
        // WaitForMoreEvents sleeps until an event arrives rather than spinning; the loop ends only
        // once the finish callback set done.
        while (!window.done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        g.exportTime = seconds(start);
        // Time from start to the first progress report of 60 or more.
        g.speechTime = std::chrono::duration<double>(window.speechEnded - start).count();
        state.SetIterationTime(g.exportTime);
        if (!window.success)
            state.SkipWithError("the export failed");
    }
    // RUSAGE_SELF counts every thread of the process, so work done on other threads is included.
    g.exportCpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    g.exportAudio = probeDuration(target);
    g.exportPeak = peakMegabytes(RUSAGE_SELF);
}

} // namespace

// The export first, so that the process's peak memory is the export's own.
BENCHMARK(Export_GplToM4a)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Baseline_EspeakThenFfmpeg)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double load[3] = {};
    // Fills the 1, 5 and 15 minute averages; only the first is printed, and the zeroed array
    // prints 0 if the call fails.
    getloadavg(load, 3);
    // Ratio example: an export of 300 s against a pipeline of 700 s gives 0.43, within the goal of
    // 0.5; it is 0 when the pipeline did not run.
    std::printf("GPL-3 to M4A (AAC %lld bit/s): export %.2f s (speech and joining %.2f s; %.1f processor-seconds) "
                "for %.1f min of audio, process peak %.0f MB (%.0f MB before the export); espeak-ng -w + ffmpeg: "
                "%.2f s (espeak-ng %.2f s, ffmpeg %.2f s; %.1f processor-seconds) for %.1f min; ratio %.2f "
                "(goal <= 0.5); %u cores, load average %.1f\n",
                static_cast<long long>(BitRate), g.exportTime, g.speechTime, g.exportCpu, g.exportAudio / 60,
                g.exportPeak, g.residentBefore, g.pipeline, g.espeak, g.ffmpeg, g.pipelineCpu, g.pipelineAudio / 60,
                g.pipeline > 0 ? g.exportTime / g.pipeline : 0, std::thread::hardware_concurrency(), load[0]);
    return 0;
}
