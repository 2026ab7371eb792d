#pragma once
// The sound device through Qt Multimedia (Int16, mono, 22050 Hz). Samples are
// pushed to the device on every pump, as much as it has room for, so that an
// underrun simply ends when more audio arrives.
//
// A device that stops working while it plays (its sound server went away, it was
// unplugged or removed) is reported once through the failure handler, from the
// next pump: Qt tells of some of these by a stopped state with an error, of others
// only by a stream that no longer takes data, and a device that takes nothing for
// StallTimeoutMs while audio waits counts as gone as well.
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QIODevice>
#include <QString>
#include <memory>
#include <vector>

#include "AudioSink.h"

class QAudioSink;

namespace orvane::platform {

class QtAudioSink final : public AudioSink {
public:
    /// Longest time the device may take nothing while audio waits for it.
    static constexpr int StallTimeoutMs = 5000;

    /// Plays to the system's default output.
    QtAudioSink();
    /// Plays to `device` (a null device: the default output).
    explicit QtAudioSink(const QAudioDevice &device);
    ~QtAudioSink() override;

    bool start(PlaybackQueue *queue) override;
    void suspend() override;
    void resume() override;
    void stop() override;
    uint64_t playedSamples() const override;
    void pump() override;

private:
    void checkDevice();

    QAudioDevice m_requestedDevice;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_device = nullptr; // owned by m_sink
    PlaybackQueue *m_queue = nullptr;
    std::vector<int16_t> m_buffer;
    QString m_failure;
    bool m_suspended = false;
    qint64 m_lastProcessed = -1;
    QElapsedTimer m_sinceProgress;
};

} // namespace orvane::platform
