#pragma once
// The export thread of one audio export. It appends each spoken segment's file
// to the aggregate AIFF file (read in the intermediate format, resampled where
// the synthesizer speaks at another rate) and deletes it, converts the aggregate
// to M4A once the last segment is in, puts the result in the target's place
// without ever deleting the old target first, and removes its temporary folder.
//
// The main thread hands it spoken segments and the end of speech; abort() may
// come from any thread. Its reports (progress, the end) are made on the export
// thread through the callbacks, which must hand them on to the main thread.
#include <QString>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/foundation/Error.h"
#include "platform/media/M4aExportSession.h"

namespace orvane {

namespace platform {
class AudioFile;
}

class AudioExportWorker {
public:
    struct Result {
        /// The M4A file is at the target.
        bool success = false;
        bool aborted = false;
        /// Why it failed (null when it succeeded or was aborted).
        platform::Error error;
        /// Frames of the aggregate file (at its 22500 Hz).
        int64_t aggregateFrames = 0;
    };
    struct Callbacks {
        /// Conversion progress, 60 to 100, reported when it changes.
        std::function<void(uint64_t progress)> progress;
        /// Called once, last.
        std::function<void(const Result &result)> finished;
    };

    /// Names of the files in the export's folder.
    static inline const QString AggregateFileName = QStringLiteral("aggregatedSegments.aiff");
    static inline const QString ConvertedFileName = QStringLiteral("tempExport.m4a");
    /// The file of segment `number` (from 1), no extension.
    static QString segmentFileName(uint64_t number);

    AudioExportWorker(QString folder, QUrl target, platform::M4aExportSession::Settings conversion, Callbacks callbacks);
    /// Aborts and waits for the thread.
    ~AudioExportWorker();
    AudioExportWorker(const AudioExportWorker &) = delete;
    AudioExportWorker &operator=(const AudioExportWorker &) = delete;

    void start();
    /// Segment `number` has been spoken into its file.
    void segmentSpoken(uint64_t number);
    /// Every segment has been handed over; `error` non-null when speech failed.
    void speechEnded(const platform::Error &error = {});
    /// Stops the export unless its conversion has completed already; false when
    /// it had (the file then still goes to its place).
    bool abort();
    bool isAborted() const { return m_aborted.load(); }
    /// Waits for the thread (after its last report).
    void join();

private:
    struct Job {
        enum Kind { Segment, End } kind;
        uint64_t number = 0;
        platform::Error error;
    };
    void run();
    /// Appends one segment file; false (with `m_error` set) on failure.
    bool appendSegment(uint64_t number);
    void convertAndMove();
    void fail(const platform::Error &error);

    QString m_folder;
    QUrl m_target;
    platform::M4aExportSession::Settings m_conversion;
    Callbacks m_callbacks;
    std::atomic<bool> m_aborted{false};
    /// The conversion completed: an abort no longer stops the export.
    bool m_finished = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    /// The running conversion, so that abort() can cancel it.
    std::shared_ptr<platform::M4aExportSession> m_session;
    std::unique_ptr<platform::AudioFile> m_aggregate;
    Result m_result;
    std::thread m_thread;
};

} // namespace orvane
