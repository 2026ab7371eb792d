#pragma once
// A named piece of tag artwork that can be drawn at any size without loss: a
// badge's mask, a symbol, a flag, a tag class's badge. Artwork is kept as
// drawing instructions (SVG or painter calls), so a badge drawn at scale 800 is
// as sharp as one at scale 100; it is turned into pixels only when a tag image
// is made. Copies share the drawing. Main thread only (SVG renderers are not
// shared between threads).
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

namespace orvane {

class TagArtwork {
public:
    /// Draws the artwork stretched into `target` (painter units).
    using Paint = std::function<void(QPainter &painter, const QRectF &target)>;

    /// The null artwork: nothing to draw.
    TagArtwork() = default;
    /// Artwork of `name` with a natural size in points, drawn by `paint`.
    TagArtwork(QString name, QSizeF naturalSize, Paint paint);

    /// A bitmap as artwork (drawn scaled and smoothed); null for a null image.
    static TagArtwork fromImage(const QImage &image, const QString &name = QString());
    /// The bitmap of artwork made from one; null for drawn artwork.
    const QImage &bitmap() const { return m_bitmap; }

    bool isNull() const { return !m_paint || m_size.isEmpty(); }
    /// The resource name it was made for (e.g. "Tag_Rate_Global").
    const QString &name() const { return m_name; }
    /// The natural size in points (gives the aspect ratio for aspect-fit drawing).
    QSizeF size() const { return m_size; }

    /// Draws into `target`, stretched to it; nothing for null artwork.
    void draw(QPainter &painter, const QRectF &target) const;
    /// The artwork at its natural size and `devicePixelRatio` pixels per point.
    QImage toImage(double devicePixelRatio = 1.0) const;

private:
    QString m_name;
    QSizeF m_size;
    std::shared_ptr<const Paint> m_paint;
    QImage m_bitmap;
};

} // namespace orvane
