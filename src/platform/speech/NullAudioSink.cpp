#include "NullAudioSink.h"

#include <limits>

#include "PlaybackQueue.h"
#include "SpeechTypes.h"

namespace orvane::platform {

NullAudioSink::NullAudioSink(std::shared_ptr<SpeechClock> clock) : m_clock(std::move(clock))
{
    if (m_clock)
        m_observerKey = m_clock->addObserver([this] {
            pump();
            reportProgress();
        });
}

NullAudioSink::~NullAudioSink()
{
    if (m_clock)
        m_clock->removeObserver(m_observerKey);
}

bool NullAudioSink::start(PlaybackQueue *queue)
{
    m_queue = queue;
    m_running = true;
    m_last = m_clock ? m_clock->nowNanoseconds() : 0;
    m_remainder = 0;
    return true;
}

void NullAudioSink::suspend()
{
    pump();
    m_running = false;
}

void NullAudioSink::resume()
{
    if (m_running)
        return;
    m_running = true;
    m_last = m_clock ? m_clock->nowNanoseconds() : 0;
}

void NullAudioSink::stop()
{
    m_running = false;
    m_queue = nullptr;
}

void NullAudioSink::pump()
{
    if (!m_running || !m_queue)
        return;
    if (!m_clock) {
        m_played += m_queue->skip(std::numeric_limits<uint64_t>::max());
        return;
    }
    const int64_t now = m_clock->nowNanoseconds();
    const int64_t elapsed = now > m_last ? now - m_last : 0;
    m_last = now;
    // Whole samples due; the fraction carries over so that pacing does not drift.
    const __int128 scaled = __int128(elapsed) * SpeechSampleRate + m_remainder;
    const uint64_t due = uint64_t(scaled / 1000000000);
    m_remainder = int64_t(scaled % 1000000000);
    if (due == 0)
        return;
    // Time that finds the queue empty is lost, as it is on a device that runs dry.
    m_played += m_queue->skip(due);
}

} // namespace orvane::platform
