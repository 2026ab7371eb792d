#pragma once
// The text storage of the find and replace fields: it keeps characters and tags
// but no formatting. Whatever attributes text brings in (typed, pasted, set), the
// font becomes the user font at the standard size and the paragraph style,
// colours, strikethrough, underline and shadow are dropped, so a pattern is
// plain text in one font plus its tags.
#include "platform/foundation/TextStorage.h"

namespace orvane {

class OVAttributedTextStorage : public platform::TextStorage {
public:
    /// The point size of the fields' font.
    static constexpr double StandardFontSize = 13.0;

    OVAttributedTextStorage() = default;

    bool replaceCharacters(platform::Range range, const platform::AttributedString &string) override;
    using platform::TextStorage::replaceCharacters;
    bool setAttributes(const platform::Attributes &attributes, platform::Range range) override;
    bool addAttributes(const platform::Attributes &attributes, platform::Range range) override;
    bool addAttribute(const QString &name, const platform::AttributeValue &value, platform::Range range) override;

    /// `attributes` as the fields keep them: the user font, no formatting.
    static platform::Attributes cleanedAttributes(const platform::Attributes &attributes);
};

} // namespace orvane
