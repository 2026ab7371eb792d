/*
 * Plays PlaybackQueue audio through a Qt Multimedia QAudioSink in push mode. start() opens the
 * device and keeps the QIODevice it returns. Each pump() first checks the device's health and then
 * copies as many samples as bytesFree() allows. A failure found by the stateChanged handler or by
 * checkDevice() waits in m_failure until the next pump, which logs it, stops the sink and reports
 * it. playedSamples() comes from processedUSecs, capped by what the queue has handed over.
 */
#include "QtAudioSink.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>

#include "NullAudioSink.h"
#include "PlaybackQueue.h"
#include "SpeechTypes.h"
#include "platform/foundation/Log.h"

namespace orvane::platform {

std::unique_ptr<AudioSink> AudioSink::createDefault()
{
    // Without an output device, the default is the clock-paced silent sink, so playback still
    // advances and ends.
    if (QMediaDevices::defaultAudioOutput().isNull())
        return std::make_unique<NullAudioSink>(std::make_shared<SteadySpeechClock>());
    return std::make_unique<QtAudioSink>();
}

QtAudioSink::QtAudioSink() = default;

QtAudioSink::QtAudioSink(const QAudioDevice &device) : m_requestedDevice(device) {}

QtAudioSink::~QtAudioSink() { stop(); }

bool QtAudioSink::start(PlaybackQueue *queue)
{
    const QAudioDevice device =
        m_requestedDevice.isNull() ? QMediaDevices::defaultAudioOutput() : m_requestedDevice;
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(SpeechSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // The format has to be taken as it is; no other format is tried.
    if (!device.isFormatSupported(format)) {
        OV_LOG(QStringLiteral("The sound device does not take 16-bit mono audio at %1 Hz.").arg(SpeechSampleRate));
        return false;
    }
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_device = m_sink->start();
    // Both the returned device and the sink's error are checked. On failure the sink is dropped,
    // so pump() and playedSamples() treat it as having no sink.
    if (!m_device || m_sink->error() != QAudio::NoError) {
        OV_LOG(QStringLiteral("QAudioSink::start: Error #%1 returned.").arg(int(m_sink->error())));
        m_sink.reset();
        m_device = nullptr;
        return false;
    }
    // Noted here, reported from the next pump: the handler may end playback, which
    // must not happen inside the device's own signal.
    QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_sink.get(), [this](QAudio::State state) {
        // Only the first failure is kept, and a stop without an error is ignored.
        if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError && m_failure.isEmpty())
            m_failure = QStringLiteral("The sound device stopped (error #%1).").arg(int(m_sink->error()));
    });
    m_queue = queue;
    m_suspended = false;
    // -1 matches no real processed time, so the first check counts as progress and starts the
    // stall timer afresh.
    m_lastProcessed = -1;
    m_sinceProgress.start();
    return true;
}

void QtAudioSink::checkDevice()
{
    // While suspended, the device is expected to take nothing, so none of the checks apply.
    if (!m_failure.isEmpty() || m_suspended)
        return;
    // A stream the server has dropped answers a negative room.
    if (m_sink->bytesFree() < 0) {
        m_failure = QStringLiteral("The sound device went away.");
        return;
    }
    const qint64 processed = m_sink->processedUSecs();
    // Progress means the processed time moved, nothing is waiting, or the device has room. Only a
    // device that does none of these while audio waits lets the stall timer run on.
    if (processed != m_lastProcessed || m_queue->buffered() == 0 || m_sink->bytesFree() > 0) {
        m_lastProcessed = processed;
        m_sinceProgress.restart();
        return;
    }
    // With StallTimeoutMs at 5000, the message reads 5 seconds.
    if (m_sinceProgress.elapsed() > StallTimeoutMs)
        m_failure = QStringLiteral("The sound device took no audio for %1 seconds.").arg(StallTimeoutMs / 1000);
}

void QtAudioSink::pump()
{
    if (!m_sink || !m_device || !m_queue)
        return;
    checkDevice();
    if (!m_failure.isEmpty()) {
        OV_LOG(m_failure);
        const QString reason = m_failure;
        stop();
        reportFailure(reason);
        return;
    }
    // bytesFree() counts bytes, and a mono 16-bit sample is two bytes. Example: 4410 bytes free
    // gives room for 2205 samples.
    const size_t room = size_t(std::max<qsizetype>(0, m_sink->bytesFree())) / 2;
    if (room == 0)
        return;
    // Sized to the room each time, so one read can fill all the device will take.
    m_buffer.resize(room);
    const size_t count = m_queue->read(m_buffer.data(), room);
    if (count > 0)
        m_device->write(reinterpret_cast<const char *>(m_buffer.data()), qint64(count) * 2);
}

void QtAudioSink::suspend()
{
    m_suspended = true;
    if (m_sink)
        m_sink->suspend();
}

void QtAudioSink::resume()
{
    m_suspended = false;
    m_sinceProgress.restart();
    if (m_sink)
        m_sink->resume();
}

void QtAudioSink::stop()
{
    if (m_sink) {
        // Disconnected before stopping, so the state change that stop() causes never reaches the
        // handler, which uses m_sink and m_failure.
        QObject::disconnect(m_sink.get(), nullptr, m_sink.get(), nullptr);
        m_sink->stop();
        m_sink.reset();
    }
    m_device = nullptr;
    m_queue = nullptr;
}

uint64_t QtAudioSink::playedSamples() const
{
    if (!m_sink || !m_queue)
        return 0;
    const uint64_t handedOver = m_queue->readPosition();
    if (m_sink->state() == QAudio::IdleState && m_queue->buffered() == 0)
        return handedOver; // the device ran dry: everything it was given has been heard
    // What the device has processed, never more than was handed to it.
    const uint64_t processed = uint64_t(m_sink->processedUSecs()) * SpeechSampleRate / 1000000;
    return std::min(processed, handedOver);
}

} // namespace orvane::platform
