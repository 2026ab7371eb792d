#pragma once
#include <cstdint>

namespace orvane {

/// How a text is processed for speech.
enum SpeechPlayMode : uint64_t {
    SpeechPlayModeNormal = 0,
    /// Fast forward: rates doubled and silences halved in the emitted commands,
    /// rate queries doubled; the recorded runs keep the written values.
    SpeechPlayModeForward = 1,
    /// Rewind: processed exactly like the normal mode.
    SpeechPlayModeRewind = 2,
};

} // namespace orvane
