// Tags in the text take the width of their cell's frame: the image with 5 points of
// room, half on each side, so that tags next to each other or to text do not touch.
// A hidden tag takes no room.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "tags/RateTag.h"
#include "tags/TagsStateDirector.h"

#include <QTest>

using namespace orvane;
using namespace orvane::test;
using platform::Range;

namespace {

class TagSpacing : public WindowFixture {};

/// The runs of pixels of exactly `color` along the row through the middle of the first line.
std::vector<std::pair<int, int>> runsOf(const QImage &image, QRgb color, int y)
{
    std::vector<std::pair<int, int>> runs; // (start, length)
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != color)
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.emplace_back(x, 1);
    }
    return runs;
}

TEST_F(TagSpacing, tagsAreDrawnWithTheRoomOfTheirCellFrame)
{
    Editor e;
    e.setText(tagged({"a", std::make_shared<RateTag>(1, ControlTagScopeGlobal),
                      std::make_shared<RateTag>(2, ControlTagScopeGlobal),
                      std::make_shared<RateTag>(3, ControlTagScopeGlobal), "b"}));
    e.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.view));
    ASSERT_NEAR(e.view.logicalDpiY(), 96, 0.5) << "the sizes below assume 96 dpi";
    const double scale = 96.0 / 72.0;
    const QRectF second = e.view.rectForCharacterRange(Range{2, 1});
    EXPECT_NEAR(second.width(), (28 + 5) * scale, 1.0);

    const QImage image = e.view.viewport()->grab().toImage();
    const QRgb badge = BadgeTagImages::colorFor(QStringLiteral("Tag_Rate_Global")).rgb();
    const auto runs = runsOf(image, badge, int(second.center().y()));
    ASSERT_EQ(runs.size(), 3u);
    for (const auto &[start, length] : runs)
        EXPECT_NEAR(length, 28 * scale, 1.5);
    EXPECT_NEAR(runs[1].first - (runs[0].first + runs[0].second), 5 * scale, 1.5);
    EXPECT_NEAR(runs[2].first - (runs[1].first + runs[1].second), 5 * scale, 1.5);
    // The image sits in the middle of the frame a click finds.
    EXPECT_NEAR(runs[1].first - second.left(), 2.5 * scale, 1.5);
}

TEST_F(TagSpacing, hiddenTagsTakeNoRoom)
{
    Editor e;
    e.document->tagsStateDirector()->setIsTagsVisible(false);
    e.setText(tagged({"a", std::make_shared<RateTag>(1, ControlTagScopeGlobal), "b"}));
    e.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.view));
    EXPECT_NEAR(e.view.rectForCharacterRange(Range{1, 1}).width(), 0.0, 0.5);
}

} // namespace
