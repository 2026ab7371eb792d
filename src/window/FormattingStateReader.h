#pragma once
// Reads the formatting state of an editor's text: at the caret from the typing
// attributes (completed with the default font and the colour of the text before
// any tags), over a selection from every run of every selected range. A family
// that is not installed is reported as the family the text is shown in.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/ParagraphStyle.h"
#include "window/TextFormattingState.h"

#include <QList>

#include <functional>

namespace orvane {

class FontCatalog;

class FormattingStateReader {
public:
    struct Defaults {
        platform::FontDescriptor typingFont;
        platform::Color foregroundColor;
        /// The editor's default paragraph style, when it has one.
        std::optional<platform::ParagraphStyle> paragraphStyle;
    };

    FormattingStateReader(const platform::AttributedString &text, const FontCatalog &catalog, Defaults defaults);

    /// The state at a caret at `location`; `attributes` (the typing attributes)
    /// get the default font and, when they have none, the text colour.
    TextFormattingState stateAtCaret(uint64_t location, platform::Attributes &attributes) const;
    /// The state over `ranges` (the first not empty); `attributes` get the default
    /// font when they have none.
    TextFormattingState stateOverRanges(const QList<platform::Range> &ranges, platform::Attributes &attributes) const;

    /// The line-height multiple with one decimal, no multiple counting as 1.0.
    static QString spacingString(const platform::ParagraphStyle &style);
    /// The colour typed text takes at `location` when the typing attributes have
    /// none: that of the nearest character that is not a tag.
    platform::Color currentForegroundColor(uint64_t location) const;
    /// The innermost list's format, or none.
    static QString markerFormatOf(const platform::ParagraphStyle *style);

private:
    void walkParagraphs(platform::Range range,
                        const std::function<bool(const platform::ParagraphStyle &style)> &visit) const;

    const platform::AttributedString &m_text;
    const FontCatalog &m_catalog;
    Defaults m_defaults;
};

} // namespace orvane
