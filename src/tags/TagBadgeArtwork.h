#pragma once
// The drawing pieces every tag badge is made of: the outline of a scope (a
// rounded rectangle for a global tag, round on the left for an opening tag and
// on the right for a closing one), artwork drawn aspect-fit and centred, SVG
// artwork from the application's resources (recoloured for the black and white
// symbols), text symbols, and the badge itself: the outline filled with a
// colour, the shading mask over it and a symbol in the middle. Custom tags,
// the built-in tag classes and flags all use these, so every badge has the same
// shape and finish.
#include "tags/TagArtwork.h"

#include <QColor>
#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvane {

class TagBadgeArtwork {
public:
    /// The font of badge text (letters of voice badges, text symbols, codes).
    static QString fontFamily();

    /// The outline of a badge of `scope` filling `rect`; empty for a scope other than 1 to 3.
    static QPainterPath outline(const QRectF &rect, uint64_t scope);

    /// The aspect-fit ratio of `source` into `target`: the smaller of the two
    /// side ratios; 1.0 (and a log line) when a source side is 0.
    static double proportionalScale(const QSizeF &source, const QSizeF &target);
    /// Draws `artwork` aspect-fit and centred in `target`.
    static void drawAspectFit(QPainter &painter, const TagArtwork &artwork, const QRectF &target);

    /// A badge: the scope's outline filled with `fill`, the mask drawn over it
    /// aspect-fit, then the symbol aspect-fit. For a scope other than 1 to 3 only
    /// the symbol is drawn.
    static void drawBadge(QPainter &painter, const QRectF &rect, uint64_t scope, const QColor &fill,
                          const TagArtwork &mask, const TagArtwork &symbol);
    /// The same as artwork on the base size.
    static TagArtwork badge(const QString &name, uint64_t scope, const QColor &fill, const TagArtwork &mask,
                            const TagArtwork &symbol);

    /// SVG artwork from a file or resource path at the SVG's own size; `recolour`
    /// replaces the artwork's black (#000000) with that colour. Null when the file
    /// is missing or not a valid SVG.
    static TagArtwork svg(const QString &name, const QString &path, std::optional<QColor> recolour = std::nullopt);
    /// A symbol on the base size: an icon (square SVG) centred at the symbol size.
    static TagArtwork iconSymbol(const QString &name, const QString &path, const QColor &colour);
    /// A symbol on the base size: bold text, one line, centred, sized to fit.
    static TagArtwork textSymbol(const QString &name, const QString &text, const QColor &colour);

    /// `text` in bold badge type at `pixelSize` units as an outline whose origin is
    /// the left end of the baseline (scales cleanly to any density).
    static QPainterPath textPath(const QString &text, double pixelSize);
    /// Width and line height of `text` in bold badge type at `pixelSize` units.
    static QSizeF measureText(const QString &text, double pixelSize);
    /// The ascent of bold badge type at `pixelSize` units.
    static double textAscent(double pixelSize);
    static double capHeight(double pixelSize);
};

} // namespace orvane
