#pragma once
// The formatting found at the caret or over a selection, as the editor reports it
// to the formatting bar. A value that differs across the selection is "mixed":
// a null string, size 0, no colour, trait bit 0, underline false or an alignment
// of all bits set.
#include "platform/foundation/Color.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <optional>

namespace orvane {

struct TextFormattingState {
    static constexpr uint64_t MixedAlignment = std::numeric_limits<uint64_t>::max();
    /// The marker format of a paragraph without a list.
    static inline const QString ListMarkerFormatNone = QStringLiteral("ListMarkerFormatNone");

    QString family;
    QString typeface;
    double size = 0.0;
    std::optional<platform::Color> color;
    std::optional<platform::Color> backgroundColor;
    /// Font trait mask: bold 0x2, italic 0x1.
    uint64_t traits = 0;
    bool underline = false;
    /// Left 0, right 1, centre 2, justified 3, natural 4.
    uint64_t alignment = 0;
    /// "1.0", "1.5" …
    QString spacing;
    QString markerFormat;
};

} // namespace orvane
