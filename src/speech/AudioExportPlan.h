#pragma once
// What an audio export will speak, worked out on the main thread the moment the
// export starts: the document's tagged text is processed as reading aloud would
// process it (tags, tag values, custom tag templates, the settings, the voices
// and the custom pronunciations as they are at that moment), and each segment is
// kept as the string to speak with its voice, rate, volume and character mode.
// Edits made while the export runs change nothing in it.
#include <QString>

#include <cstdint>
#include <vector>

#include "TTSVoice.h"
#include "platform/foundation/AttributedString.h"

namespace orvane {

class PronunciationsManager;
class VoicesManager;

struct AudioExportSegment {
    /// The segment's part of the processed text, embedded commands included.
    QString text;
    TTSVoicePtr voice;
    double rate = 0;
    double volume = 1;
    bool characterMode = false;
    /// Where the segment starts in the processed text.
    uint64_t processedLocation = 0;
};

struct AudioExportPlan {
    std::vector<AudioExportSegment> segments;
    /// Length of the whole processed text (UTF-16 units).
    uint64_t outputLength = 0;
    /// No voice is installed, so nothing could be processed.
    bool noVoice = false;

    /// Processes `text` for plain reading with tags honoured (main thread).
    static AudioExportPlan make(const platform::AttributedString &text, VoicesManager *voicesManager,
                                PronunciationsManager *pronunciationsManager, bool useLanguageAutoDetection);
};

} // namespace orvane
