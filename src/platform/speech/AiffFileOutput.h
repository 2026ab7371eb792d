#pragma once
// Writes an utterance to an AIFF file (Int16 mono, 22050 Hz) through libsndfile.
// Word reports go out as they are synthesised; the end is reported once the
// file is complete and closed.
#include <QString>
#include <atomic>
#include <functional>

#include "SpeechOutput.h"

namespace orvane::platform {

class AiffFileOutput final : public SpeechOutput {
public:
    /// `onWord` and `onDone` are called on the worker thread. `cancelled` and `paused`
    /// are watched while long silences are written.
    AiffFileOutput(std::function<void(Range)> onWord, std::function<void()> onDone,
                   const std::atomic<bool> *cancelled, const std::atomic<bool> *paused);
    ~AiffFileOutput() override;

    /// Creates (or replaces) the file; false with a log line when that fails.
    bool open(const QString &path);

    bool canAccept() const override;
    void writeSamples(const int16_t *samples, size_t count) override;
    void writeSilence(uint64_t count) override;
    void addEvent(const SpeechEvent &event) override;
    void finish() override;
    void abandon() override;

private:
    void close();

    void *m_file = nullptr; // SNDFILE*
    QString m_path;
    bool m_failed = false;
    std::function<void(Range)> m_onWord;
    std::function<void()> m_onDone;
    const std::atomic<bool> *m_cancelled;
    const std::atomic<bool> *m_paused;
};

} // namespace orvane::platform
