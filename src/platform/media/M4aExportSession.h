#pragma once
// Converts an audio file to AAC in an M4A file, in the manner of the platform's
// asset export sessions: started asynchronously, polled for its status and
// progress, cancellable from any thread, with a completion call at the end.
//
// The encoder is the slow part of an export (speech synthesis runs about a
// thousand times faster than real time), so the audio is cut into chunks at
// quiet frame boundaries and the chunks are encoded in parallel, one encoder per
// core. Each chunk's encoder starts a few frames early and its extra packets are
// dropped, so the packets of neighbouring chunks join as one encoder would have
// made them. The input is read, resampled and cut on one thread; only a bounded
// number of chunks is held at a time, so memory does not grow with the length.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orvane::platform {

class M4aExportSession {
public:
    /// The order matters: every status below Completed is still running.
    enum class Status { Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5 };

    struct Settings {
        /// Samples per second of the AAC stream (a rate AAC allows).
        int sampleRate = 44100;
        /// Bits per second of the AAC stream: plenty for one voice.
        int64_t bitRate = 64000;
        /// Encoder threads; 0: one per core.
        int encoderThreads = 0;
        /// Audio per chunk before its boundary is moved to a quiet place.
        double chunkSeconds = 20;
    };

    M4aExportSession(const QString &inputPath, const QString &outputPath);
    M4aExportSession(const QString &inputPath, const QString &outputPath, Settings settings);
    /// Cancels a running export and waits for its threads.
    ~M4aExportSession();
    M4aExportSession(const M4aExportSession &) = delete;
    M4aExportSession &operator=(const M4aExportSession &) = delete;

    /// Starts the export on a thread of its own; `completion` is called on that
    /// thread once the status is final. Only the first call starts anything.
    void exportAsynchronously(std::function<void()> completion = {});
    /// Waits until the status is final and the completion has run, or `timeoutMs`
    /// has passed; true when it ended.
    bool waitUntilDone(int timeoutMs);
    /// Stops the export as soon as possible; the output file is removed. Thread-safe.
    void cancelExport();

    Status status() const { return m_status.load(); }
    /// 0 to 1: the share of the audio written to the output so far.
    float progress() const { return m_progress.load(); }
    /// What went wrong, for a Failed export.
    QString errorText() const;
    /// Most bytes of audio samples held at one time (for tests of memory bounds).
    size_t peakSampleBytes() const { return m_peakSampleBytes.load(); }

    struct Pipeline;

private:
    void run();
    void fail(const QString &error);
    void end(Status status);

    QString m_inputPath;
    QString m_outputPath;
    Settings m_settings;
    std::atomic<Status> m_status{Status::Unknown};
    std::atomic<float> m_progress{0};
    std::atomic<bool> m_cancelled{false};
    std::atomic<size_t> m_peakSampleBytes{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    QString m_error;
    bool m_ended = false;
    std::function<void()> m_completion;
    std::thread m_thread;
};

} // namespace orvane::platform
