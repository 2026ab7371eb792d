#pragma once
// What the window that asked for an audio export hears of it, on the main thread.
#include <cstdint>

namespace orvane {

class AudioExporter;

class AudioExporterDelegate {
public:
    virtual ~AudioExporterDelegate() = default;
    /// The export ended. `success`: the audio file is in place at the target.
    /// Otherwise the export was cancelled (`exporter->isAborted()`) or failed,
    /// and `exporter->error()` says why in words for the user.
    virtual void audioExporterDidFinishAudioFileCreating(AudioExporter *exporter, bool success) = 0;
    /// Progress from 0 to 100: speech up to 60, conversion from 60 on.
    virtual void audioExporterDidChangeAudioFileCreationProgress(AudioExporter *exporter, uint64_t progress) {}
    /// A number that names the delegate's window (0: none); kept with the
    /// notification of a finished export.
    virtual int64_t audioExporterWindowNumber() const { return 0; }
    /// The notification of a finished export was clicked: bring the window to
    /// the front and make it the key window.
    virtual void audioExporterShowWindow() {}
};

} // namespace orvane
