/*
 * Builds the export bench over the espeak-ng engine and measures exported audio. The harness owns
 * a synthesizer, in-memory settings with English and German active, and a voices manager made from
 * them, and copies their raw pointers and its temporary folder path into exporter and manager
 * service structs. Those structs only borrow what the harness owns, so the harness must outlive
 * any export that uses them. medianPitch estimates the fundamental frequency of 16-bit samples by
 * normalized autocorrelation over 40 ms frames. splitAtPauses cuts the sounding stretch of a
 * recording at each gap of at least the given length.
 */
#include "AudioExportTestSupport.h"

#include <QDir>

#include <algorithm>
#include <cmath>

#include "app/SettingsController.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "speech/VoicesManager.h"
#include "SpeechControllerTestSupport.h"

namespace orvane::test {

ExportHarness::ExportHarness()
    : synthesizer(makeSynthesizer(std::make_shared<platform::EspeakSynthesizer>())),
      settings(std::make_unique<MemorySettings>())
{
    // The active languages are written into the settings before the voices manager is created from
    // those settings.
    settings->settings->setActiveLanguageCodes({QStringLiteral("en"), QStringLiteral("de")});
    voices = VoicesManager::create(settings->settings.get(), settings->center.get(), synthesizer.get());
}

// Members are destroyed in reverse declaration order, so the voices manager goes before the
// settings and synthesizer it was given pointers to.
ExportHarness::~ExportHarness() = default;

AudioExporter::Services ExportHarness::exporterServices() const
{
    AudioExporter::Services services;
    services.voicesManager = voices.get();
    services.synthesizer = synthesizer.get();
    // Exports make their temporary folders inside this folder, and leftovers() lists what remains
    // in it.
    services.temporaryDirectory = temporary.path();
    services.conversion.encoderThreads = TestEncoderThreads;
    return services;
}

AudioExportManager::Services ExportHarness::managerServices() const
{
    AudioExportManager::Services services;
    services.voicesManager = voices.get();
    services.settingsController = settings->settings.get();
    services.synthesizer = synthesizer.get();
    services.temporaryDirectory = temporary.path();
    services.conversion.encoderThreads = TestEncoderThreads;
    return services;
}

OVVoiceIdentifierPtr ExportHarness::voice(const QString &identifier) const { return espeakVoice(*voices, identifier); }

QStringList ExportHarness::leftovers() const
{
    // Hidden entries are included and . and .. are excluded, so a folder that every export cleaned
    // up gives an empty list.
    return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

bool waitForEnd(const RecordingWindow &window, int timeoutMs)
{
    // Returns true once the window has recorded at least one finish, and false if the timeout
    // passes first.
    return waitFor([&] { return !window.finished.empty(); }, timeoutMs);
}

double medianPitch(const audio::Decoded &audio)
{
    // At 22050 Hz a frame is 882 samples, minLag is 55 (about 400 Hz) and maxLag is 367 (about 60
    // Hz).
    const size_t frame = size_t(audio.rate * 0.04);
    const size_t minLag = size_t(audio.rate / 400);
    const size_t maxLag = size_t(audio.rate / 60);
    std::vector<double> pitches;
    // Frames do not overlap. The loop stops while frame + maxLag samples still remain, so x[i +
    // lag] never reads past the end.
    for (size_t at = 0; at + frame + maxLag < audio.samples.size(); at += frame) {
        const int16_t *x = audio.samples.data() + at;
        double energy = 0;
        for (size_t i = 0; i < frame; ++i)
            energy += double(x[i]) * x[i];
        // An RMS below 1000 on the 16-bit scale counts as silence.
        if (std::sqrt(energy / double(frame)) < 1000)
            continue; // quiet: no reliable pitch
        double best = 0;
        size_t bestLag = 0;
        for (size_t lag = minLag; lag <= maxLag; ++lag) {
            double sum = 0;
            double lagged = 0;
            for (size_t i = 0; i < frame; ++i) {
                sum += double(x[i]) * x[i + lag];
                lagged += double(x[i + lag]) * x[i + lag];
            }
            // The correlation is normalized to lie between -1 and 1. The + 1 keeps the division
            // finite when both windows are silent.
            const double r = sum / std::sqrt(energy * lagged + 1);
            if (r > best) {
                best = r;
                bestLag = lag;
            }
        }
        // Only clear peaks count. For example, a best lag of 147 at 22050 Hz gives 150 Hz.
        if (best > 0.6 && bestLag > 0)
            pitches.push_back(double(audio.rate) / double(bestLag));
    }
    if (pitches.empty())
        return 0;
    // For an even count this takes the upper of the two middle values, so the result is not
    // averaged.
    std::nth_element(pitches.begin(), pitches.begin() + qsizetype(pitches.size() / 2), pitches.end());
    return pitches[pitches.size() / 2];
}

std::vector<audio::Decoded> splitAtPauses(const audio::Decoded &audio, double pauseMs)
{
    std::vector<audio::Decoded> parts;
    // Silence before the first sound and after the last is left out of every part.
    const auto [first, end] = audio::soundBounds(audio.samples);
    size_t start = first;
    for (const audio::Gap &gap : audio::gaps(audio, pauseMs)) {
        const auto gapStart = size_t(gap.startSeconds * audio.rate);
        audio::Decoded part;
        part.rate = audio.rate;
        part.samples.assign(audio.samples.begin() + qsizetype(start), audio.samples.begin() + qsizetype(gapStart));
        parts.push_back(std::move(part));
        // The next part starts after the gap. For example, a 250 ms gap at 22050 Hz skips 5512
        // samples.
        start = gapStart + size_t(gap.milliseconds * audio.rate / 1000);
    }
    audio::Decoded last;
    last.rate = audio.rate;
    // With no gaps, the single part is the whole sounding stretch.
    last.samples.assign(audio.samples.begin() + qsizetype(start), audio.samples.begin() + qsizetype(end));
    parts.push_back(std::move(last));
    return parts;
}

} // namespace orvane::test
