#pragma once
// A document's text without its control tags, for the RTF and plain-text exports
// and the window's command that removes every tag.
#include "platform/foundation/AttributedString.h"

namespace orvane {

class RTFExporter {
public:
    RTFExporter() = delete;

    /// The runs of `text` that carry no attachment (the tags are attachments), in order.
    static platform::AttributedString stringByRemovingTags(const platform::AttributedString &text);
};

} // namespace orvane
