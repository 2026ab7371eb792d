#pragma once
// The interface of a speech engine behind the layer. The layer calls
// `synthesize` on its one worker thread only; `listVoices` may come from any thread.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::platform {

/// A voice as the engine lists it (before the layer adds variants and descriptions).
struct BackendVoice {
    /// What the engine selects the voice by, e.g. "gmw/en-US".
    QString name;
    QString displayName;
    /// Language tag in the engine's spelling, e.g. "en-us".
    QString languageTag;
    int16_t gender = 1;
    int16_t age = 0;
};

/// One run of text to synthesise with the settings in force.
struct SynthesisRequest {
    QString voiceName;
    QString text;
    /// Words per minute, already limited to what the engine can do.
    double rate = 175;
    /// Spell character by character.
    bool literal = false;
    /// Read numbers digit by digit.
    bool digitsLiteral = false;
    /// 0…100, 50 is the voice's own pitch and pitch range.
    double pitchBase = 50;
    double pitchMod = 50;
    /// The run ends with sentence or clause punctuation: keep the pause it asks for
    /// (engines drop the pause at the end of a text otherwise).
    bool endPause = false;
};

/// Receives what the engine produces for one request, on the worker thread.
class SynthesisSink {
public:
    virtual ~SynthesisSink() = default;
    /// Returns false when synthesis should stop (the utterance was cancelled).
    virtual bool samples(const int16_t *data, size_t count) = 0;
    /// A word starts at `sample` (counted from the start of this request), at code
    /// point `codePoint` (0-based) of the request's text, `length` code points long.
    virtual void word(uint64_t sample, uint32_t codePoint, uint32_t length) = 0;
    /// A sentence starts at `sample`.
    virtual void sentence(uint64_t sample) = 0;
};

class SynthesizerBackend {
public:
    virtual ~SynthesizerBackend() = default;
    /// Prefix of voice identifiers, e.g. "espeak-ng".
    virtual QString synthesizerName() const = 0;
    /// Four-character creator code of the engine's voices.
    virtual QString creatorCode() const = 0;
    /// The installed voices; empty when the engine cannot be started.
    virtual std::vector<BackendVoice> listVoices() = 0;
    /// Synthesises one request; false when the engine failed (not when cancelled).
    virtual bool synthesize(const SynthesisRequest &request, SynthesisSink &sink) = 0;
};

} // namespace orvane::platform
