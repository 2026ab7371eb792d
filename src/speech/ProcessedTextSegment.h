#pragma once
// One stretch of the processed string spoken with one voice: the playback engine
// and the audio exporter speak one segment at a time on a channel of its voice.
#include "platform/foundation/Range.h"
#include "tags/OVVoiceIdentifier.h"

#include <QString>

namespace orvane {

struct ProcessedTextSegment {
    /// UTF-16 range of the processed string.
    platform::Range range;
    /// An installed voice's identifier.
    OVVoiceIdentifierPtr voiceIdentifier;

    /// "ProcessedTextSegment(0x…): range = {0, 12}; voiceIdentifier = …"
    QString description() const;
};

} // namespace orvane
