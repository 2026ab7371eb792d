#pragma once
// The sound device through Qt Multimedia (Int16, mono, 22050 Hz). Samples are
// pushed to the device on every pump, as much as it has room for, so that an
// underrun simply ends when more audio arrives.
#include <QIODevice>
#include <memory>
#include <vector>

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
    void pump() override;

private:
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_device = nullptr; // owned by m_sink
    PlaybackQueue *m_queue = nullptr;
    std::vector<int16_t> m_buffer;
};

} // namespace orvane::platform
