#pragma once
// Where the worker puts one utterance: audio for the speakers (PlaybackQueue) or
// an AIFF file (AiffFileOutput). All writing happens on the worker thread.
#include <cstddef>
#include <cstdint>

#include "platform/foundation/Range.h"

namespace orvane::platform {

/// A word or sentence boundary at a sample of the utterance.
struct SpeechEvent {
    enum class Kind { Word, Sentence };
    Kind kind = Kind::Word;
    /// Sample of the utterance (counted from its first sample) at which it is heard.
    uint64_t sample = 0;
    /// UTF-16 range in the string handed to the channel (words only).
    Range range;
};

class SpeechOutput {
public:
    virtual ~SpeechOutput() = default;
    /// False while the output holds as much as it should before it is consumed.
    virtual bool canAccept() const = 0;
    virtual void writeSamples(const int16_t *samples, size_t count) = 0;
    /// Silence of `count` samples, written without allocating it whole.
    virtual void writeSilence(uint64_t count) = 0;
    virtual void addEvent(const SpeechEvent &event) = 0;
    /// The utterance is complete.
    virtual void finish() = 0;
    /// The utterance was stopped; nothing more will be written.
    virtual void abandon() = 0;
};

} // namespace orvane::platform
