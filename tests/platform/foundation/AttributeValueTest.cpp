/*
 * Checks how attribute values compare for equality and how a text attachment's cell takes its size
 * and frame from its image. It also checks, at compile time, that getters called on a temporary
 * value return optional copies rather than pointers into it.
 */
#include <gtest/gtest.h>

#include "platform/foundation/AttributeValue.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/TextAttachment.h"

#include <QImage>

#include <type_traits>

using namespace orvane::platform;

TEST(AttributeValue, equalityRules)
{
    // Each row names a case and gives two values with the equality expected. SCOPED_TRACE shows
    // the name when a row fails.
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
    // The shared black compares equal to white(0) above, yet this flag still tells the two apart.
    EXPECT_TRUE(Color::sharedBlack().isSharedBlack());
    EXPECT_FALSE(Color::white(0).isSharedBlack());
    // A string is not a number, so toInt returns the given default of 7. A double is truncated, so
    // 2.9 gives 2.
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
    // 56 by 30 pixels at a device pixel ratio of 2 is 28 by 15 points, which is the cell size
    // expected next.
    QImage image(56, 30, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2.0);
    cell->setImage(image);
    EXPECT_EQ(cell->cellSize(), QSizeF(28, 15));
    // The frame's size is the cell size and its origin is 0,0, whatever line frame, position and
    // index are passed.
    EXPECT_EQ(cell->cellFrame(QRectF(0, 0, 500, 20), QPointF(10, 14), 3), QRectF(0, 0, 28, 15));

    // Overriding the baseline offset moves the frame's origin. With no image, the frame is 0,-3
    // with zero size.
    struct Lowered : TextAttachmentCell {
        QPointF cellBaselineOffset() const override { return QPointF(0, -3); }
    };
    // A newly set cell is linked back to its attachment, as the next check shows.
    attachment.setAttachmentCell(std::make_unique<Lowered>());
    EXPECT_EQ(attachment.attachmentCell()->attachment(), &attachment);
    EXPECT_EQ(attachment.attachmentCell()->cellFrame(QRectF(), QPointF(), 0), QRectF(0, -3, 0, 0));
}

// A pointer into an attribute value must not outlive it: looked up on a value
// that stays, the getters point into it; on a temporary they hand back a copy,
// so `const ParagraphStyle *p = text.attributeAt(…).paragraphStyle();` cannot
// be written.
TEST(AttributeValue, gettersOfATemporaryGiveACopy)
{
    using Temporary = decltype(AttributeValue());
    using Kept = const AttributeValue &;
    // decltype of the same call differs with the object's value category, so the getters are
    // overloaded on it. On a kept reference they return a pointer; on a temporary they return an
    // optional copy.
    static_assert(std::is_same_v<decltype(std::declval<Kept>().paragraphStyle()), const ParagraphStyle *>);
    static_assert(std::is_same_v<decltype(std::declval<Temporary>().paragraphStyle()), std::optional<ParagraphStyle>>);
    static_assert(std::is_same_v<decltype(std::declval<Temporary>().color()), std::optional<Color>>);
    static_assert(std::is_same_v<decltype(std::declval<Temporary>().font()), std::optional<FontDescriptor>>);
    static_assert(std::is_same_v<decltype(std::declval<Temporary>().shadow()), std::optional<Shadow>>);
    static_assert(std::is_same_v<decltype(std::declval<Temporary>().get<QString>()), std::optional<QString>>);
    // An optional cannot convert to a pointer, so keeping a pointer taken from a temporary fails
    // to compile.
    static_assert(!std::is_convertible_v<decltype(std::declval<Temporary>().paragraphStyle()), const ParagraphStyle *>);

    ParagraphStyle centred;
    centred.alignment = TextAlignment::Center;
    const AttributedString text(QStringLiteral("abc"), {{AttributeName::ParagraphStyle, centred}});
    // attributeAt returns by value, so style is an optional copy that stays valid after that
    // temporary is gone.
    const auto style = text.attributeAt(AttributeName::ParagraphStyle, 1).paragraphStyle();
    ASSERT_TRUE(style);
    EXPECT_EQ(style->alignment, TextAlignment::Center);
    // The text has no font attribute, so the getter yields an empty optional.
    EXPECT_FALSE(text.attributeAt(AttributeName::Font, 1).font());
}
