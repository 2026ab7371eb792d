#include <gtest/gtest.h>

#include "platform/foundation/AttributeValue.h"
#include "platform/foundation/TextAttachment.h"

#include <QImage>

using namespace orvane::platform;

TEST(AttributeValue, equalityRules)
{
    struct Row { const char *name; AttributeValue a, b; bool equal; };
    auto attachment = std::make_shared<TextAttachment>();
    auto list = std::make_shared<TextList>(QStringLiteral("{disc}"));
    ParagraphStyle withList;
    withList.textLists = {list};
    ParagraphStyle withEqualList;
    withEqualList.textLists = {std::make_shared<TextList>(QStringLiteral("{disc}"))};
    const Row rows[] = {
        {"nominal: numbers compare by value across types", 1, 1.0, true},
        {"nominal: a boolean is the number 1", true, 1, true},
        {"nominal: different numbers", 1, 1.5, false},
        {"nominal: a number is not its string", 1, QStringLiteral("1"), false},
        {"nominal: attachments by identity", attachment, attachment, true},
        {"edge: two plain attachments differ", attachment, std::make_shared<TextAttachment>(), false},
        {"nominal: colours by space and components", Color::rgb(1, 0, 0), Color::rgb(1, 0, 0), true},
        {"edge: the shared black equals an opaque calibrated black", Color::sharedBlack(), Color::white(0), true},
        {"edge: the same grey in another space differs", Color::white(0.5), Color::rgb(0.5, 0.5, 0.5), false},
        {"nominal: paragraph styles with the same list object", withList, withList, true},
        {"edge: paragraph styles with equal but distinct lists differ", withList, withEqualList, false},
        {"edge: no value equals no value", AttributeValue(), AttributeValue(), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a == row.b, row.equal);
    }
    EXPECT_TRUE(Color::sharedBlack().isSharedBlack());
    EXPECT_FALSE(Color::white(0).isSharedBlack());
    EXPECT_EQ(AttributeValue(QStringLiteral("x")).toInt(7), 7);
    EXPECT_EQ(AttributeValue(2.9).toInt(), 2);
}

TEST(AttributeValue, attachmentCellFollowsItsImage)
{
    TextAttachment attachment;
    TextAttachmentCell *cell = attachment.attachmentCell();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->attachment(), &attachment);
    EXPECT_EQ(cell->cellSize(), QSizeF(0, 0));
    QImage image(56, 30, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2.0);
    cell->setImage(image);
    EXPECT_EQ(cell->cellSize(), QSizeF(28, 15));
    EXPECT_EQ(cell->cellFrame(QRectF(0, 0, 500, 20), QPointF(10, 14), 3), QRectF(0, 0, 28, 15));

    struct Lowered : TextAttachmentCell {
        QPointF cellBaselineOffset() const override { return QPointF(0, -3); }
    };
    attachment.setAttachmentCell(std::make_unique<Lowered>());
    EXPECT_EQ(attachment.attachmentCell()->attachment(), &attachment);
    EXPECT_EQ(attachment.attachmentCell()->cellFrame(QRectF(), QPointF(), 0), QRectF(0, -3, 0, 0));
}
