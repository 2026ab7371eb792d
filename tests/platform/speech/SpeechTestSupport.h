#pragma once
// A channel over a chosen engine and sink that records what it reports.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/speech/SpeechSynthesizer.h"

namespace orvane::test {

/// Runs the event loop until `condition` holds or `timeoutMs` have passed.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

struct RecordingChannel {
    explicit RecordingChannel(platform::SpeechSynthesizer &synthesizer, const platform::SpeechVoiceSpec *voice = nullptr);
    ~RecordingChannel();

    platform::SpeechStatusInfo status() const;
    /// The words reported so far, as the text they cover.
    QStringList wordTexts() const;

    platform::SpeechSynthesizer &synthesizer;
    platform::SpeechChannel channel = 0;
    QString lastText;
    std::vector<platform::Range> words;
    int doneCount = 0;
};

/// Samples of an AIFF (or any) file read back with libsndfile; empty when unreadable.
std::vector<int16_t> readSamples(const QString &path, int *sampleRate = nullptr);

} // namespace orvane::test
