#pragma once
// A run of one speech attribute value (language code, voice identifier, rate,
// volume or character mode) over the original text.
#include "platform/foundation/Range.h"

namespace orvane {

template <class Value>
struct SpeechAttributeRange {
    platform::Range range;
    Value value;
};

} // namespace orvane
