/*
 * Works out the point size and pixel density of a tag image from a scale percentage and three
 * flags, then paints into a bitmap of that size. The constructor first replaces an out-of-range
 * scale, then puts the scale into either the size or the density. It then multiplies the density
 * for a second representation and for the grade. makeImage and the static paintedImage share one
 * drawing path.
 */
#include "tags/TagImageSizing.h"

#include "platform/foundation/Log.h"
#include "tags/TagsStateDirector.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <mutex>

namespace orvane {

uint64_t TagImageSizing::drawableScale(uint64_t scale)
{
    // For example, 0 or 900 becomes the default scale, while 150 stays 150.
    return scale >= 1 && scale <= MaxScale ? scale : TagsStateDirector::DefaultScaleFactor;
}

TagImageSizing::TagImageSizing(uint64_t scale, bool needScaleSize, bool needAddGrade, bool multipleRepresentation)
    : m_scale(drawableScale(scale))
{
    const double factor = double(m_scale) / 100.0;
    if (needScaleSize) {
        // For example, scale 150 with a scaled size gives 42 × 27 points at density 1, which is 42
        // × 27 pixels.
        m_units = QSizeF(BaseWidth * factor, BaseHeight * factor);
        m_density = 1.0;
    } else {
        m_units = QSizeF(BaseWidth, BaseHeight);
        // Scale 150 in the text gives 28 × 18 points at density 3, and grade makes it 12, which is
        // 336 × 216 pixels. A multiple-representation image starts at 1.5 and is doubled to 3
        // below.
        m_density = multipleRepresentation ? factor : 2.0 * factor;
    }
    if (multipleRepresentation)
        m_density *= 2.0; // the second, finer representation
    if (needAddGrade)
        m_density *= 4.0;
}

QSize TagImageSizing::pixels() const
{
    // Fractions are cut, not rounded: scale 125 with a scaled size is 35 × 22.5 points, which
    // becomes 35 × 22 pixels.
    return QSize(int(std::trunc(m_units.width() * m_density)), int(std::trunc(m_units.height() * m_density)));
}

QImage TagImageSizing::makeImage(const std::function<void(QPainter &painter, const QRectF &units)> &paint) const
{
    return paintedImage(m_units, m_density, paint);
}

QImage TagImageSizing::paintedImage(const QSizeF &units, double density,
                                    const std::function<void(QPainter &painter, const QRectF &units)> &paint)
{
    // Written as !(density > 0), this test also rejects NaN.
    if (!(density > 0))
        return {};
    // Badges hold text, and type needs the application's font database.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        static std::once_flag logged;
        std::call_once(logged, [] { OV_LOG(QStringLiteral("Tag images need a QGuiApplication; none are drawn.")); });
        return {};
    }
    const QSize size(int(std::trunc(units.width() * density)), int(std::trunc(units.height() * density)));
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The device pixel ratio makes the painter scale by the density, so paint draws in units, and
    // it makes the image report its point size.
    image.setDevicePixelRatio(density);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    paint(painter, QRectF(QPointF(0, 0), units));
    return image;
}

} // namespace orvane
