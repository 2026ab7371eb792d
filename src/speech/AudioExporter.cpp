/*
 * Drives one export from the main thread. The constructor fixes the plan, makes the private
 * session folder and starts the worker. It then speaks the plan's segments one at a time on a
 * single reused channel, each into its own numbered file. Each finished segment is handed to the
 * worker, and the end of speech follows the last one. The worker's reports arrive through queued
 * calls, and finish() tells the delegate and then the finish handler, once.
 */
#include "AudioExporter.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <mutex>

#include "AudioExportError.h"
#include "platform/foundation/Log.h"
#include "platform/media/PrivateTemporaryFolder.h"

namespace orvane {

using platform::PrivateTemporaryFolder;

QString AudioExporter::sessionFolderName(uint64_t number)
{
    return QStringLiteral("ov2_audioExportSession_%1").arg(number);
}

std::optional<QString> AudioExporter::makeSessionFolder(const QString &base)
{
    // Two exports started at the same moment never share a folder.
    static std::mutex lock;
    std::lock_guard guard(lock);
    const QStringList existing = QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    // Numbers run from 1 to 99999; with folders _1 and _2 present, _3 is made. A failed make moves
    // on to the next number only when the name has appeared meanwhile; any other failure stops the
    // search.
    for (uint64_t number = 1; number < 100000; ++number) {
        const QString name = sessionFolderName(number);
        if (existing.contains(name))
            continue;
        // Another process may take the name between the listing and here.
        if (PrivateTemporaryFolder::makePrivateFolder(base, name))
            return base + QLatin1Char('/') + name;
        if (!QFileInfo::exists(base + QLatin1Char('/') + name))
            break;
    }
    return std::nullopt;
}

AudioExporter::AudioExporter(const platform::AttributedString &sourceString, const QUrl &audioFileURL,
                             bool openIniTunes, bool doInformWheniTunesIsDone, QObject *delegate, Services services,
                             FinishHandler finished)
    : m_audioFileURL(audioFileURL), m_delegate(delegate), m_openIniTunes(openIniTunes),
      m_doInformWheniTunesIsDone(doInformWheniTunesIsDone), m_services(std::move(services)),
      m_finishHandler(std::move(finished))
{
    // The window number is read once now, so it stays known after the delegate is gone.
    if (const AudioExporterDelegate *d = this->delegate())
        m_delegateWindowNumber = d->audioExporterWindowNumber();
    const QString target = audioFileURL.toLocalFile();

    // Everything the export speaks is decided now, on the main thread.
    m_plan = AudioExportPlan::make(sourceString, m_services.voicesManager, m_services.pronunciationsManager,
                                   m_services.useLanguageAutoDetection);

    // Failures found now are reported as the end of the export, from the event loop.
    const auto failNow = [this](const platform::Error &error) {
        AudioExportWorker::Result result;
        result.error = error;
        // Because the call is queued, the end is reported only after the constructor has returned,
        // so the caller holds the exporter before its delegate and handler hear of it.
        QMetaObject::invokeMethod(this, [this, result] { finish(result); }, Qt::QueuedConnection);
    };
    // Only local files can be targets; in that case no folder or worker is made, and the failure
    // comes from the queued finish.
    if (!audioFileURL.isLocalFile() || target.isEmpty()) {
        failNow(AudioExportError::make(AudioExportErrorCode::CouldNotWrite, audioFileURL.toString()));
        return;
    }
    std::optional<QString> base = m_services.temporaryDirectory.isEmpty() ? PrivateTemporaryFolder::path()
                                                                          : std::optional(m_services.temporaryDirectory);
    std::optional<QString> folder = base ? makeSessionFolder(*base) : std::nullopt;
    if (!folder) {
        OV_LOG(QStringLiteral("Audio export: no private temporary folder could be made."));
        failNow(AudioExportError::make(AudioExportErrorCode::NoTemporaryFolder, target));
        return;
    }
    m_folder = *folder;

    AudioExportWorker::Callbacks callbacks;
    // The worker reports on its own thread; the reports are carried to the main
    // thread, and dropped there when this exporter is gone by then.
    callbacks.progress = [this](uint64_t progress) {
        QMetaObject::invokeMethod(this, [this, progress] {
            if (!m_aborted && !m_ended && progress != m_currentProgress)
                reportProgress(progress);
        }, Qt::QueuedConnection);
    };
    callbacks.finished = [this](const AudioExportWorker::Result &result) {
        QMetaObject::invokeMethod(this, [this, result] { finish(result); }, Qt::QueuedConnection);
    };
    m_worker = std::make_unique<AudioExportWorker>(m_folder, audioFileURL, m_services.conversion, std::move(callbacks));
    m_worker->start();
    // The worker is already running before the first segment is spoken. An empty plan ends speech
    // at once, and the worker, having joined no frames, reports NothingToSpeak unless its
    // aggregate could not be made.
    if (m_plan.segments.empty())
        endSpeech();
    else
        startSegment();
}

AudioExporter::~AudioExporter()
{
    if (m_channel) {
        // The channel's delegate is cleared first so that stopping it does not report back into
        // this object; resetting the worker then aborts and joins its thread.
        m_channel->setDelegate(nullptr);
        m_channel->stopSpeech();
    }
    // The worker's last reports are posted before its thread ends; they die with this object.
    m_worker.reset();
}

AudioExporterDelegate *AudioExporter::delegate() const
{
    // Null when the delegate has been destroyed or does not implement AudioExporterDelegate.
    return dynamic_cast<AudioExporterDelegate *>(m_delegate.data());
}

void AudioExporter::startSegment()
{
    if (m_aborted || m_speechEnded)
        return;
    const AudioExportSegment &segment = m_plan.segments[m_segmentIndex];
    const QString target = m_audioFileURL.toLocalFile();
    // One channel serves all segments: it is created with the first segment's voice and afterwards
    // only switched to each next voice.
    if (!m_channel) {
        m_channel = TTSChannel::create(segment.voice, m_services.synthesizer);
        if (!m_channel) {
            endSpeech(AudioExportError::make(AudioExportErrorCode::SpeechFailed, target));
            return;
        }
        m_channel->setDelegate(this);
    } else {
        m_channel->setVoice(segment.voice);
    }
    m_channel->setVolume(segment.volume);
    m_channel->setRate(segment.rate);
    m_channel->setCharacterByCharacterMode(segment.characterMode);
    // Segment index 0 speaks into file 1, the same number the worker is given when that segment
    // finishes.
    const QString file = m_folder + QLatin1Char('/') + AudioExportWorker::segmentFileName(m_segmentIndex + 1);
    m_channel->setOutFileURL(QUrl::fromLocalFile(file));
    const platform::SpeechStatusCode status = m_channel->speakString(segment.text);
    if (status != platform::SpeechNoError) {
        OV_LOG(QStringLiteral("Failed to start speaking to file. speakString method returned: Error #%1.").arg(status));
        endSpeech(AudioExportError::make(AudioExportErrorCode::SpeechFailed, target));
    }
}

void AudioExporter::speechDidFinishForChannel(TTSChannel *channel)
{
    // Callbacks from another channel, or ones arriving after an abort or the end of speech, are
    // ignored.
    if (channel != m_channel.get() || m_aborted || m_speechEnded)
        return;
    // The output URL is cleared before the worker is told, since the worker reads the file and
    // then deletes it.
    m_channel->setOutFileURL(QUrl());
    m_worker->segmentSpoken(m_segmentIndex + 1);
    if (++m_segmentIndex < m_plan.segments.size())
        startSegment();
    else
        endSpeech();
}

void AudioExporter::TTSChannelWillSpeakWordAtRange(TTSChannel *channel, platform::Range range)
{
    if (channel != m_channel.get() || m_aborted || m_speechEnded || m_plan.outputLength == 0)
        return;
    // The word's range is relative to the segment, so the segment's start in the processed text is
    // added, and speaking covers 0 to 60 percent. For example, a segment at 1000 with a word at 20
    // of length 5, in a 2000-unit text, gives 1025 * 60 / 2000 = 30.
    const uint64_t spoken = m_plan.segments[m_segmentIndex].processedLocation + range.location + range.length;
    const uint64_t progress = spoken * 60 / m_plan.outputLength;
    if (progress <= 60 && progress != m_currentProgress)
        reportProgress(progress);
}

void AudioExporter::endSpeech(const platform::Error &error)
{
    // This runs only once, so the worker gets a single End job.
    if (m_speechEnded)
        return;
    m_speechEnded = true;
    if (m_channel) {
        m_channel->setDelegate(nullptr);
        m_channel->stopSpeech();
        m_channel->setOutFileURL(QUrl());
    }
    if (m_worker)
        m_worker->speechEnded(error);
}

void AudioExporter::reportProgress(uint64_t progress)
{
    m_currentProgress = progress;
    if (AudioExporterDelegate *d = delegate())
        d->audioExporterDidChangeAudioFileCreationProgress(this, progress);
}

void AudioExporter::abortExport()
{
    if (m_finished || m_aborted || m_ended)
        return;
    // When the worker has already converted the file, the abort is refused and the export goes on
    // to place it.
    if (m_worker && !m_worker->abort())
        return; // converted already: the file goes to its place
    // Without a worker (a failure found in the constructor) only the flag is set; the queued
    // finish still follows.
    m_aborted = true;
    if (m_channel && m_channel->isBusy()) {
        m_channel->setDelegate(nullptr);
        m_channel->stopSpeech();
    }
}

void AudioExporter::finish(const AudioExportWorker::Result &result)
{
    if (m_ended)
        return;
    m_ended = true;
    // OR-ing keeps an abort made without a worker, whose result does not carry it.
    m_aborted = m_aborted || result.aborted;
    m_finished = result.success;
    m_error = result.error;
    m_aggregateFrames = result.aggregateFrames;
    if (m_channel) {
        m_channel->setDelegate(nullptr);
        m_channel.reset();
    }
    if (!m_error.isNull())
        OV_LOG(QStringLiteral("Audio export to %1 failed: %2").arg(m_audioFileURL.toLocalFile(), m_error.toString()));
    const bool success = result.success;
    // The delegate first; the manager may then let this exporter go.
    if (AudioExporterDelegate *d = delegate())
        d->audioExporterDidFinishAudioFileCreating(this, success);
    if (m_finishHandler)
        m_finishHandler(this, success);
}

} // namespace orvane
