#pragma once
// The sound device through Qt Multimedia (Int16, mono, 22050 Hz, pull mode).
#include <QIODevice>
#include <memory>

#include "AudioSink.h"

class QAudioSink;

namespace orvane::platform {

class QtAudioSink final : public AudioSink {
public:
    QtAudioSink();
    ~QtAudioSink() override;

    bool start(PlaybackQueue *queue) override;
    void suspend() override;
    void resume() override;
    void stop() override;
    uint64_t playedSamples() const override;

private:
    /// Hands the queue's samples to the device as bytes.
    class QueueDevice final : public QIODevice {
    public:
        explicit QueueDevice(PlaybackQueue *queue) : m_queue(queue) {}
        qint64 bytesAvailable() const override;
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char *data, qint64 maxSize) override;
        qint64 writeData(const char *, qint64) override { return -1; }

    private:
        PlaybackQueue *m_queue;
    };

    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QueueDevice> m_device;
    PlaybackQueue *m_queue = nullptr;
};

} // namespace orvane::platform
