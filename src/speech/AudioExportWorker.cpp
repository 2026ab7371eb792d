/*
 * Runs one export's joining and conversion on a thread of its own. The main thread queues jobs
 * under a mutex and wakes the thread; a job is either a spoken segment's number or the end of
 * speech with its error. The thread appends each segment file to the aggregate in queue order. It
 * then converts the aggregate to M4A through a session that abort() can cancel, and places the
 * result with a safe replace. Only the first error is kept, and the finished callback comes last,
 * after the folder is removed.
 */
#include "AudioExportWorker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "AudioExportError.h"
#include "platform/documents/SafeFileWriter.h"
#include "platform/foundation/Log.h"
#include "platform/media/AudioFile.h"

namespace orvane {

using platform::AudioFile;
using platform::AudioNoError;
using platform::AudioStatus;
using platform::M4aExportSession;
using platform::PcmFormat;

namespace {

/// Frames copied from a segment file to the aggregate file at a time (32768 bytes).
constexpr uint32_t CopyFrames = 16384;

/// Puts the converted file at `temporaryPath`: a rename on the same file system,
/// otherwise a copy (which the safe writer then flushes before it renames).
bool placeConvertedFile(const QString &converted, const QString &temporaryPath)
{
    // A rename is tried first because it moves the file without copying; it fails with EXDEV when
    // the two paths lie on different file systems, and only then is the file copied.
    if (::rename(QFile::encodeName(converted).constData(), QFile::encodeName(temporaryPath).constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    QFile source(converted);
    QFile copy(temporaryPath);
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // The copy runs in 1 MiB chunks: a read error or a short write gives up, and a read of 0 marks
    // the end of the source.
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 got = source.read(buffer.data(), qint64(buffer.size()));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (copy.write(buffer.data(), got) != got)
            return false;
    }
    return copy.flush();
}

} // namespace

// Numbers start at 1, so segment 1 is "textSegment_1"; the exporter builds the same name for the
// file its channel speaks into.
QString AudioExportWorker::segmentFileName(uint64_t number)
{
    return QStringLiteral("textSegment_%1").arg(number);
}

AudioExportWorker::AudioExportWorker(QString folder, QUrl target, M4aExportSession::Settings conversion,
                                     Callbacks callbacks)
    : m_folder(std::move(folder)), m_target(std::move(target)), m_conversion(conversion),
      m_callbacks(std::move(callbacks))
{
}

AudioExportWorker::~AudioExportWorker()
{
    // The thread uses this object's members, so it is stopped and joined before they are
    // destroyed.
    abort();
    join();
}

void AudioExportWorker::start()
{
    m_thread = std::thread([this] { run(); });
}

void AudioExportWorker::join()
{
    // A thread cannot join itself, so a join called from the export thread is skipped.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void AudioExportWorker::segmentSpoken(uint64_t number)
{
    {
        std::lock_guard lock(m_mutex);
        // Jobs are taken in the order pushed, so segments join the aggregate in the order they
        // were spoken; the notify comes after the lock is released.
        m_jobs.push_back({Job::Segment, number, {}});
    }
    m_wake.notify_all();
}

void AudioExportWorker::speechEnded(const platform::Error &error)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({Job::End, 0, error});
    }
    m_wake.notify_all();
}

bool AudioExportWorker::abort()
{
    std::shared_ptr<M4aExportSession> session;
    {
        std::lock_guard lock(m_mutex);
        // Once the conversion has completed the export can no longer be stopped, and the caller
        // learns this from false.
        if (m_finished)
            return false;
        m_aborted = true;
        // The session is copied under the lock and cancelled outside it, so cancelling does not
        // happen with the mutex held.
        session = m_session;
    }
    if (session)
        session->cancelExport();
    m_wake.notify_all();
    return true;
}

void AudioExportWorker::fail(const platform::Error &error)
{
    // Only the first error is kept; later ones are dropped.
    if (m_result.error.isNull())
        m_result.error = error;
}

void AudioExportWorker::run()
{
    const QString aggregatePath = m_folder + QLatin1Char('/') + AggregateFileName;
    const QString target = m_target.toLocalFile();
    const AudioStatus created = AudioFile::create(aggregatePath, PcmFormat::exportIntermediate(), &m_aggregate);
    // A failed creation leaves m_aggregate null but the loop still runs: with an error set, each
    // spoken segment's file is removed instead of appended.
    if (created != AudioNoError) {
        OV_LOG(QStringLiteral("ExtAudioFileCreateWithURL method returned: Error #%1.").arg(created));
        fail(AudioExportError::make(AudioExportErrorCode::SpeechFailed, target));
    }

    // Segments are appended in the order they were spoken, until speech ends.
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            // An abort wins over queued jobs: jobs still pending are dropped, and their files go
            // with the folder removal below.
            m_wake.wait(lock, [this] { return m_aborted || !m_jobs.empty(); });
            if (m_aborted)
                break;
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        if (job.kind == Job::End) {
            if (!job.error.isNull())
                fail(job.error);
            break;
        }
        if (m_result.error.isNull())
            appendSegment(job.number);
        else
            QFile::remove(m_folder + QLatin1Char('/') + segmentFileName(job.number));
    }
    if (m_aggregate) {
        m_result.aggregateFrames = m_aggregate->fileFrameCount();
        if (m_aggregate->close() != AudioNoError)
            fail(AudioExportError::make(AudioExportErrorCode::SpeechFailed, target));
        m_aggregate.reset();
    }

    if (!m_aborted && m_result.error.isNull()) {
        // No frames joined is reported as NothingToSpeak instead of converting an empty file.
        if (m_result.aggregateFrames == 0)
            fail(AudioExportError::make(AudioExportErrorCode::NothingToSpeak, target));
        else
            convertAndMove();
    }
    // The folder is removed on every path (success, failure or abort), together with any segment,
    // aggregate or converted files still in it.
    if (!QDir(m_folder).removeRecursively())
        OV_LOG(QStringLiteral("Could not remove the export folder %1.").arg(m_folder));
    m_result.aborted = m_aborted;
    // An aborted export reports no error, and success needs neither an abort nor an error.
    if (m_result.aborted)
        m_result.error = {};
    m_result.success = !m_result.aborted && m_result.error.isNull();
    if (m_callbacks.finished)
        m_callbacks.finished(m_result);
}

bool AudioExportWorker::appendSegment(uint64_t number)
{
    const QString path = m_folder + QLatin1Char('/') + segmentFileName(number);
    const QString target = m_target.toLocalFile();
    std::unique_ptr<AudioFile> segment;
    AudioStatus status = AudioFile::open(path, &segment);
    bool ok = status == AudioNoError;
    if (!ok)
        OV_LOG(QStringLiteral("Can't open temp audioFile. ExtAudioFileOpenURL returned %1 error.").arg(status));
    if (ok) {
        status = segment->setClientFormat(PcmFormat::exportIntermediate());
        ok = status == AudioNoError;
        if (!ok)
            OV_LOG(QStringLiteral("Can't set clientDataFormat property. ExtAudioFileSetProperty returned %1 error.")
                       .arg(status));
    }
    std::vector<int16_t> buffer(CopyFrames);
    while (ok && !m_aborted) {
        uint32_t frames = CopyFrames;
        status = segment->read(buffer.data(), &frames);
        if (status != AudioNoError) {
            OV_LOG(QStringLiteral("Failed to read audioData from temp file. ExtAudioFileRead returned %1 error.").arg(status));
            ok = false;
            break;
        }
        if (frames == 0)
            break;
        status = m_aggregate ? m_aggregate->write(buffer.data(), frames) : platform::AudioErrorWrongMode;
        if (status != AudioNoError) {
            OV_LOG(QStringLiteral("Failed to write audioData from temp file to result file. ExtAudioFileWrite returned "
                                  "%1 error.")
                       .arg(status));
            ok = false;
        }
    }
    segment.reset();
    QFile::remove(path);
    if (!ok)
        fail(AudioExportError::make(AudioExportErrorCode::SpeechFailed, target));
    return ok;
}

void AudioExportWorker::convertAndMove()
{
    const QString converted = m_folder + QLatin1Char('/') + ConvertedFileName;
    const QString target = m_target.toLocalFile();
    auto session = std::make_shared<M4aExportSession>(m_folder + QLatin1Char('/') + AggregateFileName, converted,
                                                      m_conversion);
    {
        // The session is registered under the lock. An abort that came first stops the conversion
        // here, and one that comes later finds the session and cancels it.
        std::lock_guard lock(m_mutex);
        if (m_aborted)
            return;
        m_session = session;
    }
    session->exportAsynchronously();
    // UINT64_MAX matches no progress value, so the first poll always reports.
    uint64_t reported = UINT64_MAX;
    while (!session->waitUntilDone(100)) {
        // Polled every 100 ms, conversion progress 0..1 is mapped onto 60..100; half-way gives 0.5
        // * 40 + 60 = 80.
        const auto progress = uint64_t(session->progress() * 40.0f + 60.0f);
        if (progress != reported && m_callbacks.progress) {
            reported = progress;
            m_callbacks.progress(progress);
        }
    }
    const M4aExportSession::Status status = session->status();
    {
        std::lock_guard lock(m_mutex);
        m_session.reset();
        if (m_aborted || status == M4aExportSession::Status::Cancelled)
            return;
        // Setting m_finished under the same lock that abort() reads it with means any abort from
        // here on returns false and leaves the file to be placed.
        m_finished = status == M4aExportSession::Status::Completed;
    }
    if (status != M4aExportSession::Status::Completed) {
        fail(AudioExportError::make(AudioExportErrorCode::ConversionFailed, target, session->errorText()));
        return;
    }
    if (m_callbacks.progress && reported != 100)
        m_callbacks.progress(100);
    // The old target stays until the new file is complete and flushed beside it.
    platform::Error error;
    const bool moved = platform::SafeFileWriter::replace(
        target, [&](const QString &temporaryPath, platform::Error *) { return placeConvertedFile(converted, temporaryPath); },
        &error);
    if (!moved)
        fail(AudioExportError::make(AudioExportErrorCode::CouldNotWrite, target, error.failureReason));
}

} // namespace orvane
