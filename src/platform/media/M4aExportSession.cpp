/*
 * Converts an audio file to M4A on a background thread, encoding independent chunks in parallel.
 * run reads the input, resampled to the settings' rate, into a sliding window and cuts it at frame
 * boundaries chosen near each nominal chunk end where the audio is quietest. Each chunk goes to
 * the Pipeline's workers with preroll before it and lookahead after it. A worker encodes its chunk
 * with a fresh AacEncoder and keeps only the packets of the chunk's own frames, and run writes the
 * chunks to the Mp4AudioWriter strictly by index. end removes the output unless the export
 * completed, runs the completion and wakes waiters.
 */
#include "M4aExportSession.h"

#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <vector>

#include "AacEncoder.h"
#include "AudioFile.h"
#include "Mp4AudioWriter.h"
#include "platform/foundation/Log.h"

namespace orvane::platform {

namespace {

/// Samples per AAC frame; chunk boundaries fall on multiples of it.
constexpr int64_t FrameSamples = 1024;
/// Frames a chunk's encoder hears before its chunk starts, so that its state
/// (the block switching and the bit allocation) has settled where its packets
/// are kept.
constexpr int64_t PrerollSamples = 8 * FrameSamples;
/// Samples a chunk's encoder hears after its chunk ends: the last kept packet
/// overlaps the frame after it.
constexpr int64_t LookaheadSamples = 2 * FrameSamples;
/// How far past its nominal length a chunk may run to end in a quiet place.
constexpr double QuietSearchSeconds = 3;
/// Peak level below which the two frames around a boundary count as silent.
constexpr int QuietPeak = 64;
/// Samples read from the input at a time.
constexpr uint32_t ReadBlockFrames = 16384;
/// Frames encoded between two looks at the cancel flag.
constexpr size_t CancelCheckSamples = 16 * FrameSamples;

// Truncates to a multiple of 1024: 5000 becomes 4096.
int64_t roundDownToFrame(int64_t samples) { return samples / FrameSamples * FrameSamples; }

} // namespace

/// One chunk: the samples its encoder hears and the packets kept of it.
struct Chunk {
    // Timeline order; the writer takes chunks strictly by this index.
    size_t index = 0;
    /// Timeline samples [start, end) whose packets this chunk supplies.
    int64_t start = 0;
    int64_t end = 0;
    // The final chunk keeps every packet from start on, including those the encoder's flush adds
    // after the audio.
    bool last = false;
    /// Timeline sample of samples[0] (start minus the preroll, or 0).
    int64_t feedStart = 0;
    std::vector<int16_t> samples;
    std::vector<EncodedPacket> packets;
    // Set by a worker under the mutex once packets or error are final; writeReady touches a chunk
    // only after that.
    bool done = false;
    QString error;
};

struct M4aExportSession::Pipeline {
    M4aExportSession &session;
    const M4aExportSession::Settings &settings;
    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable chunkDone;
    // Raw pointers to chunks owned by inFlight. inFlight is keyed by index so the writer can find
    // the next chunk.
    std::deque<Chunk *> queue;
    std::map<size_t, std::unique_ptr<Chunk>> inFlight;
    bool stopping = false;
    /// Bytes of samples in chunks waiting for or being encoded, and in the read window.
    size_t chunkBytes = 0;
    size_t windowBytes = 0;
    std::vector<std::thread> workers;

    Pipeline(M4aExportSession &s, const M4aExportSession::Settings &st) : session(s), settings(st) {}

    // The queue is cleared before the join, so each worker finishes only the chunk it holds and
    // then leaves, since work() returns once the queue is empty.
    ~Pipeline()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            queue.clear(); // after a failure or a cancel, what waits is not encoded
        }
        workAvailable.notify_all();
        for (std::thread &worker : workers)
            worker.join();
    }

    bool cancelled() const { return session.m_cancelled.load(); }

    /// Called with the mutex held whenever either count changes.
    void updatePeak()
    {
        const size_t held = chunkBytes + windowBytes;
        size_t peak = session.m_peakSampleBytes.load();
        // A failed compare_exchange_weak reloads peak, so the loop ends once the stored maximum is
        // at least held.
        while (held > peak && !session.m_peakSampleBytes.compare_exchange_weak(peak, held)) {
        }
    }

    void startWorkers(int count)
    {
        for (int i = 0; i < count; ++i)
            workers.emplace_back([this] { work(); });
    }

    void work()
    {
        for (;;) {
            Chunk *chunk = nullptr;
            {
                std::unique_lock lock(mutex);
                workAvailable.wait(lock, [this] { return stopping || !queue.empty(); });
                if (queue.empty())
                    return;
                chunk = queue.front();
                queue.pop_front();
            }
            encode(*chunk);
            {
                std::lock_guard lock(mutex);
                chunk->done = true;
                chunkBytes -= chunk->samples.size() * sizeof(int16_t);
                // Swapping with an empty vector frees the samples now rather than when the chunk
                // is written.
                std::vector<int16_t>().swap(chunk->samples);
            }
            chunkDone.notify_all();
        }
    }

    void encode(Chunk &chunk)
    {
        QString error;
        std::unique_ptr<AacEncoder> encoder = AacEncoder::create(settings.sampleRate, settings.bitRate, &error);
        if (!encoder) {
            chunk.error = error;
            return;
        }
        std::vector<EncodedPacket> packets;
        // Fed in slices of 16384 samples so a cancel is noticed within one slice. Each slice
        // passes its own timestamp, but only the first one fixes the encoder's start at feedStart.
        for (size_t at = 0; at < chunk.samples.size() && !cancelled(); at += CancelCheckSamples) {
            const size_t count = std::min(CancelCheckSamples, chunk.samples.size() - at);
            if (!encoder->encode(chunk.samples.data() + at, count, chunk.feedStart + int64_t(at), packets)) {
                chunk.error = encoder->errorText();
                return;
            }
        }
        if (cancelled())
            return;
        if (!encoder->finish(packets)) {
            chunk.error = encoder->errorText();
            return;
        }
        // Packet p stands for the frame that starts at p.pts + padding; keep the
        // packets of this chunk's frames (and, for the last chunk, the tail).
        const int64_t padding = encoder->initialPadding();
        // Example with a padding of 1024, start 8192 and feedStart 0: the first packet has pts
        // -1024, so its frame starts at 0 and it is dropped. The packet with pts 7168 is the first
        // one kept, and a chunk that is not last keeps no packet for the frame at end or later.
        for (EncodedPacket &packet : packets) {
            const int64_t frameStart = packet.pts + padding;
            if (frameStart >= chunk.start && (chunk.last || frameStart < chunk.end))
                chunk.packets.push_back(std::move(packet));
        }
    }

    /// Hands a chunk to the encoders.
    void submit(std::unique_ptr<Chunk> chunk)
    {
        {
            std::lock_guard lock(mutex);
            // The chunk's sample bytes count toward the peak from the moment it is queued until a
            // worker finishes it.
            chunkBytes += chunk->samples.size() * sizeof(int16_t);
            updatePeak();
            queue.push_back(chunk.get());
            inFlight.emplace(chunk->index, std::move(chunk));
        }
        workAvailable.notify_one();
    }
};

M4aExportSession::M4aExportSession(const QString &inputPath, const QString &outputPath)
    : M4aExportSession(inputPath, outputPath, Settings{})
{
}

M4aExportSession::M4aExportSession(const QString &inputPath, const QString &outputPath, Settings settings)
    : m_inputPath(inputPath), m_outputPath(outputPath), m_settings(settings)
{
}

M4aExportSession::~M4aExportSession()
{
    cancelExport();
    if (m_thread.joinable())
        m_thread.join();
}

// Starts only from Unknown, so later calls are ignored and the first completion stands.
void M4aExportSession::exportAsynchronously(std::function<void()> completion)
{
    std::lock_guard lock(m_mutex);
    if (m_status.load() != Status::Unknown)
        return;
    m_completion = std::move(completion);
    m_status = Status::Waiting;
    m_thread = std::thread([this] { run(); });
}

bool M4aExportSession::waitUntilDone(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // True once end() has run the completion and set m_ended; false on timeout.
    return m_done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_ended; });
}

void M4aExportSession::cancelExport() { m_cancelled = true; }

QString M4aExportSession::errorText() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void M4aExportSession::fail(const QString &error)
{
    OV_LOG(QStringLiteral("Converting %1 to M4A failed: %2").arg(m_inputPath, error));
    {
        std::lock_guard lock(m_mutex);
        m_error = error;
    }
    end(Status::Failed);
}

void M4aExportSession::end(Status status)
{
    if (status != Status::Completed)
        QFile::remove(m_outputPath);
    std::function<void()> completion;
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
        completion = std::move(m_completion);
    }
    // The completion runs without the mutex held, and m_ended is set only after it returns, so
    // waitUntilDone reports done only after the completion has run.
    if (completion)
        completion();
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_done.notify_all();
}

void M4aExportSession::run()
{
    m_status = Status::Exporting;
    if (m_cancelled)
        return end(Status::Cancelled);

    std::unique_ptr<AudioFile> input;
    AudioStatus status = AudioFile::open(m_inputPath, &input);
    if (status != AudioNoError)
        return fail(QStringLiteral("cannot open the audio (error %1)").arg(status));
    PcmFormat client;
    client.sampleRate = m_settings.sampleRate;
    status = input->setClientFormat(client);
    if (status != AudioNoError)
        return fail(QStringLiteral("cannot convert %1 to %2 Hz (error %3)")
                        .arg(input->fileFormat().description()).arg(m_settings.sampleRate).arg(status));
    const int64_t inputRate = input->fileFormat().wholeSampleRate();
    // The output length rounds up: 44100 input frames at 44100 Hz become 22050 samples at 22050
    // Hz.
    const int64_t expected = (input->fileFrameCount() * m_settings.sampleRate + inputRate - 1) / inputRate;
    if (expected <= 0)
        return fail(QStringLiteral("the audio holds no sound"));

    QString error;
    // Made with the chunk encoders' rate and bit rate, it is only handed to
    // Mp4AudioWriter::create; no audio goes through it.
    const std::unique_ptr<AacEncoder> reference = AacEncoder::create(m_settings.sampleRate, m_settings.bitRate, &error);
    if (!reference)
        return fail(error);
    std::unique_ptr<Mp4AudioWriter> writer = Mp4AudioWriter::create(m_outputPath, *reference, &error);
    if (!writer)
        return fail(error);

    const int threads = m_settings.encoderThreads > 0
                            ? m_settings.encoderThreads
                            : std::max(1, int(std::thread::hardware_concurrency()));
    // Two chunks per worker may exist at once, whether queued, encoding or waiting to be written,
    // which caps the samples held in memory.
    const size_t maxInFlight = size_t(2 * threads);
    // At 22050 Hz and a chunkSeconds of 10, 220500 rounds down to 220160. Any length under 16
    // frames becomes 16384.
    const int64_t chunkLength =
        std::max<int64_t>(16 * FrameSamples, roundDownToFrame(int64_t(m_settings.chunkSeconds * m_settings.sampleRate)));
    const int64_t search = roundDownToFrame(int64_t(QuietSearchSeconds * m_settings.sampleRate));

    Pipeline pipeline(*this, m_settings);
    pipeline.startWorkers(threads);

    // Written in timeline order as chunks come back from the encoders.
    size_t nextToWrite = 0;
    int64_t writtenSamples = 0;
    // Called with the pipeline mutex locked. It writes every finished chunk from nextToWrite on,
    // in order, and unlocks while writing so the workers keep going. It always returns with the
    // lock held again; false means `error` is set.
    const auto writeReady = [&](std::unique_lock<std::mutex> &lock) -> bool {
        for (;;) {
            const auto it = pipeline.inFlight.find(nextToWrite);
            if (it == pipeline.inFlight.end() || !it->second->done)
                return true;
            std::unique_ptr<Chunk> chunk = std::move(it->second);
            pipeline.inFlight.erase(it);
            lock.unlock();
            if (!chunk->error.isEmpty()) {
                error = chunk->error;
                lock.lock();
                return false;
            }
            for (const EncodedPacket &packet : chunk->packets) {
                if (!writer->write(packet)) {
                    error = writer->errorText();
                    lock.lock();
                    return false;
                }
            }
            // The last chunk counts up to `expected` rather than to its end, so the counts add up
            // to exactly expected and progress reaches 1.
            writtenSamples += (chunk->last ? expected : chunk->end) - chunk->start;
            m_progress = float(std::min<double>(1.0, double(writtenSamples) / double(expected)));
            ++nextToWrite;
            lock.lock();
        }
    };

    // The resampled input: `window` holds timeline samples from `windowStart` on.
    std::vector<int16_t> window;
    int64_t windowStart = 0;
    int64_t chunkStart = 0;
    size_t chunkIndex = 0;
    bool ended = false;
    bool lastSubmitted = false;
    std::vector<int16_t> block(ReadBlockFrames);
    const auto sampleAt = [&](int64_t timeline) { return window[size_t(timeline - windowStart)]; };
    // Candidates are the frame boundaries from `from` to `to`, each scored by the peak over the
    // frame before it and the frame after it. The first one under QuietPeak wins at once;
    // otherwise the lowest peak wins, the earliest on a tie. bestPeak starts above any 16-bit
    // magnitude, so the first candidate always counts.
    const auto quietestBoundary = [&](int64_t from, int64_t to) {
        int64_t best = from;
        int bestPeak = 1 << 20;
        for (int64_t candidate = from; candidate <= to; candidate += FrameSamples) {
            int peak = 0;
            for (int64_t i = candidate - FrameSamples; i < candidate + FrameSamples; ++i)
                peak = std::max(peak, std::abs(int(sampleAt(i))));
            if (peak < QuietPeak)
                return candidate;
            if (peak < bestPeak) {
                bestPeak = peak;
                best = candidate;
            }
        }
        return best;
    };

    while (!lastSubmitted && !m_cancelled) {
        uint32_t frames = ReadBlockFrames;
        status = input->read(block.data(), &frames);
        if (status != AudioNoError) {
            error = QStringLiteral("reading the audio failed (error %1)").arg(status);
            break;
        }
        ended = frames == 0;
        window.insert(window.end(), block.begin(), block.begin() + frames);
        {
            std::lock_guard lock(pipeline.mutex);
            pipeline.windowBytes = window.size() * sizeof(int16_t);
            pipeline.updatePeak();
        }
        for (;;) {
            const int64_t available = windowStart + int64_t(window.size());
            // A normal chunk needs, in the window, its nominal length, the whole quiet search and
            // the lookahead past the latest end it could get.
            const int64_t needed = chunkStart + chunkLength + search + LookaheadSamples;
            if (!ended && available < needed)
                break;
            auto chunk = std::make_unique<Chunk>();
            chunk->index = chunkIndex++;
            chunk->start = chunkStart;
            // Only reached at the end of the input: the rest of the window becomes the last chunk.
            if (available < needed) {
                chunk->end = available;
                chunk->last = true;
            } else {
                chunk->end = quietestBoundary(chunkStart + chunkLength, chunkStart + chunkLength + search);
            }
            chunk->feedStart = std::max<int64_t>(0, chunkStart - PrerollSamples);
            // For the last chunk, end equals available, so it gets no lookahead.
            const int64_t feedEnd = std::min(available, chunk->end + LookaheadSamples);
            chunk->samples.assign(window.begin() + (chunk->feedStart - windowStart),
                                  window.begin() + (feedEnd - windowStart));
            lastSubmitted = chunk->last;
            chunkStart = chunk->end;
            pipeline.submit(std::move(chunk));
            // Keep what the next chunk's preroll needs.
            const int64_t keepFrom = std::max<int64_t>(windowStart, chunkStart - PrerollSamples);
            window.erase(window.begin(), window.begin() + (keepFrom - windowStart));
            windowStart = keepFrom;
            {
                std::unique_lock lock(pipeline.mutex);
                // While the in-flight limit is reached, finished chunks are written and the loop
                // waits on chunkDone. The 100 ms timeout lets a cancel be seen even when no chunk
                // finishes.
                while (error.isEmpty() && !m_cancelled && pipeline.inFlight.size() >= maxInFlight) {
                    if (!writeReady(lock))
                        break;
                    if (pipeline.inFlight.size() >= maxInFlight)
                        pipeline.chunkDone.wait_for(lock, std::chrono::milliseconds(100));
                }
            }
            if (lastSubmitted || !error.isEmpty())
                break;
        }
        if (!error.isEmpty())
            break;
        {
            // Writes whatever is ready without waiting, so the output keeps pace with the reading.
            std::unique_lock lock(pipeline.mutex);
            if (!writeReady(lock))
                break;
        }
    }
    // The window and the input are released before the final wait, since nothing more is read.
    std::vector<int16_t>().swap(window);
    input.reset();

    {
        std::unique_lock lock(pipeline.mutex);
        // Waits for the remaining chunks and writes them in order; an error or a cancel stops it.
        while (error.isEmpty() && !m_cancelled && !pipeline.inFlight.empty()) {
            if (!writeReady(lock))
                break;
            if (!pipeline.inFlight.empty())
                pipeline.chunkDone.wait_for(lock, std::chrono::milliseconds(100));
        }
    }
    if (m_cancelled) {
        // The writer is destroyed before end() removes the output file.
        writer.reset();
        return end(Status::Cancelled);
    }
    if (!error.isEmpty()) {
        writer.reset();
        return fail(error);
    }
    if (!writer->finish()) {
        error = writer->errorText();
        writer.reset();
        return fail(error);
    }
    m_progress = 1.0f;
    end(Status::Completed);
}

} // namespace orvane::platform
