#pragma once
// Draws the attachment characters of a text view's projection. Each U+FFFC of the
// projection carries a character format of `ObjectType` whose `AttachmentProperty`
// holds the attachment; the handler asks the attachment's cell for the frame it
// takes in the line (its width and its place against the baseline), its size and
// its image, scaled by the view's zoom. The image is drawn centred in the width of
// the frame, so a cell that asks for more room than its image gets it on both sides.
#include "platform/foundation/TextAttachment.h"

#include <QFont>
#include <QHash>
#include <QObject>
#include <QTextObjectInterface>
#include <memory>

namespace orvane::platform {

class AttachmentObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int ObjectType = QTextFormat::UserObject + 1;
    static constexpr int AttachmentProperty = QTextFormat::UserProperty + 1;
    /// A number derived from the attachment, so that formats hash apart.
    static constexpr int AttachmentHashProperty = QTextFormat::UserProperty + 2;

    explicit AttachmentObjectHandler(QObject *parent = nullptr);

    /// Points to pixels times the zoom: the factor every cell length is multiplied by.
    void setScale(double scale) { m_scale = scale; }
    /// The default font of the documents drawn (the layout resolves formats against it).
    void setDefaultFont(const QFont &font) { m_defaultFont = font; }
    double scale() const { return m_scale; }
    /// Cells wider than `width` (pixels) shrink to it, keeping their proportions;
    /// 0 (the default) draws every cell at its size.
    void setMaximumObjectWidth(double width) { m_maximumObjectWidth = width; }
    double maximumObjectWidth() const { return m_maximumObjectWidth; }

    /// The attachment a character format carries, or null.
    static std::shared_ptr<TextAttachment> attachment(const QTextFormat &format);
    /// Adds the attachment and its object type to `format`.
    static void setAttachment(QTextCharFormat &format, const std::shared_ptr<TextAttachment> &attachment);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;

    /// Where the image goes inside the rectangle the layout gave the object at `position`.
    QRectF imageRect(const QRectF &objectRect, const QTextFormat &format, const QTextDocument *document,
                     int position) const;
    /// The cell's frame (the full width it takes, the height of its image) for the
    /// object at `position` whose left end sits on the baseline at `origin`.
    QRectF cellRectAtBaseline(const QPointF &origin, const QTextFormat &format, int position) const;

private:
    struct Metrics {
        QSizeF image;        // scaled cell size
        double width = 0;    // scaled width of the cell's frame
        double imageLeft = 0; // the image's distance from the frame's left end
        double above = 0;    // image extent above the baseline
        double objectHeight = 0;
        double objectAscent = 0;
        bool middle = false;
    };
    Metrics metrics(const QTextFormat &format, int position) const;
    /// How far above the baseline the layout centres a middle-aligned object of `font`.
    double middleOffset(const QFont &font) const;

    double m_scale = 1.0;
    double m_maximumObjectWidth = 0;
    QFont m_defaultFont;
    mutable QHash<QString, double> m_middleOffsets;
};

} // namespace orvane::platform

Q_DECLARE_METATYPE(std::shared_ptr<orvane::platform::TextAttachment>)
