#pragma once
// A bench for audio exports over the real engine (espeak-ng): voices and
// settings in memory, a folder for the exports' temporary folders and one for
// their files, a window double that records what it hears, and measurements of
// the exported audio.
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "VoicesTestSupport.h"
#include "platform/foundation/Error.h"
#include "speech/AudioExportManager.h"
#include "speech/AudioExporter.h"
#include "support/AudioAnalysis.h"
#include "tags/OVVoiceIdentifier.h"

namespace orvane::test {

/// A document window as an export sees it.
class RecordingWindow final : public QObject, public AudioExporterDelegate {
public:
    explicit RecordingWindow(int64_t number = 7) : m_number(number) {}
    void audioExporterDidFinishAudioFileCreating(AudioExporter *exporter, bool success) override
    {
        finished.push_back(success);
        error = exporter->error();
        aborted = exporter->isAborted();
    }
    void audioExporterDidChangeAudioFileCreationProgress(AudioExporter *, uint64_t value) override
    {
        progress.push_back(value);
        if (onProgress)
            onProgress(value);
    }
    int64_t audioExporterWindowNumber() const override { return m_number; }
    void audioExporterShowWindow() override { ++shown; }

    std::vector<bool> finished;
    std::vector<uint64_t> progress;
    platform::Error error;
    bool aborted = false;
    int shown = 0;
    std::function<void(uint64_t)> onProgress;

private:
    int64_t m_number;
};

struct ExportHarness {
    /// Encoders per export: enough to join chunks, few enough to leave cores to
    /// the tests that run beside these.
    static constexpr int TestEncoderThreads = 2;

    ExportHarness();
    ~ExportHarness();

    AudioExporter::Services exporterServices() const;
    AudioExportManager::Services managerServices() const;
    OVVoiceIdentifierPtr voice(const QString &identifier) const;
    /// A path for an exported file.
    QString target(const QString &name) const { return output.filePath(name); }
    /// What is left in the folder where exports make their temporary folders.
    QStringList leftovers() const;

    std::unique_ptr<platform::SpeechSynthesizer> synthesizer;
    std::unique_ptr<MemorySettings> settings;
    std::unique_ptr<VoicesManager> voices;
    QTemporaryDir temporary;
    QTemporaryDir output;
};

/// Runs the event loop until `window` has heard the end of its export.
bool waitForEnd(const RecordingWindow &window, int timeoutMs = 120000);

/// The median fundamental frequency of the voiced parts, in Hz (0 when none).
double medianPitch(const audio::Decoded &audio);

/// The stretches of sound between pauses of at least `pauseMs`.
std::vector<audio::Decoded> splitAtPauses(const audio::Decoded &audio, double pauseMs);

} // namespace orvane::test
