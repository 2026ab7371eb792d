#pragma once
// Draws the start of a text as a page: fonts, sizes, bold and italic, colours,
// underline, strikethrough and paragraph alignment, on a white page with a thin
// frame, scaled so that the page's larger side has the asked size.
#include "platform/foundation/AttributedString.h"

#include <QImage>
#include <QSizeF>

namespace orvane::plugins {

class ThumbnailRenderer {
public:
    ThumbnailRenderer() = delete;

    /// The page in points (a little smaller than a letter page, same shape, so
    /// text stays readable in large thumbnails).
    static constexpr QSizeF PageSize{420, 544};
    static constexpr qreal Margin = 28;
    /// More characters than this never fit on the page at any sensible size.
    static constexpr qsizetype MaximumCharacters = 20000;

    /// The page of `text`, `size` pixels high (its width in proportion); a null
    /// image when `size` is not positive.
    static QImage render(const platform::AttributedString &text, int size);
};

} // namespace orvane::plugins
