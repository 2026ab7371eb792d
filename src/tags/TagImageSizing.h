#pragma once
// The size of a tag image: its units (points), its pixel density and its bitmap.
//
// Units are the 28 × 18 point base size, times scale / 100 when the image's
// size follows the scale (drag images); otherwise the image keeps the base size
// and the scale goes into the pixel density (images in the text, 2 × scale / 100
// pixels per point, so a badge stays sharp when the view is zoomed to that
// scale). Language and voice badges below scale 300 get four times that
// density. The bitmap has truncate(units × density) pixels on each side and
// carries the density as its device pixel ratio, so its device-independent
// size is the image's point size.
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <functional>

class QPainter;

namespace orvane {

class TagImageSizing {
public:
    static constexpr double BaseWidth = 28.0;
    static constexpr double BaseHeight = 18.0;
    /// The largest scale drawn; a scale of 0 or above it is drawn at the
    /// director's default scale instead (a value from a file cannot ask for a
    /// bitmap of any size).
    static constexpr uint64_t MaxScale = 800;

    /// `multipleRepresentation`: a palette or menu image, drawn at twice the
    /// density of its first representation (Qt keeps one bitmap per image; the
    /// finer one is kept and scaled down on low-density screens).
    TagImageSizing(uint64_t scale, bool needScaleSize, bool needAddGrade, bool multipleRepresentation = false);

    /// The scale that is drawn for a requested one (see MaxScale).
    static uint64_t drawableScale(uint64_t scale);

    uint64_t scale() const { return m_scale; }
    QSizeF units() const { return m_units; }
    double density() const { return m_density; }
    QSize pixels() const;

    /// A transparent bitmap of this size, painted by `paint` in units (the
    /// painter is antialiased and already scaled by the density); null when the
    /// bitmap would be empty or the process has no QGuiApplication (no fonts).
    QImage makeImage(const std::function<void(QPainter &painter, const QRectF &units)> &paint) const;
    /// The same for any size in units and density.
    static QImage paintedImage(const QSizeF &units, double density,
                               const std::function<void(QPainter &painter, const QRectF &units)> &paint);

private:
    uint64_t m_scale;
    QSizeF m_units;
    double m_density;
};

} // namespace orvane
