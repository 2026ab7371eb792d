#pragma once
// The paragraph attributes of a text run: alignment, spacings, indents, tab stops
// and text lists. A value; its text lists are shared objects compared by identity.
#include "TextList.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvane::platform {

/// Text alignment in the platform's numbering.
enum class TextAlignment : uint8_t { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };

/// Base writing direction: natural (-1, from the text), left to right, right to left.
enum class WritingDirection : int8_t { Natural = -1, LeftToRight = 0, RightToLeft = 1 };

struct TextTab {
    TextAlignment alignment = TextAlignment::Left;
    double location = 0.0;
    friend bool operator==(const TextTab &, const TextTab &) = default;
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    double lineSpacing = 0.0;
    double paragraphSpacing = 0.0;
    double paragraphSpacingBefore = 0.0;
    double headIndent = 0.0;
    double tailIndent = 0.0;
    double firstLineHeadIndent = 0.0;
    /// 0 means no multiple.
    double lineHeightMultiple = 0.0;
    double minimumLineHeight = 0.0;
    /// 0 means no maximum.
    double maximumLineHeight = 0.0;
    /// 0 means the default tab stops only.
    double defaultTabInterval = 0.0;
    /// 0 wraps at words (the platform's default line-break mode).
    int lineBreakMode = 0;
    WritingDirection baseWritingDirection = WritingDirection::Natural;
    /// Tab stops ordered by location; by default twelve left tabs every 28 points.
    std::vector<TextTab> tabStops = defaultTabStops();
    /// The lists this paragraph belongs to, outermost first.
    std::vector<std::shared_ptr<TextList>> textLists;

    /// The platform's default paragraph style (natural alignment, default tabs).
    static ParagraphStyle defaultStyle() { return ParagraphStyle(); }
    static std::vector<TextTab> defaultTabStops();

    /// Replaces the tab stops, keeping them ordered by location.
    void setTabStops(std::vector<TextTab> tabs);
    void addTabStop(TextTab tab);
    void removeTabStop(const TextTab &tab);

    /// Every field equal; text lists by identity.
    friend bool operator==(const ParagraphStyle &, const ParagraphStyle &) = default;
};

} // namespace orvane::platform
