/*
 * Holds one utterance's audio between the worker and the main-thread reader, behind one mutex.
 * Writes append blocks and advance m_written, and consume() drains blocks from the front and
 * advances m_read, so m_written - m_read is the amount held, silence included. Both callbacks run
 * only after the mutex is released. Data notifications are held back twice: by a one-second batch
 * counted against the write position, and by an atomic pending flag that the reader clears through
 * acknowledgeNotification() before it reads.
 */
#include "PlaybackQueue.h"

#include <algorithm>
#include <cstring>

namespace orvane::platform {

PlaybackQueue::PlaybackQueue(std::function<void()> dataAvailable, std::function<void()> spaceAvailable)
    : m_dataAvailable(std::move(dataAvailable)), m_spaceAvailable(std::move(spaceAvailable))
{
}

bool PlaybackQueue::canAccept() const
{
    std::lock_guard lock(m_mutex);
    // Silence counts here as well as samples, so a long run of silence can also make the writer
    // wait.
    return m_written - m_read < HighWaterSamples;
}

bool PlaybackQueue::notificationDueLocked()
{
    // Example: a first write of 100 samples notifies and records 100. Later writes notify again
    // only once m_written reaches 100 + NotifyBatchSamples, that is 22150.
    if (m_notifiedOnce && m_written - m_notifiedWritten < NotifyBatchSamples)
        return false;
    m_notifiedOnce = true;
    m_notifiedWritten = m_written;
    return true;
}

void PlaybackQueue::notifyData()
{
    // exchange returns the old value, so only the call that turns the flag from false to true
    // reaches the reader. Later batches stay silent until the reader acknowledges.
    if (m_dataAvailable && !m_notifyPending.exchange(true))
        m_dataAvailable();
}

void PlaybackQueue::acknowledgeNotification() { m_notifyPending = false; }

void PlaybackQueue::writeSamples(const int16_t *samples, size_t count)
{
    if (count == 0)
        return;
    bool due = false;
    {
        std::lock_guard lock(m_mutex);
        Block block;
        // The samples are copied, so the caller may reuse its buffer as soon as this returns.
        block.samples.assign(samples, samples + count);
        m_blocks.push_back(std::move(block));
        m_written += count;
        // Only blocks of samples add to m_bytes; a silence block holds no data.
        m_bytes += count * sizeof(int16_t);
        m_peakBytes = std::max(m_peakBytes, m_bytes);
        due = notificationDueLocked();
    }
    // The callback runs outside the lock, so it may call back into the queue; taking the
    // non-recursive mutex again inside would deadlock.
    if (due)
        notifyData();
}

void PlaybackQueue::writeSilence(uint64_t count)
{
    if (count == 0)
        return;
    bool due = false;
    {
        std::lock_guard lock(m_mutex);
        Block block;
        // A silence block keeps only its length. size() reports that length because its sample
        // vector stays empty.
        block.silence = count;
        m_blocks.push_back(std::move(block));
        m_written += count;
        due = notificationDueLocked();
    }
    if (due)
        notifyData();
}

void PlaybackQueue::addEvent(const SpeechEvent &event)
{
    std::lock_guard lock(m_mutex);
    m_events.push_back(event);
}

void PlaybackQueue::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    // Always tell the reader: it has to see the end even when nothing else is new.
    m_notifyPending = true;
    if (m_dataAvailable)
        m_dataAvailable();
}

void PlaybackQueue::abandon()
{
    std::lock_guard lock(m_mutex);
    // The positions m_written and m_read are left as they are; only the held audio and the events
    // are dropped.
    m_blocks.clear();
    m_events.clear();
    m_bytes = 0;
}

uint64_t PlaybackQueue::consume(int16_t *destination, uint64_t max)
{
    uint64_t done = 0;
    bool writerWaiting = false;
    {
        std::lock_guard lock(m_mutex);
        // Taken before reading: the writer is woken afterwards only if the high-water mark could
        // have been holding it back at this point.
        writerWaiting = m_written - m_read >= HighWaterSamples;
        while (done < max && !m_blocks.empty()) {
            Block &block = m_blocks.front();
            // The smaller of what is left in this block and the room still asked for. Example: a
            // block of 300 with max 100 gives take 100; the block keeps consumed 100 for the next
            // call.
            const uint64_t take = std::min(max - done, block.size() - block.consumed);
            if (destination) {
                // A null destination means skip: the counts advance without any copy. Silence
                // blocks are written out as zeros.
                if (block.samples.empty())
                    std::memset(destination + done, 0, take * sizeof(int16_t));
                else
                    std::memcpy(destination + done, block.samples.data() + block.consumed, take * sizeof(int16_t));
            }
            block.consumed += take;
            done += take;
            if (block.consumed == block.size()) {
                // Silence blocks have an empty vector, so they subtract nothing here.
                m_bytes -= block.samples.size() * sizeof(int16_t);
                m_blocks.pop_front();
            }
        }
        m_read += done;
    }
    if (done > 0 && writerWaiting && m_spaceAvailable)
        m_spaceAvailable();
    return done;
}

size_t PlaybackQueue::read(int16_t *destination, size_t max) { return size_t(consume(destination, max)); }

// Shares consume()'s accounting, so skipped samples advance readPosition like read ones and can
// wake the writer as well.
uint64_t PlaybackQueue::skip(uint64_t max) { return consume(nullptr, max); }

uint64_t PlaybackQueue::readPosition() const
{
    std::lock_guard lock(m_mutex);
    return m_read;
}

uint64_t PlaybackQueue::writePosition() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

uint64_t PlaybackQueue::buffered() const
{
    std::lock_guard lock(m_mutex);
    return m_written - m_read;
}

void PlaybackQueue::takeEvents(std::vector<SpeechEvent> &out)
{
    std::lock_guard lock(m_mutex);
    // Appends to `out` rather than replacing it, so the caller's earlier events stay in front.
    out.insert(out.end(), m_events.begin(), m_events.end());
    m_events.clear();
}

bool PlaybackQueue::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

size_t PlaybackQueue::peakBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_peakBytes;
}

} // namespace orvane::platform
