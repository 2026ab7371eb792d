#pragma once
// Paragraph ranges of a text, each with its terminator ("\n", "\r", "\r\n" or
// U+2029): the formatting and list commands change whole paragraphs.
#include "platform/foundation/Range.h"

#include <QString>

#include <functional>

namespace orvane::ParagraphRanges {

/// The paragraphs that `range` touches, terminators included; at the end of a text
/// that ends with a terminator, the empty last paragraph there.
platform::Range paragraphRangeForRange(const QString &text, platform::Range range);
/// The paragraph (with terminator) that starts at or contains `location`.
platform::Range paragraphAt(const QString &text, uint64_t location);
/// Calls `visit` with each paragraph from the start of the text whose range
/// (terminator included) intersects `range`, until it returns false or the first
/// paragraph after them. An empty `range` intersects the paragraph holding it.
void forEachParagraphIn(const QString &text, platform::Range range,
                        const std::function<bool(platform::Range paragraph)> &visit);
/// The line ranges (without terminator) of `range`'s paragraphs.
void forEachLine(const QString &text, platform::Range range, const std::function<void(platform::Range line)> &visit);

} // namespace orvane::ParagraphRanges
