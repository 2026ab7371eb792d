// Attachments are drawn where their cell says: its size, scaled to the screen and the
// zoom, standing on the baseline moved by the cell's baseline offset.
#include <gtest/gtest.h>

#include "TextViewFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>

using namespace orvane::platform;

namespace {

class OffsetCell : public TextAttachmentCell {
public:
    explicit OffsetCell(QPointF offset) : m_offset(offset) {}
    QPointF cellBaselineOffset() const override { return m_offset; }

private:
    QPointF m_offset;
};

struct ClickDelegate : TextViewDelegate {
    QRectF rect;
    void textViewClickedOnCell(TextView &, TextAttachmentCell *, const QRectF &r, uint64_t) override { rect = r; }
};

/// The bounding box of the pixels of exactly `color`.
QRect pixelsOf(const QImage &image, QColor color)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color)
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

} // namespace

TEST(TextViewAttachment, drawnAtTheCellsSizeAndBaselineOffset)
{
    const double scale = 96.0 / 72.0;
    for (double offsetY : {0.0, -4.0, 3.0}) {
        SCOPED_TRACE(offsetY);
        auto attachment = std::make_shared<TextAttachment>();
        attachment->setAttachmentCell(std::make_unique<OffsetCell>(QPointF(0, offsetY)));
        QImage image(18, 12, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        attachment->attachmentCell()->setImage(image);
        TextStorage storage;
        storage.append(AttributedString(QStringLiteral("ab")));
        storage.append(AttributedString::withAttachment(attachment));
        storage.append(AttributedString(QStringLiteral("cd")));
        TextView view;
        ClickDelegate delegate;
        view.setDelegate(&delegate);
        view.resize(300, 200);
        view.setTextStorage(&storage);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_NEAR(view.logicalDpiY(), 96, 0.5) << "the expected sizes assume 96 dpi";

        const QRect drawn = pixelsOf(view.viewport()->grab().toImage(), QColor(Qt::darkCyan));
        ASSERT_FALSE(drawn.isNull());
        EXPECT_NEAR(drawn.width(), 18 * scale, 2.0);
        EXPECT_NEAR(drawn.height(), 12 * scale, 2.0);

        // The bottom of the image sits `offsetY` points above the text's baseline.
        const QTextBlock block = view.document()->firstBlock();
        const QRectF blockRect = view.document()->documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineAt(0);
        const double baseline = blockRect.top() + line.y() + line.ascent();
        EXPECT_NEAR(drawn.bottom() + 1, baseline - offsetY * scale, 1.5);

        // A click reports the rectangle that was drawn.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, drawn.center());
        EXPECT_NEAR(delegate.rect.top(), drawn.top(), 1.5);
        EXPECT_NEAR(delegate.rect.left(), drawn.left(), 1.5);
        EXPECT_NEAR(delegate.rect.bottom(), drawn.bottom() + 1, 1.5);
    }
}
