// The shared small views: the zooming frame, the corner and background views, the
// link button, the click-through label and the tags panel's accessibility.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "platform/appkit/TextView.h"
#include "support/TestSupport.h"
#include "tags/RateTag.h"
#include "window/LinkButton.h"
#include "window/OVBackgroundView.h"
#include "window/OVCornerView.h"
#include "window/OVPlaceholderLabel.h"
#include "window/ScalingScrollView.h"
#include "window/TagsPanelView.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

using namespace orvane;
using namespace orvane::test;
using platform::Range;

namespace {

// SmallViews adds nothing to WindowFixture, so these tests share its setup and teardown under
// their own suite name.
class SmallViews : public WindowFixture {};

/// The width of the pixels of exactly `color` in the first row that has any.
int widthOf(const QImage &image, const QColor &color)
{
    // Rows are scanned from the top, and only the first row holding the exact colour is counted.
    // If row 3 has 28 matching pixels and row 4 has 30, the result is 28.
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == color.rgb() ? 1 : 0;
        // A nonzero count means this is the first row that holds the colour, so later rows are
        // never looked at.
        if (count)
            return count;
    }
    // The colour appears nowhere in the image.
    return 0;
}

TEST_F(SmallViews, scalingScrollViewZoomsItsTextView)
{
    Editor e;
    // The rate tag is drawn as a badge in the colour kept for the Tag_Rate_Global key, so counting
    // that colour measures the badge alone.
    auto tag = std::make_shared<RateTag>(200, ControlTagScopeGlobal);
    e.setText(tagged({"a", tag, "b"}));
    const QColor badge = BadgeTagImages::colorFor(QStringLiteral("Tag_Rate_Global"));
    ScalingScrollView scroll;
    // Before any document view is set, the scale factor is already 100, which is actual size.
    EXPECT_EQ(scroll.scaleFactor(), 100u);
    auto *view = new TagsTextView;
    view->setTextStorage(&e.storage());
    scroll.setDocumentView(view);
    scroll.resize(500, 300);
    scroll.show();
    // The window must be exposed before the viewport is grabbed, or the grab may hold no painted
    // text.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    const int atActualSize = widthOf(view->viewport()->grab().toImage(), badge);
    // Without a badge at actual size, the width ratios below would compare zeros.
    ASSERT_GT(atActualSize, 0);

    // The spy counts the emissions so the test can check that a repeated value is not reported as
    // a change.
    QSignalSpy changes(&scroll, &ScalingScrollView::scaleFactorDidChange);
    scroll.setScaleFactor(200);
    scroll.setScaleFactor(200);
    // The second setScaleFactor(200) gives the same value, so only the first emits.
    EXPECT_EQ(changes.count(), 1);
    // The text view's zoom follows the scroll view's scale factor as a percentage.
    EXPECT_EQ(view->zoom(), 200);
    // At 200 the badge is about twice as wide. The tolerance of 2 allows for rounding: a 28-pixel
    // badge may measure 54 to 58.
    EXPECT_NEAR(widthOf(view->viewport()->grab().toImage(), badge), 2 * atActualSize, 2);
    // scaleFactorEnclosing looks outward from the given view to the scaling scroll view that holds
    // it.
    EXPECT_EQ(ScalingScrollView::scaleFactorEnclosing(view), 200u);
    scroll.setScaleFactor(100);
    EXPECT_NEAR(widthOf(view->viewport()->grab().toImage(), badge), atActualSize, 1);
    // e.view sits in no ScalingScrollView, so the reported factor falls back to 100.
    EXPECT_EQ(ScalingScrollView::scaleFactorEnclosing(&e.view), 100u); // not in a scaling view

    // Ctrl+wheel does not magnify: only the zoom menu does.
    QWheelEvent wheel(QPointF(10, 10), scroll.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    // The event goes straight to the viewport, where a Ctrl+wheel would normally zoom a text view,
    // and carries a delta of 120 with Control held.
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_EQ(view->zoom(), 100);
    // The font stays equal to that of an unzoomed view, so the wheel changed neither the zoom nor
    // the font.
    EXPECT_EQ(view->document()->defaultFont(), e.view.document()->defaultFont());
    // The view was given the address of e's storage, and clearing it ends that link before the
    // objects are destroyed.
    view->setTextStorage(nullptr);
}

// With a radius of 6 and the top corners turned off, only the two bottom corners lose pixels.
TEST_F(SmallViews, cornerViewRoundsOnlyTheCornersItIsToldTo)
{
    OVCornerView corner;
    corner.resize(40, 30);
    // With a translucent background, pixels the view does not paint stay transparent in the grab.
    corner.setAttribute(Qt::WA_TranslucentBackground);
    // By default both the top and the bottom corners are rounded.
    EXPECT_TRUE(corner.drawsTopCorners() && corner.drawsBottomCorners());
    // The check passes when the centre is transparent or when no fill colour is set at all.
    EXPECT_TRUE(corner.grab().toImage().pixelColor(20, 15).alpha() == 0 || !corner.fillColor()); // no colour: nothing
    corner.setFillColor(QColor(Qt::darkGreen));
    corner.setCornerRadius(6);
    corner.setDrawsTopCorners(false);
    // The view is rendered into an image of its own, cleared to transparent, so a pixel's alpha
    // shows exactly what the view painted.
    QImage image(corner.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    corner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // With drawsTopCorners off, the top corners are square and their outermost pixels are filled.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::darkGreen));   // square top corner
    EXPECT_EQ(image.pixelColor(39, 0), QColor(Qt::darkGreen));
    // The radius-6 arcs cut away the outermost bottom pixels at (0,29) and (39,29).
    EXPECT_EQ(image.pixelColor(0, 29).alpha(), 0);               // round bottom corners
    EXPECT_EQ(image.pixelColor(39, 29).alpha(), 0);
    // x = 20 lies between the two arcs on the bottom row, so that pixel is filled.
    EXPECT_EQ(image.pixelColor(20, 29), QColor(Qt::darkGreen));  // the edge between them is filled
}

TEST_F(SmallViews, backgroundViewFillsWithItsColourOnly)
{
    OVBackgroundView background;
    background.resize(10, 10);
    QImage image(background.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    background.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // With no background colour set, nothing is painted and the pixel keeps the image's
    // transparent fill.
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
    background.setBackgroundColor(QColor(Qt::yellow));
    // The same image is rendered again, and the fill now covers the transparent pixels.
    background.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::yellow));
}

TEST_F(SmallViews, linkButtonOpensItsUrlUnlessItHasAnAction)
{
    UrlCatcher catcher;
    // The catcher is registered as the handler for https, so QDesktopServices::openUrl hands it
    // the URL and no browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    LinkButton link(QStringLiteral("Visit"));
    // A new link button's title is blue and underlined, and its alternate title is red.
    EXPECT_EQ(link.titleAttributes().color, QColor(Qt::blue));
    EXPECT_TRUE(link.titleAttributes().underline);
    EXPECT_EQ(link.alternateTitleAttributes().color, QColor(Qt::red));
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    link.setLinkedURL(QUrl(QStringLiteral("https://example.org/help")));
    // The button is sized to its hint so that the default click at its centre lands on it.
    link.resize(link.sizeHint());
    link.show();
    QTest::mouseClick(&link, Qt::LeftButton);
    // With no clicked handler connected, the click opens the linked URL exactly once.
    EXPECT_EQ(catcher.opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/help"))}));

    int actions = 0;
    // Once a clicked handler is connected, the button counts as having an action, and a click runs
    // the action instead of opening the URL.
    QObject::connect(&link, &QAbstractButton::clicked, [&actions] { ++actions; });
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    // The catcher's list still holds one URL, so the second click did not open it again.
    EXPECT_EQ(catcher.opened.size(), 1);
    // The https handler is removed so later tests do not send URLs to a catcher that is about to
    // be destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    link.setColor(QColor(Qt::darkMagenta));
    // A colour change shows in the applied attributes at once.
    EXPECT_EQ(link.appliedAttributes().color, QColor(Qt::darkMagenta));
    // The line-break mode is only stored here, and the applied attributes keep 0 until the title
    // is set again.
    link.setLineBreakMode(4);
    EXPECT_EQ(link.appliedAttributes().lineBreakMode, 0); // shows at the next title change
    link.setTitle(QStringLiteral("Visit us"));
    EXPECT_EQ(link.appliedAttributes().lineBreakMode, 4);
}

TEST_F(SmallViews, placeholderLabelLetsClicksThroughToTheTextView)
{
    Editor e;
    e.setText(tagged({"some text to click into"}));
    // The label is a child of the viewport and covers its top 300×40 area, which is where the text
    // lies.
    OVPlaceholderLabel label(QStringLiteral("Type here"), e.view.viewport());
    label.setGeometry(0, 0, 300, 40);
    e.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.view));
    // The label does not count as the child under the point (10,10), so clicks there are not
    // caught by it.
    EXPECT_NE(e.view.viewport()->childAt(10, 10), &label);
    // A zero-length range at 5 gives the caret position before the sixth character, and its centre
    // is the click target.
    const QPoint point = e.view.rectForCharacterRange(Range{5, 0}).center().toPoint();
    // The click is sent through the window handle at the mapped point, so it travels the normal
    // route a real click would take.
    QTest::mouseClick(e.view.window()->windowHandle(), Qt::LeftButton, {}, e.view.viewport()->mapTo(e.view.window(), point));
    // The caret landed at 5, so the text view received the click.
    EXPECT_EQ(e.view.selectedRange(), (Range{5, 0}));
}

TEST_F(SmallViews, tagsPanelHidesItsChildrenFromAccessibilityWhileOutsideTheWindow)
{
    QWidget window;
    window.resize(400, 300);
    // The panel is parented to the window, which deletes it together with the label.
    auto *panel = new TagsPanelView(&window);
    auto *button = new QLabel(QStringLiteral("Palette"), panel);
    button->setGeometry(5, 5, 80, 20);
    // The panel spans x 200 to 400, which lies entirely inside the 400-wide window.
    panel->setGeometry(200, 0, 200, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(panel);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(panel->exposesAccessibilityChildren());
    // The panel's single child, the label, is reported.
    EXPECT_EQ(accessible->childCount(), 1);
    // The panel now spans x 300 to 500, so half of it lies past the window's right edge at 400.
    panel->move(300, 0); // half slid out
    EXPECT_FALSE(panel->exposesAccessibilityChildren());
    EXPECT_EQ(accessible->childCount(), 0);
    // While hidden, asking for a child by index returns null rather than the label.
    EXPECT_EQ(accessible->child(0), nullptr);
}

} // namespace
