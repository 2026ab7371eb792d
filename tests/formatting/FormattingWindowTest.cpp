// The formatting bar in document windows: every window has its own bar wired to
// its editor, and the recent families follow from one window to the other.
#include "FormattingTestSupport.h"

#include "app/SettingsController.h"
#include "window/DocumentWindowLayout.h"
#include "window/MainWindowController.h"
#include "window/TextEditingViewController.h"
#include "window/WindowFormattingController.h"
#include "window/support/AppTestEnvironment.h"

#include <QComboBox>
#include <QDir>
#include <QImage>

namespace orvane::test {
namespace {

using platform::AttributedString;
using platform::FontDescriptor;
using platform::Range;
namespace AttributeName = platform::AttributeName;

using FormattingWindowTest = FormattingTest;

TEST_F(FormattingWindowTest, EachWindowHasABarAndTheRecentFamiliesFollowAcrossWindows)
{
    AppTestEnvironment env;
    env.startWithoutDocuments();
    auto first = env.newDocument();
    auto second = env.newDocument();
    MainWindowController *one = AppTestEnvironment::controllerOf(*first);
    MainWindowController *two = AppTestEnvironment::controllerOf(*second);
    ASSERT_TRUE(one && two && one->formattingController() && two->formattingController());
    TextEditingViewController *barOne = one->formattingController()->bar();
    TextEditingViewController *barTwo = two->formattingController()->bar();
    EXPECT_EQ(one->windowLayout()->formattingBar(), barOne);
    EXPECT_NE(barOne, barTwo);

    // The first window's text takes a family chosen in its bar.
    first->textStorage().setAttributedString(
        AttributedString(QStringLiteral("hello"), {{AttributeName::Font, FontDescriptor(QStringLiteral("Alpha Sans"), 12)}}));
    one->textView()->setSelectedRange(Range{0, 5});
    QComboBox *families = barOne->fontFamilyPopupButton();
    for (int i = families->count() - 1; i >= 0; --i) { // from the families below the recent block
        if (families->itemText(i) == QStringLiteral("Gamma Mono")) {
            families->setCurrentIndex(i);
            break;
        }
    }
    ASSERT_EQ(families->currentText(), QStringLiteral("Gamma Mono"));
    barOne->fontFamilyChangedAction();
    EXPECT_EQ(first->textStorage().attributedString().attributeAt(AttributeName::Font, 0).font()->family(),
              QStringLiteral("Gamma Mono"));
    EXPECT_EQ(barOne->recentFontFamilies().first(), QStringLiteral("Gamma Mono"));
    EXPECT_TRUE(barTwo->recentFontFamilies().contains(QStringLiteral("Gamma Mono")));

    // Formatting controls forbidden by the settings hide the editing controls.
    env.settings().setFormattingControlsAllowed(false);
    EXPECT_TRUE(barTwo->editControlsHidden());
    env.settings().setFormattingControlsAllowed(true);
    EXPECT_FALSE(barTwo->editControlsHidden());

    // A picture of the bar following a mixed selection, for a look by eye.
    first->textStorage().setAttributedString(AttributedString(QStringLiteral("mixed")));
    AttributedString mixed(QStringLiteral("bold "), {{AttributeName::Font, FontDescriptor(QStringLiteral("Alpha Sans"), 18, 2)}});
    mixed.append(AttributedString(QStringLiteral("plain"), {{AttributeName::Font, FontDescriptor(QStringLiteral("Beta Serif"), 12)},
                                                            {AttributeName::ForegroundColor, platform::Color::rgb(1, 0, 0)}}));
    first->textStorage().setAttributedString(mixed);
    one->textView()->setSelectedRange(Range{0, mixed.length()});
    EXPECT_EQ(families->currentIndex(), -1);
    const QImage picture = barOne->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (const QByteArray folder = qgetenv("ORVANE_SCREENSHOT_DIR"); !folder.isEmpty())
        picture.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("formatting-bar-mixed.png")));
}

} // namespace
} // namespace orvane::test
