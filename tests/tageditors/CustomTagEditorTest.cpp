// The custom tag editor: a tag follows its template until its first change,
// which customises it (undoably); revert makes it follow again; while it follows,
// the template's changes show at once.
#include <gtest/gtest.h>

#include "EditorsTestSupport.h"
#include "platform/appkit/Popover.h"
#include "platform/appkit/Stepper.h"
#include "support/TestSupport.h"
#include "tageditors/CustomTagEditingViewController.h"
#include "tageditors/CustomTagSettingsForm.h"
#include "tageditors/SpeechValueControls.h"
#include "tageditors/TagValueFieldEditor.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>

using namespace orvane;
using orvane::test::EditorVoicesFixture;
using orvane::test::UndoableTags;

namespace {

// The template enables rate 150 and silence 2000 and shares the undoable director with the tag.
// The tag is made from the template with global scope and only then given to the editor.
struct CustomTagEditorTest : ::testing::Test {
    EditorVoicesFixture voices{EditorVoicesFixture::standardVoices(), {"en", "de"}};
    UndoableTags tags;
    std::shared_ptr<CustomTagTemplate> tagTemplate = std::make_shared<CustomTagTemplate>();
    std::shared_ptr<CustomTag> tag;
    CustomTagEditingViewController editor;

    void SetUp() override
    {
        tagTemplate->setRateEnabled(true);
        tagTemplate->setRate(150);
        tagTemplate->setSilenceEnabled(true);
        tagTemplate->setSilence(2000);
        tagTemplate->setTagsStateDirector(tags.director);
        tag = tags.bind(std::make_shared<CustomTag>(tagTemplate, ControlTagScopeGlobal));
        editor.setSpeechControlTag(tag);
    }
    QString rateShown() const { return editor.form().rate().textField()->text(); }
};

TEST_F(CustomTagEditorTest, OpensOnTheTemplatesSettings)
{
    CustomTagSettingsForm &form = editor.form();
    EXPECT_TRUE(form.rateCheckBox()->isChecked());
    EXPECT_TRUE(form.rate().textField()->isEnabled());
    EXPECT_FALSE(form.volumeCheckBox()->isChecked());
    EXPECT_FALSE(form.volume().slider()->isEnabled());
    EXPECT_EQ(rateShown(), "150");
    // A silence of 2000 maps to index 3 of the duration menu.
    EXPECT_EQ(form.silenceDurationPopUpButton()->currentIndex(), 3);
    EXPECT_EQ(form.languagePopUpButton()->count(), 0) << "no menu while the language is off";
    // Revert is disabled while the tag still follows its template.
    EXPECT_FALSE(editor.revertToTemlateButton()->isEnabled());
    EXPECT_FALSE(editor.tagScopeCheckBox()->isChecked());
    EXPECT_TRUE(editor.doneButton()->isEnabled());
}

TEST_F(CustomTagEditorTest, TheFirstChangeCustomisesTheTagAndItsUndoFollowsTheTemplateAgain)
{
    editor.form().rate().slider()->setValue(300);
    EXPECT_TRUE(tag->isCustomized());
    EXPECT_EQ(tag->rate(), 300.0);
    // Customising copies the template's other values into the tag, so silence keeps 2000.
    EXPECT_EQ(tag->silence(), 2000u) << "the other values are the template's copies";
    EXPECT_TRUE(editor.revertToTemlateButton()->isEnabled());

    tagTemplate->setRate(120); // the template changes elsewhere: the customised tag keeps its own
    EXPECT_EQ(tag->rate(), 300.0);
    EXPECT_EQ(rateShown(), "300");

    // Steps undo in reverse order. The template's rate of 120 was registered last, so two undos
    // are needed to reach the uncustomised tag, which shows the template's 150 again.
    tags.undo.undo(); // the template's change
    tags.undo.undo(); // the tag's first change
    EXPECT_FALSE(tag->isCustomized());
    EXPECT_EQ(rateShown(), "150") << "the undo reaches the editor";
    EXPECT_FALSE(editor.revertToTemlateButton()->isEnabled());
    // Redo customises the tag again with its own 300.
    tags.undo.redo();
    EXPECT_TRUE(tag->isCustomized());
    EXPECT_EQ(rateShown(), "300");
}

TEST_F(CustomTagEditorTest, ATagThatFollowsItsTemplateShowsTheTemplatesChangesAtOnce)
{
    // A tag that still follows its template shows the template's new rate at once, with no call to
    // the editor.
    tagTemplate->setRate(210);
    EXPECT_EQ(rateShown(), "210");
    tags.undo.undo();
    EXPECT_EQ(rateShown(), "150");
}

TEST_F(CustomTagEditorTest, RevertFollowsTheTemplateAgainAndItsUndoBringsBackTheTagsValues)
{
    // Index 0 of the duration menu is 250 ms. The action is called directly after setting the
    // index.
    editor.form().silenceDurationPopUpButton()->setCurrentIndex(0);
    editor.form().silenceDurationPopUpButtonAction();
    ASSERT_EQ(tag->silence(), 250u);
    // Revert makes the tag follow the template's 2000 again. Undoing it restores the customised
    // 250 and index 0.
    editor.revertToTemlateButton()->click();
    EXPECT_FALSE(tag->isCustomized());
    EXPECT_EQ(tag->silence(), 2000u);
    EXPECT_EQ(editor.form().silenceDurationPopUpButton()->currentIndex(), 3);
    EXPECT_FALSE(editor.revertToTemlateButton()->isEnabled());
    tags.undo.undo();
    EXPECT_TRUE(tag->isCustomized());
    EXPECT_EQ(editor.form().silenceDurationPopUpButton()->currentIndex(), 0);
}

TEST_F(CustomTagEditorTest, SwitchingTheLanguageOnTakesTheDefaultLanguageAndKeepsTheVoiceInIt)
{
    CustomTagSettingsForm &form = editor.form();
    // Switching the voice on chooses Amy, who speaks en, the first active language.
    form.voiceCheckBox()->click();
    EXPECT_TRUE(OVVoiceIdentifier::equal(tag->voiceIdentifier(), voices.voiceNamed(QStringLiteral("Amy"))))
        << "the default language's voice";
    // The language takes the default "en". Amy is kept because she speaks it.
    form.languageCheckBox()->click();
    EXPECT_EQ(tag->languageCode(), QStringLiteral("en"));
    EXPECT_EQ(form.languagePopUpButton()->currentText(), QStringLiteral("English"));
    EXPECT_TRUE(OVVoiceIdentifier::equal(tag->voiceIdentifier(), voices.voiceNamed(QStringLiteral("Amy"))))
        << "Amy speaks English: kept";
    // Hans is the only de-DE voice in standardVoices, so choosing German switches the voice to
    // him.
    form.languagePopUpButton()->setCurrentIndex(form.languagePopUpButton()->findText(QStringLiteral("German")));
    form.languagePopUpButtonAction();
    EXPECT_EQ(tag->languageCode(), QStringLiteral("de"));
    EXPECT_TRUE(OVVoiceIdentifier::equal(tag->voiceIdentifier(), voices.voiceNamed(QStringLiteral("Hans"))));
    EXPECT_EQ(form.voicePopUpButton()->currentText(), QStringLiteral("Hans"));
    EXPECT_TRUE(editor.doneButton()->isEnabled());
}

TEST_F(CustomTagEditorTest, ClosingSwitchesOffAVoiceThatHasNoValueAndStopsFollowingTheTag)
{
    QWidget window;
    window.show();
    QPointer<platform::Popover> popover =
        platform::PopoverContentController::present(editor, &window, QRect(5, 5, 10, 10), &tags.undo);
    editor.setPopover(popover.data());
    // A voice switched on with no identifier disables Done.
    tag->setVoiceEnabled(true); // on, without a voice (a tag from elsewhere)
    ASSERT_FALSE(tag->voiceIdentifier());
    EXPECT_FALSE(editor.doneButton()->isEnabled()) << "a voice that is on needs one";
    // Closing switches off a voice that has no value and stops observing. A later rate change on
    // the tag leaves the field at 150.
    popover->close();
    EXPECT_FALSE(tag->isVoiceEnabled());
    EXPECT_FALSE(editor.isObservingTag());
    tag->setRate(99);
    EXPECT_EQ(rateShown(), "150");
}

} // namespace
