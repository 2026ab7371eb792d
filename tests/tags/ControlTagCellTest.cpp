/*
 * Tests how a ControlTagCell sizes, positions and exposes a tag in text, depending on the
 * director's tags-visible flag. The fixture binds a RateTag and keeps its cell. While tags are
 * hidden, the cell returns an empty frame and offers no accessibility. Once they are visible, the
 * frame widens around the image, shifts up to the baseline offset, and a press posts
 * ShouldBeOpenNotification for the tag. Observers are added to the shared default notification
 * center, keyed by a local's address, and removed before each test ends so none outlives its
 * lambda's captures.
 */
#include "TagTestSupport.h"

#include "tags/ControlTagCell.h"
#include "tags/RateTag.h"

using namespace orvane;
using namespace orvane::test;

namespace {

class ControlTagCellTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        // cell is a raw pointer read from the tag, which the fixture keeps alive as a member for
        // the whole test.
        tag = bound(std::make_shared<RateTag>());
        cell = tag->controlTagCell();
    }
    std::shared_ptr<RateTag> tag;
    ControlTagCell *cell = nullptr;
};

} // namespace

TEST_F(ControlTagCellTest, everyTagOwnsOneCell)
{
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->controlTag(), tag.get());
    // A separately constructed RateTag reports a different cell, so cells are per tag, not per
    // class.
    EXPECT_NE(RateTag().controlTagCell(), cell);
}

TEST_F(ControlTagCellTest, hiddenTagsTakeNoRoomAndOfferNothing)
{
    cell->setImage(FakeTagImages::badge(qRgb(1, 2, 3)));
    // The director is never made visible in this test, so even with an image set the frame is an
    // empty QRectF.
    EXPECT_EQ(cell->cellFrame(QRectF(0, 0, 500, 20), QPointF(10, 15), 4), QRectF());
    EXPECT_TRUE(cell->accessibilityAttributeNames().isEmpty());
    EXPECT_TRUE(cell->accessibilityActionNames().isEmpty());
    EXPECT_FALSE(cell->accessibilityAttributeValue(ControlTagCell::AXDescriptionAttribute).isValid());
    int opened = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &opened, ControlTag::ShouldBeOpenNotification, nullptr, [&](const platform::Notification &) { ++opened; });
    // Pressing while hidden must post nothing, so the counter stays 0.
    cell->accessibilityPerformAction(ControlTagCell::AXPressAction);
    EXPECT_EQ(opened, 0);
    platform::NotificationCenter::defaultCenter().removeObserver(&opened);
}

TEST_F(ControlTagCellTest, visibleTagsAreWiderLowerAndPressable)
{
    director->setIsTagsVisible(true);
    cell->setImage(FakeTagImages::badge(qRgb(1, 2, 3)));
    const QRectF frame = cell->cellFrame(QRectF(0, 0, 500, 20), QPointF(10, 15), 4);
    EXPECT_EQ(frame.width(), 33.0); // a 28-point image and 5 points of room
    EXPECT_EQ(frame.height(), 18.0);
    // The frame's origin ignores the x of the given point (10, 15): it starts at x 0 and is raised
    // by the same 3 points as the baseline offset.
    EXPECT_EQ(cell->cellBaselineOffset(), QPointF(0.0, -3.0));
    EXPECT_EQ(frame.topLeft(), QPointF(0.0, -3.0));

    cell->setImage(QImage());
    // With no image the width drops to 0, so the 5 points of room are added only around an image.
    EXPECT_EQ(cell->cellFrame(QRectF(0, 0, 500, 20), QPointF(10, 15), 4).width(), 0.0);

    const QStringList names = cell->accessibilityAttributeNames();
    EXPECT_TRUE(names.contains(ControlTagCell::AXDescriptionAttribute));
    EXPECT_TRUE(names.contains(ControlTagCell::AXTitleAttribute));
    EXPECT_FALSE(names.contains(ControlTagCell::AXSubroleAttribute));
    EXPECT_EQ(names.count(ControlTagCell::AXRoleAttribute), 1);
    EXPECT_EQ(cell->accessibilityAttributeValue(ControlTagCell::AXRoleAttribute).toString(), ControlTagCell::AXButtonRole);
    EXPECT_EQ(cell->accessibilityAttributeValue(ControlTagCell::AXTitleAttribute).toString(), tag->axDescription());
    EXPECT_EQ(cell->accessibilityActionNames(), QStringList{ControlTagCell::AXPressAction});

    const void *opened = nullptr;
    platform::NotificationCenter::defaultCenter().addObserver(
        &opened, ControlTag::ShouldBeOpenNotification, nullptr,
        [&](const platform::Notification &n) { opened = n.object; });
    // An action other than press posts nothing. The press then posts the notification with the tag
    // itself as its object.
    cell->accessibilityPerformAction(QStringLiteral("AXShowMenu"));
    EXPECT_EQ(opened, nullptr);
    cell->accessibilityPerformAction(ControlTagCell::AXPressAction);
    EXPECT_EQ(opened, tag.get());
    platform::NotificationCenter::defaultCenter().removeObserver(&opened);
}
