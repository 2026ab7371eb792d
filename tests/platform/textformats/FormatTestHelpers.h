/*
 * Reads one attribute of an AttributedString at a character index. It returns the font or
 * paragraph style, default-constructed when absent, or an optional color. Tests can then compare
 * attributes directly without unpacking AttributeValue.
 */
#pragma once
// Attribute look-ups shared by the text-format tests.
#include "platform/foundation/AttributedString.h"

#include <optional>

namespace orvane::test {

inline platform::FontDescriptor fontAt(const platform::AttributedString &text, qsizetype index)
{
    const platform::AttributeValue v = text.attributeAt(platform::AttributeName::Font, uint64_t(index));
    // A missing font gives FontDescriptor(), so checks such as isBold read false rather than
    // crashing.
    return v.font() ? *v.font() : platform::FontDescriptor();
}

inline platform::ParagraphStyle styleAt(const platform::AttributedString &text, qsizetype index)
{
    const platform::AttributeValue v = text.attributeAt(platform::AttributeName::ParagraphStyle, uint64_t(index));
    return v.paragraphStyle() ? *v.paragraphStyle() : platform::ParagraphStyle();
}

inline std::optional<platform::Color> colorAt(const platform::AttributedString &text, const QString &name,
                                              qsizetype index)
{
    const platform::AttributeValue v = text.attributeAt(name, uint64_t(index));
    return v.color() ? std::optional<platform::Color>(*v.color()) : std::nullopt;
}

} // namespace orvane::test
