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
    if (QMediaDevices::defaultAudioOutput().isNull())
        return std::make_unique<NullAudioSink>(std::make_shared<SteadySpeechClock>());
    return std::make_unique<QtAudioSink>();
}

qint64 QtAudioSink::QueueDevice::bytesAvailable() const
{
    return qint64(m_queue->buffered()) * 2 + QIODevice::bytesAvailable();
}

qint64 QtAudioSink::QueueDevice::readData(char *data, qint64 maxSize)
{
    const size_t samples = size_t(std::max<qint64>(0, maxSize / 2));
    return qint64(m_queue->read(reinterpret_cast<int16_t *>(data), samples)) * 2;
}

QtAudioSink::QtAudioSink() = default;

QtAudioSink::~QtAudioSink() { stop(); }

bool QtAudioSink::start(PlaybackQueue *queue)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(SpeechSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        OV_LOG(QStringLiteral("The sound device does not take 16-bit mono audio at %1 Hz.").arg(SpeechSampleRate));
        return false;
    }
    m_queue = queue;
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_device = std::make_unique<QueueDevice>(queue);
    m_device->open(QIODevice::ReadOnly);
    m_sink->start(m_device.get());
    if (m_sink->error() != QAudio::NoError) {
        OV_LOG(QStringLiteral("QAudioSink::start: Error #%1 returned.").arg(int(m_sink->error())));
        m_sink.reset();
        m_device.reset();
        return false;
    }
    return true;
}

void QtAudioSink::suspend()
{
    if (m_sink)
        m_sink->suspend();
}

void QtAudioSink::resume()
{
    if (m_sink)
        m_sink->resume();
}

void QtAudioSink::stop()
{
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    m_device.reset();
    m_queue = nullptr;
}

uint64_t QtAudioSink::playedSamples() const
{
    if (!m_sink || !m_queue)
        return 0;
    // What the device has processed, never more than was handed to it.
    const uint64_t handedOver = m_queue->readPosition();
    if (m_sink->state() == QAudio::IdleState && m_queue->buffered() == 0)
        return handedOver; // the device ran dry: everything it was given has been heard
    const uint64_t processed = uint64_t(m_sink->processedUSecs()) * SpeechSampleRate / 1000000;
    return std::min(processed, handedOver);
}

} // namespace orvane::platform
