/*
 * Builds badges as TagArtwork whose paint functions call back into these helpers, so nothing is
 * rasterised until a tag image is made. Text is laid out in one bold reference font at 100 pixels,
 * and every size and path is scaled linearly from it. SVG files are read into shared renderers
 * that stretch to their target, while drawAspectFit keeps proportions separately. A badge redraws
 * its outline, mask and symbol on each call, at whatever rectangle it is given.
 */
#include "tags/TagBadgeArtwork.h"

#include "platform/foundation/Log.h"
#include "tags/TagImageSizing.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace orvane {

namespace {

// Type is measured at this size and scaled linearly, so text keeps its shape at
// any density and size.
constexpr double ReferencePixelSize = 100.0;
// Icons are drawn in a square of this side (points) in the middle of the base size.
constexpr double IconSide = 12.6;
// The text symbols' capitals are this tall and their lines at most this wide.
constexpr double SymbolCapHeight = 9.0;
constexpr double SymbolMaxWidth = 19.0;

QFont referenceFont()
{
    QFont font(TagBadgeArtwork::fontFamily());
    font.setPixelSize(int(ReferencePixelSize));
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

std::shared_ptr<QSvgRenderer> loadSvg(const QString &path, std::optional<QColor> recolour)
{
    QFile file(path);
    // A file that cannot be opened yields no renderer and no log line; only an invalid SVG is
    // logged.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray data = file.readAll();
    if (recolour)
        data.replace("#000000", recolour->name(QColor::HexRgb).toLatin1());
    auto renderer = std::make_shared<QSvgRenderer>(data);
    if (!renderer->isValid()) {
        OV_LOG(QStringLiteral("Tag artwork '%1' is not a valid SVG image.").arg(path));
        return nullptr;
    }
    // Rendering stretches to the target rectangle; callers that keep proportions go through
    // drawAspectFit.
    renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
    return renderer;
}

} // namespace

QString TagBadgeArtwork::fontFamily() { return QStringLiteral("DejaVu Sans"); }

QPainterPath TagBadgeArtwork::outline(const QRectF &rect, uint64_t scope)
{
    // Corner radii of 2.75 points at the base size; the round end of a local tag
    // is a half circle of the full height. Drawn with y growing downwards; the
    // shapes are symmetric top to bottom.
    const double w = rect.width(), h = rect.height();
    // The corner radii are fixed fractions of the width and height, and the round end's radius is
    // half the height, so the shape scales with the rectangle; dx insets the round side by a
    // width-proportional amount.
    const double rx = w * 0.09821428571428571, ry = h * 0.1527777777777778, r = h / 2, dx = w / 560;
    QPainterPath path;
    switch (scope) {
    case 1: {
        // k places the Bézier control points along each corner's edges.
        constexpr double k = 0.4;
        path.moveTo(rx, 0);
        path.lineTo(w - rx, 0);
        path.cubicTo(w - k * rx, 0, w, k * ry, w, ry);
        path.lineTo(w, h - ry);
        path.cubicTo(w, h - k * ry, w - k * rx, h, w - rx, h);
        path.lineTo(rx, h);
        path.cubicTo(k * rx, h, 0, h - k * ry, 0, h - ry);
        path.lineTo(0, ry);
        path.cubicTo(0, k * ry, k * rx, 0, rx, 0);
        break;
    }
    case 2: {
        constexpr double k = 0.35;
        path.moveTo(dx + r, 0);
        path.lineTo(w - rx, 0);
        path.cubicTo(w - k * rx, 0, w, k * ry, w, ry);
        path.lineTo(w, h - ry);
        path.cubicTo(w, h - k * ry, w - k * rx, h, w - rx, h);
        path.lineTo(dx + r, h);
        // A clockwise half circle runs from the bottom through the left back to the top, ending at
        // the start point.
        path.arcTo(QRectF(dx, 0, 2 * r, 2 * r), 270, -180);
        break;
    }
    case 3: {
        constexpr double k = 0.35;
        path.moveTo(w - r, h);
        path.lineTo(dx + rx, h);
        path.cubicTo(dx + k * rx, h, dx, h - k * ry, dx, h - ry);
        path.lineTo(dx, ry);
        path.cubicTo(dx, k * ry, k * rx, 0, dx + rx, 0);
        path.lineTo(w - r, 0);
        path.arcTo(QRectF(w - 2 * r, 0, 2 * r, 2 * r), 90, -180);
        break;
    }
    default:
        // There is no path for an unknown scope, which makes drawBadge skip both the fill and the
        // mask.
        return {};
    }
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path.translated(rect.topLeft());
}

double TagBadgeArtwork::proportionalScale(const QSizeF &source, const QSizeF &target)
{
    if (source.width() == 0 || source.height() == 0) {
        OV_LOG(QStringLiteral("In fuction \"proportionalScaleOfSize:intoSize:\" get scaleSize with zero value."));
        return 1.0;
    }
    // For a 30 by 20 source in a 60 by 60 target the ratios are 2 and 3, so 2 is used and the
    // artwork is drawn 60 by 40.
    return std::min(target.width() / source.width(), target.height() / source.height());
}

void TagBadgeArtwork::drawAspectFit(QPainter &painter, const TagArtwork &artwork, const QRectF &target)
{
    if (artwork.isNull())
        return;
    const double ratio = proportionalScale(artwork.size(), target.size());
    const QSizeF size = artwork.size() * ratio;
    // Continuing that example with the target at 0,0, the 20 spare points of height split evenly,
    // putting the origin at 0,10.
    const QPointF origin(target.x() + (target.width() - size.width()) / 2,
                         target.y() + (target.height() - size.height()) / 2);
    artwork.draw(painter, QRectF(origin, size));
}

void TagBadgeArtwork::drawBadge(QPainter &painter, const QRectF &rect, uint64_t scope, const QColor &fill,
                                const TagArtwork &mask, const TagArtwork &symbol)
{
    const QPainterPath shape = outline(rect, scope);
    // The mask is drawn only over a filled outline; the symbol is drawn in every case.
    if (!shape.isEmpty()) {
        painter.fillPath(shape, fill);
        drawAspectFit(painter, mask, rect);
    }
    drawAspectFit(painter, symbol, rect);
}

TagArtwork TagBadgeArtwork::badge(const QString &name, uint64_t scope, const QColor &fill, const TagArtwork &mask,
                                  const TagArtwork &symbol)
{
    // The lambda holds copies of the mask and symbol, which share their drawing with the
    // originals.
    return TagArtwork(name, QSizeF(TagImageSizing::BaseWidth, TagImageSizing::BaseHeight),
                      [scope, fill, mask, symbol](QPainter &painter, const QRectF &target) {
                          drawBadge(painter, target, scope, fill, mask, symbol);
                      });
}

TagArtwork TagBadgeArtwork::svg(const QString &name, const QString &path, std::optional<QColor> recolour)
{
    const std::shared_ptr<QSvgRenderer> renderer = loadSvg(path, recolour);
    if (!renderer)
        return {};
    // The view box gives the natural size, and every copy of the artwork shares the renderer.
    return TagArtwork(name, renderer->viewBoxF().size(), [renderer](QPainter &painter, const QRectF &target) {
        renderer->render(&painter, target);
    });
}

TagArtwork TagBadgeArtwork::iconSymbol(const QString &name, const QString &path, const QColor &colour)
{
    const TagArtwork icon = svg(name, path, colour);
    if (icon.isNull())
        return {};
    const QSizeF base(TagImageSizing::BaseWidth, TagImageSizing::BaseHeight);
    return TagArtwork(name, base, [icon, base](QPainter &painter, const QRectF &target) {
        // The icon's square, scaled with the symbol.
        const double fx = target.width() / base.width(), fy = target.height() / base.height();
        // The square keeps IconSide points per base point: a target twice the base size gets a
        // square of side 25.2, centred the same way.
        const QRectF square((base.width() - IconSide) / 2 * fx, (base.height() - IconSide) / 2 * fy, IconSide * fx,
                            IconSide * fy);
        drawAspectFit(painter, icon, square.translated(target.topLeft()));
    });
}

TagArtwork TagBadgeArtwork::textSymbol(const QString &name, const QString &text, const QColor &colour)
{
    if (text.isEmpty())
        return {};
    // Sized so capitals are SymbolCapHeight tall: if the cap height at 100 pixels were 70,
    // pixelSize would be 100 * 9 / 70, about 12.9.
    double pixelSize = ReferencePixelSize * SymbolCapHeight / capHeight(ReferencePixelSize);
    const double width = measureText(text, pixelSize).width();
    // A line measuring 38 is shrunk by 19 / 38, which halves pixelSize.
    if (width > SymbolMaxWidth)
        pixelSize *= SymbolMaxWidth / width;
    const QPainterPath glyphs = textPath(text, pixelSize);
    const QSizeF base(TagImageSizing::BaseWidth, TagImageSizing::BaseHeight);
    // Centred on the ink horizontally and on the capitals vertically, so digits
    // and letters sit on one line whatever their shapes.
    const QRectF ink = glyphs.boundingRect();
    const double cap = capHeight(pixelSize);
    // The shift centres the ink horizontally, and the baseline sits at (base height + cap) / 2, so
    // the capitals span the middle.
    const QPainterPath placed =
        glyphs.translated((base.width() - ink.width()) / 2 - ink.x(), (base.height() + cap) / 2);
    return TagArtwork(name, base, [placed, base, colour](QPainter &painter, const QRectF &target) {
        painter.save();
        painter.translate(target.topLeft());
        painter.scale(target.width() / base.width(), target.height() / base.height());
        painter.fillPath(placed, colour);
        painter.restore();
    });
}

QPainterPath TagBadgeArtwork::textPath(const QString &text, double pixelSize)
{
    QPainterPath reference;
    reference.addText(QPointF(0, 0), referenceFont(), text);
    const double factor = pixelSize / ReferencePixelSize;
    return QTransform::fromScale(factor, factor).map(reference);
}

QSizeF TagBadgeArtwork::measureText(const QString &text, double pixelSize)
{
    const QFontMetricsF metrics(referenceFont());
    const double factor = pixelSize / ReferencePixelSize;
    // The width is the advance of the text, not its ink, and that advance is what textSymbol
    // compares with SymbolMaxWidth.
    return QSizeF(metrics.horizontalAdvance(text) * factor, metrics.height() * factor);
}

double TagBadgeArtwork::textAscent(double pixelSize)
{
    return QFontMetricsF(referenceFont()).ascent() * pixelSize / ReferencePixelSize;
}

double TagBadgeArtwork::capHeight(double pixelSize)
{
    return QFontMetricsF(referenceFont()).capHeight() * pixelSize / ReferencePixelSize;
}

} // namespace orvane
