// The Reading tab: its controls follow the store whoever changes it, its actions
// store at once, the sample line of the typing attributes, and the shared font
// and colour panels feeding it only while it is the tab shown.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "PreferencesTestSupport.h"
#include "app/SettingsController.h"
#include "platform/appkit/ColorWell.h"
#include "platform/appkit/SharedPanels.h"
#include "preferences/ReadingTab.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

// Fixture that shows a ReadingTab over the environment's services. The lambda reports the
// fixture's shown flag, which a test flips to act as if another tab were on screen. One update
// before each test makes the controls start from the store's values.
class ReadingTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tab = std::make_unique<ReadingTab>(env.services, [this] { return shown; });
        tab->show();
        tab->updateReadingTabView();
    }
    // The font and colour dialogs are shared, so both are hidden after each test; otherwise one
    // test's open panel would carry into the next.
    void TearDown() override
    {
        SharedPanels::fontDialog()->hide();
        SharedPanels::colorDialog()->hide();
    }
    // Reads the whole attribute map, replaces only the font, and writes the map back. The fatal
    // assertion fails the test if the store refuses it.
    void setTypingFont(const FontDescriptor &font)
    {
        Attributes attributes = env.settings().defaultDocumentTypingAttributes();
        attributes.insert(AttributeName::Font, font);
        ASSERT_TRUE(env.settings().setDefaultDocumentTypingAttributes(attributes));
    }
    // Dereferences the font stored under AttributeName::Font, so it relies on the typing
    // attributes holding one.
    FontDescriptor typingFont() const
    {
        return *env.settings().defaultDocumentTypingAttributes().value(AttributeName::Font).font();
    }

    PreferencesEnvironment env;
    bool shown = true;
    std::unique_ptr<ReadingTab> tab;
};

TEST_F(ReadingTabTest, HighlightControlsFollowTheStore)
{
    EXPECT_TRUE(tab->hightlightTextCheckBoxButton()->isChecked());
    // Highlighting starts checked. One click stores false at once, and the dependent controls turn
    // disabled.
    tab->hightlightTextCheckBoxButton()->click();
    EXPECT_FALSE(env.settings().doHighlightSpokenText());
    EXPECT_FALSE(tab->hightlightTextOptionsContainer()->isEnabled());
    EXPECT_FALSE(tab->selectedTextBackgroundColor()->isEnabled()) << "the well follows the store's notice";
    EXPECT_FALSE(tab->selectedTextBackgroundColorLabel()->isEnabled());

    env.settings().setDoHighlightSpokenText(true); // from elsewhere
    EXPECT_TRUE(tab->hightlightTextCheckBoxButton()->isChecked());
    EXPECT_TRUE(tab->hightlightTextOptionsContainer()->isEnabled());
    EXPECT_TRUE(tab->selectedTextBackgroundColor()->isEnabled());

    // The group's button ids are the stored mode values: clicking id 1 stores 1, and storing 0
    // checks button 0.
    tab->hightlightTextOptionsMatrix()->button(1)->click();
    EXPECT_EQ(env.settings().textHighlightMode(), 1u);
    env.settings().setTextHighlightMode(0);
    EXPECT_TRUE(tab->hightlightTextOptionsMatrix()->button(0)->isChecked());
}

TEST_F(ReadingTabTest, DetectionFollowsTheStoreAndStoresTheChoice)
{
    QButtonGroup *detection = tab->defaultReadingLanguageOptionsMatrix();
    // The checked id is one of the tab's cell tags and starts at detect. A change to the store
    // moves the check, and clicking a button writes the choice back.
    EXPECT_EQ(detection->checkedId(), ReadingTab::DetectLanguageCellTag);
    env.settings().setIsUsingAutoLanguageDetectionOnTheFly(false);
    EXPECT_EQ(detection->checkedId(), ReadingTab::DoNotDetectLanguageCellTag);
    detection->button(ReadingTab::DetectLanguageCellTag)->click();
    EXPECT_TRUE(env.settings().isUsingAutoLanguageDetectionOnTheFly());
}

TEST_F(ReadingTabTest, TheSampleLineKeepsTheSizeButIsDrawnAtMost18Points)
{
    setTypingFont(FontDescriptor(QStringLiteral("DejaVu Sans"), 12));
    tab->updateReadingTabView();
    QLabel *sample = tab->defaultDocumentTextAttributeTextField();
    EXPECT_TRUE(sample->text().startsWith(QStringLiteral("DejaVu Sans ")));
    EXPECT_TRUE(sample->text().endsWith(QStringLiteral(" 12.0")));
    // At 12 points the label text ends in " 12.0" and is drawn at 12 points.
    EXPECT_EQ(sample->font().pointSizeF(), 12.0);

    setTypingFont(FontDescriptor(QStringLiteral("DejaVu Sans"), 36));
    tab->updateReadingTabView();
    EXPECT_TRUE(sample->text().endsWith(QStringLiteral(" 36.0")));
    // At 36 points the label text still reads " 36.0", but the drawn font is capped at 18, so
    // above 18 points the stated size and the drawn size differ.
    EXPECT_EQ(sample->font().pointSizeF(), 18.0);
}

TEST_F(ReadingTabTest, TheFontPanelFeedsTheTabOnlyWhileItIsShown)
{
    // Clicking the font button makes the tab the shared font panel's client and shows the dialog.
    tab->fontButton()->click();
    EXPECT_EQ(SharedPanels::fontPanelClient(), tab.get());
    EXPECT_TRUE(SharedPanels::fontDialog()->isVisible());

    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPointSizeF(20);
    serif.setUnderline(true);
    SharedPanels::fontDialog()->setCurrentFont(serif); // as the user would choose it
    // Setting the dialog's current font is enough to store family, size and underline, with no
    // confirm step; underline is stored as 1.
    EXPECT_EQ(typingFont().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(typingFont().pointSize(), 20.0);
    EXPECT_EQ(env.settings().defaultDocumentTypingAttributes().value(AttributeName::Underline).toInt(), 1);
    EXPECT_TRUE(tab->defaultDocumentTextAttributeTextField()->text().endsWith(QStringLiteral(" 20.0")));

    shown = false; // another tab is shown
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPointSizeF(10);
    SharedPanels::fontDialog()->setCurrentFont(mono);
    // While the tab is not shown, changes in the dialog are not applied, so the stored family
    // stays "DejaVu Serif".
    EXPECT_EQ(typingFont().family(), QStringLiteral("DejaVu Serif"));
    // Calling the action directly with the default-typing tag records that tag as the last
    // activated editor.
    tab->showFontPanelDidClickedAction(ReadingTab::DefaultTypingAttributesEditorTag);
    EXPECT_EQ(tab->lastActivatedTextAttributesEditor(), ReadingTab::DefaultTypingAttributesEditorTag);
}

TEST_F(ReadingTabTest, ColourWellsStoreThroughTheSharedColourPanel)
{
    ColorWell *highlight = tab->selectedTextBackgroundColor();
    highlight->click();
    // Clicking a well makes it active, and later panel colours are stored through that well's
    // setting.
    ASSERT_TRUE(highlight->isActive());
    SharedPanels::colorDialog()->setCurrentColor(QColor(200, 10, 10));
    EXPECT_EQ(env.settings().selectedTextBackgroundColor()->toQColor().rgb(), QColor(200, 10, 10).rgb());

    // Another well takes the panel over.
    tab->documentColorWell()->click();
    // Clicking a second well deactivates the first. Later colours go only to the document
    // background, which also tints the sample label's window colour, and the highlight keeps
    // 200,10,10.
    EXPECT_FALSE(highlight->isActive());
    SharedPanels::colorDialog()->setCurrentColor(QColor(250, 240, 200));
    EXPECT_EQ(env.settings().backgroundColor().toQColor().rgb(), QColor(250, 240, 200).rgb());
    EXPECT_EQ(tab->defaultDocumentTextAttributeTextField()->palette().color(QPalette::Window).rgb(),
              QColor(250, 240, 200).rgb());
    EXPECT_EQ(env.settings().selectedTextBackgroundColor()->toQColor().rgb(), QColor(200, 10, 10).rgb());

    tab->deactivateColorWells(); // the window stopped being key
    // deactivateColorWells releases the shared colour panel, which is then left with no client.
    EXPECT_EQ(SharedPanels::colorPanelClient(), nullptr);
}

} // namespace
