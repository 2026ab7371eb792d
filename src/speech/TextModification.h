#pragma once
// One replacement made while processing a text for speech: a range of the
// original text became a range of the processed string. The list of them, in
// ascending order of both locations, maps locations between the two.
#include "platform/foundation/Range.h"

#include <QString>

#include <cstdint>

namespace orvane {

enum TextModificationType : uint64_t {
    /// A control tag's run (or an empty range where a detected language run
    /// starts) became the commands emitted there, possibly none.
    TextModificationTypeSpeechCommands = 0,
    /// Matched words became their custom pronunciation, possibly empty.
    TextModificationTypeCustomPronunciation = 1,
    /// Skipped text became one space.
    TextModificationTypeSkippedText = 2,
    /// Empty, just after a "[" of the user's text: the space inserted there.
    TextModificationTypeDisabledSpeechCommand = 3,
};

struct TextModification {
    platform::Range originalRange;
    platform::Range processedStringRange;
    TextModificationType modificationType = TextModificationTypeSpeechCommands;

    /// "originalRange - {5, 1}  processedStringRange - {5, 19} modificationType - 0"
    QString description() const;
};

} // namespace orvane
