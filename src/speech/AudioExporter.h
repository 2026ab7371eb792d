#pragma once
// One export of a document's reading to an M4A file. The text is processed
// when the export starts (a snapshot: later edits change nothing); each segment
// is then spoken with its voice, rate, volume and character mode into a file of
// its own in the export's private temporary folder, on a speech channel driven
// from the main thread; the export thread joins the segment files into one AIFF
// file as they come, converts it to AAC in an M4A file and puts that at the
// target. Progress and the end reach the delegate on the main thread.
//
// Main thread. The delegate is held weakly: a delegate that is gone hears
// nothing, and its going aborts the export (the manager sees to it).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "AudioExportPlan.h"
#include "AudioExportWorker.h"
#include "AudioExporterDelegate.h"
#include "TTSChannel.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Error.h"
#include "platform/media/M4aExportSession.h"

namespace orvane {

namespace platform {
class SpeechSynthesizer;
}

class PronunciationsManager;
class VoicesManager;

class AudioExporter final : public QObject, public TTSChannelDelegate {
    Q_OBJECT
public:
    struct Services {
        VoicesManager *voicesManager = nullptr;
        PronunciationsManager *pronunciationsManager = nullptr;
        bool useLanguageAutoDetection = false;
        /// Null: the program's synthesizer.
        platform::SpeechSynthesizer *synthesizer = nullptr;
        /// Where the export's folder is made; empty: the user's private temporary folder.
        QString temporaryDirectory;
        platform::M4aExportSession::Settings conversion;
    };
    /// Called after the delegate has heard of the end (for the manager).
    using FinishHandler = std::function<void(AudioExporter *exporter, bool success)>;

    /// Name of the export's folder for number n (from 1).
    static QString sessionFolderName(uint64_t number);
    /// Not-found value of the current progress before the first report.
    static constexpr uint64_t NoProgress = 9223372036854775807ULL;

    /// Starts exporting `sourceString` to `audioFileURL` at once. `delegate` is a
    /// QObject that implements AudioExporterDelegate (or null).
    AudioExporter(const platform::AttributedString &sourceString, const QUrl &audioFileURL, bool openIniTunes,
                  bool doInformWheniTunesIsDone, QObject *delegate, Services services, FinishHandler finished = {});
    /// Aborts a running export and waits for its thread to clean up.
    ~AudioExporter() override;

    /// Stops the export (unless its file is already converted): speech stops,
    /// the conversion is cancelled, the folder is removed, the target is left as
    /// it was, and the delegate alone hears false.
    void abortExport();

    AudioExporterDelegate *delegate() const;
    QObject *delegateObject() const { return m_delegate.data(); }
    int64_t delegateWindowNumber() const { return m_delegateWindowNumber; }
    /// The file is converted (and then put at the target).
    bool isFinished() const { return m_finished; }
    bool isAborted() const { return m_aborted; }
    /// The export has ended and told its delegate.
    bool hasEnded() const { return m_ended; }
    const QUrl &audioFileURL() const { return m_audioFileURL; }
    bool openIniTunes() const { return m_openIniTunes; }
    bool doInformWheniTunesIsDone() const { return m_doInformWheniTunesIsDone; }
    /// Why the export failed; null while it runs, after success and after an abort.
    const platform::Error &error() const { return m_error; }
    /// The export's folder (empty when none could be made).
    const QString &temporaryFolder() const { return m_folder; }
    /// The last progress reported (NoProgress before the first).
    uint64_t currentProgress() const { return m_currentProgress; }
    /// Frames of the joined audio at 22500 Hz, once the export has ended.
    int64_t aggregateFrames() const { return m_aggregateFrames; }
    const AudioExportPlan &plan() const { return m_plan; }

    void speechDidFinishForChannel(TTSChannel *channel) override;
    void TTSChannelWillSpeakWordAtRange(TTSChannel *channel, platform::Range range) override;

private:
    /// Makes the first free numbered folder in `base` (under a lock shared by all exports).
    static std::optional<QString> makeSessionFolder(const QString &base);
    void startSegment();
    void endSpeech(const platform::Error &error = {});
    void reportProgress(uint64_t progress);
    void finish(const AudioExportWorker::Result &result);

    QUrl m_audioFileURL;
    QPointer<QObject> m_delegate;
    int64_t m_delegateWindowNumber = 0;
    bool m_openIniTunes;
    bool m_doInformWheniTunesIsDone;
    Services m_services;
    FinishHandler m_finishHandler;

    AudioExportPlan m_plan;
    QString m_folder;
    std::unique_ptr<AudioExportWorker> m_worker;
    std::unique_ptr<TTSChannel> m_channel;
    size_t m_segmentIndex = 0;
    bool m_speechEnded = false;
    uint64_t m_currentProgress = NoProgress;
    bool m_aborted = false;
    bool m_finished = false;
    bool m_ended = false;
    int64_t m_aggregateFrames = 0;
    platform::Error m_error;
};

} // namespace orvane
