#include "PlaybackStream.h"

#include <QPointer>

#include "NullAudioSink.h"

namespace orvane::platform {

PlaybackStream::PlaybackStream(std::shared_ptr<PlaybackQueue> queue, AudioSinkFactory sinkFactory,
                               std::function<void(Range)> onWord, std::function<void()> onDone,
                               std::function<void(const QString &)> onFailed)
    : m_queue(std::move(queue)), m_sinkFactory(std::move(sinkFactory)), m_onWord(std::move(onWord)),
      m_onDone(std::move(onDone)), m_onFailed(std::move(onFailed))
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &PlaybackStream::pump);
    startSink();
}

PlaybackStream::~PlaybackStream()
{
    if (m_sink)
        m_sink->stop();
}

void PlaybackStream::startSink()
{
    m_sink = m_sinkFactory ? m_sinkFactory() : AudioSink::createDefault();
    if (!m_sink || !m_sink->start(m_queue.get())) {
        // No usable device: play on without sound, at the pace of the clock.
        m_sink = std::make_unique<NullAudioSink>(std::make_shared<SteadySpeechClock>());
        m_sink->start(m_queue.get());
    }
    m_sink->setProgressHandler([this] { pump(); });
    // Noted only: the sink reports from inside its own pump, which the stream ends
    // right after it returns.
    m_sink->setFailureHandler([this](const QString &reason) { m_failure = reason.isEmpty() ? QStringLiteral("?") : reason; });
    m_timer.start();
}

void PlaybackStream::pump()
{
    if (m_stopped || !m_sink)
        return;
    m_queue->acknowledgeNotification();
    m_sink->pump();
    if (!m_failure.isEmpty()) {
        stop();
        if (m_onFailed)
            m_onFailed(m_failure);
        return;
    }
    if (m_nextEvent > 1024) {
        m_events.erase(m_events.begin(), m_events.begin() + qsizetype(m_nextEvent));
        m_nextEvent = 0;
    }
    // Every event is written before the end is marked, so reading the mark first
    // means that the events taken next are all there are.
    const bool finished = m_queue->isFinished();
    m_queue->takeEvents(m_events);
    const uint64_t played = m_sink->playedSamples();
    // Once the last sample has been heard, events placed beyond it are due as well.
    const bool drained = finished && m_queue->buffered() == 0 && played >= m_queue->writePosition();
    QPointer<PlaybackStream> self(this);
    while (m_nextEvent < m_events.size() && (drained || m_events[m_nextEvent].sample <= played)) {
        const SpeechEvent event = m_events[m_nextEvent];
        if (m_pauseAt && *m_pauseAt == event.kind && !m_paused) {
            m_paused = true;
            m_pauseAt.reset();
            m_sink->suspend();
            return;
        }
        if (m_paused)
            return;
        ++m_nextEvent;
        if (event.kind == SpeechEvent::Kind::Word && m_onWord) {
            m_onWord(event.range);
            if (!self || m_stopped)
                return;
        }
    }
    if (drained && !m_paused && m_nextEvent == m_events.size()) {
        m_stopped = true;
        m_timer.stop();
        m_sink->stop();
        if (m_onDone)
            m_onDone();
    }
}

void PlaybackStream::pause(SpeechPauseMode mode)
{
    if (m_stopped || m_paused)
        return;
    if (mode == SpeechPauseMode::Immediate) {
        m_paused = true;
        m_sink->suspend();
        return;
    }
    m_pauseAt = mode == SpeechPauseMode::EndOfWord ? SpeechEvent::Kind::Word : SpeechEvent::Kind::Sentence;
}

void PlaybackStream::resume()
{
    m_pauseAt.reset();
    if (m_stopped || !m_paused)
        return;
    m_paused = false;
    m_sink->resume();
    pump();
}

void PlaybackStream::stop()
{
    m_stopped = true;
    m_timer.stop();
    if (m_sink)
        m_sink->stop();
}

} // namespace orvane::platform
