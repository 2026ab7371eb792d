// The custom tag creator: a new template's first look, when it may be created,
// that only confirming hands it to the owner (which adds it to the document),
// and edit mode changing a document's template at once with undo.
#include <gtest/gtest.h>

#include "EditorsTestSupport.h"
#include "document/Document.h"
#include "platform/appkit/Popover.h"
#include "platform/foundation/IndexSet.h"
#include "support/TestSupport.h"
#include "tageditors/CustomTagCreatingViewController.h"
#include "tageditors/CustomTagSettingsForm.h"
#include "tageditors/SpeechValueControls.h"
#include "tageditors/TagValueFieldEditor.h"
#include "tags/ControlTagImagesManager.h"
#include "tags/CustomTagTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace orvane;
using orvane::test::drainEvents;
using orvane::test::EditorVoicesFixture;

namespace {

/// Adds confirmed templates to its document, as the tags side panel does.
struct PanelLikeOwner : CustomTagCreatingViewControllerDelegate {
    // The document that confirmed templates are added to. SetUp sets it before any creator is
    // opened, because the created callback dereferences it.
    Document *document = nullptr;
    // Records each delegate callback in the order it came, so a test can tell which ones ran and
    // how often.
    QStringList calls;
    void customTagCreatingViewControllerCustomTagTemplateCreated(CustomTagCreatingViewController &,
                                                                const std::shared_ptr<CustomTagTemplate> &created) override
    {
        calls << QStringLiteral("created");
        // The current number of templates is the index just past the last one. With no templates
        // it is 0, so the new template is appended at the end.
        const auto count = uint64_t(document->customTagTemplates().size());
        document->insertCustomTagTemplates({created}, platform::IndexSet(count), QString());
    }
    void customTagCreatingViewControllerCustomTagTemplateShouldBeRemoved(
        CustomTagCreatingViewController &, const std::shared_ptr<CustomTagTemplate> &) override
    {
        calls << QStringLiteral("remove");
    }
    void customTagCreatingViewControllerCustomTagTemplateShouldBeDuplicated(
        CustomTagCreatingViewController &, const std::shared_ptr<CustomTagTemplate> &) override
    {
        calls << QStringLiteral("duplicate");
    }
};

// Fields are built in declaration order. The voices fixture comes first, so the editors' voices
// manager is in place before any creator is opened.
struct CustomTagCreatorTest : ::testing::Test {
    // English and German are the active languages, in that order.
    EditorVoicesFixture voices{EditorVoicesFixture::standardVoices(), {"en", "de"}};
    std::unique_ptr<Document> document = std::make_unique<Document>();
    PanelLikeOwner owner;
    QWidget window;
    std::shared_ptr<CustomTagTemplate> fresh = std::make_shared<CustomTagTemplate>();

    void SetUp() override
    {
        owner.document = document.get();
        // With grouping by event off, every registration is an undo step of its own. One undo()
        // then reverses exactly one change.
        document->undoManager()->setGroupsByEvent(false);
        window.resize(400, 300);
        // The window is shown before creators are presented on it, so their controls can be
        // clicked and typed into.
        window.show();
        // The label is set so that a fresh template already meets the label rule for the create
        // button.
        fresh->setLabel(QStringLiteral("Custom 1"));
    }
    /// A creator shown in a popover, owned by it.
    QPointer<CustomTagCreatingViewController> open(const std::shared_ptr<CustomTagTemplate> &tagTemplate, bool edit)
    {
        // The creator is created with new and returned as a QPointer. The pointer goes null once
        // the creator is deleted with its popover.
        auto *creator = new CustomTagCreatingViewController;
        // Edit false means a new template: Cancel is shown and there is no undo manager. True
        // means a template that is already in a document.
        creator->setCustomTagTemplate(tagTemplate, edit);
        creator->setDelegate(&owner);
        creator->present(&window, QRect(10, 10, 20, 20));
        return creator;
    }
};

// A new template is opened with edit set to false. Opening it writes the first background colour
// identifier and the Check symbol into the template itself, not only into its menus. All six
// switches start off, the rate shows 180, the volume 50, and the silence menu sits at index 2.
TEST_F(CustomTagCreatorTest, ANewTemplateOpensWithTheDefaultsAndTakesTheFirstColourAndSymbol)
{
    // The QPointer lets later tests see whether the creator still exists after its popover closes.
    const auto creator = open(fresh, false);
    CustomTagSettingsForm &form = creator->form();
    EXPECT_EQ(creator->labelTextField()->text(), QStringLiteral("Custom 1"));
    EXPECT_EQ(creator->backgroundColorPopUpButton()->currentIndex(), 0);
    EXPECT_EQ(creator->imageSymbolPopUpButton()->currentIndex(), 0);
    // The identifier is compared with the template's field, so the test would fail if only the
    // pop-up showed the first colour.
    EXPECT_EQ(fresh->backgroundColorIdentifier(), ControlTagImagesManager::customTagBackgroundColorIdentifiers().value(0));
    EXPECT_EQ(fresh->imageSymbolIdentifier(), QStringLiteral("Check_ImageIdentifier"));
    for (QCheckBox *box : {form.languageCheckBox(), form.voiceCheckBox(), form.textModeCheckBox(), form.rateCheckBox(),
                           form.volumeCheckBox(), form.silenceCheckBox()})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // With language and voice switched off, their menus are left empty rather than filled and
    // disabled.
    EXPECT_EQ(form.languagePopUpButton()->count(), 0);
    EXPECT_EQ(form.voicePopUpButton()->count(), 0);
    EXPECT_EQ(form.rate().textField()->text(), "180");
    EXPECT_EQ(form.volume().textField()->text(), "50");
    EXPECT_EQ(form.silenceDurationPopUpButton()->currentIndex(), 2);
    EXPECT_EQ(form.textModePopUpButton()->currentIndex(), 0);
    EXPECT_TRUE(creator->cancelButton()->isVisibleTo(creator->view()));
    EXPECT_FALSE(creator->deleteTagButton()->isVisibleTo(creator->view()));
    // A template that belongs to no document has nothing to register undo steps with, so the
    // creator has no undo manager.
    EXPECT_EQ(creator->undoManager(), nullptr) << "nothing to undo in a template of no document";
    EXPECT_TRUE(creator->rightHandButton()->isEnabled());
}

TEST_F(CustomTagCreatorTest, TheCreateButtonWaitsForALabelValuesAndAChosenVoice)
{
    const auto creator = open(fresh, false);
    QPushButton *create = creator->rightHandButton();
    // Each rule is checked on its own: removing the label disables Create, and typing one enables
    // it again.
    creator->labelTextField()->clear();
    EXPECT_FALSE(create->isEnabled()) << "no label";
    creator->labelTextField()->setText(QStringLiteral("Whisper"));
    EXPECT_TRUE(create->isEnabled());
    creator->form().rate().textField()->clear();
    EXPECT_FALSE(create->isEnabled()) << "an empty rate";
    creator->form().rate().textField()->setText(QStringLiteral("200"));
    EXPECT_TRUE(create->isEnabled());

    // A language no installed voice speaks: the voice menu has nothing to choose.
    fresh->setLanguageCode(QStringLiteral("xx"));
    creator->form().languageCheckBox()->click();
    creator->form().voiceCheckBox()->click();
    EXPECT_EQ(creator->form().voicePopUpButton()->currentIndex(), -1);
    EXPECT_FALSE(create->isEnabled());
    creator->form().voiceCheckBox()->click();
    EXPECT_TRUE(create->isEnabled());
}

TEST_F(CustomTagCreatorTest, OnlyConfirmingHandsTheTemplateToTheOwnerWhichAddsItToTheDocument)
{
    auto creator = open(fresh, false);
    creator->form().rateCheckBox()->click();
    // Selecting all first makes the typed keys replace "180" instead of appending to it.
    creator->form().rate().textField()->selectAll();
    QTest::keyClicks(creator->form().rate().textField(), QStringLiteral("240"));
    // The click must commit the text still being typed before the template is handed over.
    // Otherwise the owner would receive the old rate.
    creator->rightHandButton()->click(); // the typed rate is entered first
    // Queued events are let run before the test checks that the creator went away with its
    // popover.
    drainEvents();
    EXPECT_TRUE(creator.isNull()) << "the creator goes with its popover";
    EXPECT_EQ(owner.calls, QStringList({"created"}));
    ASSERT_EQ(document->customTagTemplates().size(), 1);
    const auto added = document->customTagTemplates().first();
    // The owner stores the very object the creator edited, not a copy.
    EXPECT_EQ(added, fresh);
    EXPECT_TRUE(added->isRateEnabled());
    EXPECT_EQ(added->rate(), 240.0);
    EXPECT_EQ(added->dragImageSize(), CustomTagCreatingViewController::NewTemplateDragImageSize);

    // Another new template: closed by a click elsewhere, it is dropped.
    auto dropped = std::make_shared<CustomTagTemplate>();
    dropped->setLabel(QStringLiteral("Custom 2"));
    creator = open(dropped, false);
    // Closing the popover directly stands in for a click elsewhere. Reopening and then cancelling
    // tests the second way out. Neither adds a call or a template.
    qobject_cast<QWidget *>(creator->popover())->close();
    creator = open(dropped, false);
    creator->cancelButton()->click();
    drainEvents();
    EXPECT_EQ(owner.calls, QStringList({"created"}));
    EXPECT_EQ(document->customTagTemplates().size(), 1);
}

TEST_F(CustomTagCreatorTest, InEditModeChangesApplyAtOnceAndUndoShowsInThePopover)
{
    // Inserting the template into the document first is what gives the creator an undo manager in
    // edit mode.
    document->insertCustomTagTemplates({fresh}, platform::IndexSet(uint64_t(0)), QString());
    fresh->setBackgroundColorIdentifier(QStringLiteral("Red"));
    const auto creator = open(fresh, true);
    EXPECT_NE(creator->undoManager(), nullptr);
    EXPECT_TRUE(creator->deleteTagButton()->isVisibleTo(creator->view()));
    EXPECT_FALSE(creator->cancelButton()->isVisibleTo(creator->view()));
    platform::UndoManager &undo = *document->undoManager();

    creator->form().rateCheckBox()->click();
    creator->form().rate().slider()->setValue(300);
    EXPECT_TRUE(fresh->isRateEnabled());
    EXPECT_EQ(fresh->rate(), 300.0);
    // The checkbox click and the slider move were two separate steps. One undo reverts only the
    // rate, so the field shows 180 while the box stays checked.
    undo.undo();
    EXPECT_EQ(creator->form().rate().textField()->text(), "180") << "the undo reaches the popover";
    EXPECT_TRUE(creator->form().rateCheckBox()->isChecked());

    const int red = creator->backgroundColorPopUpButton()->currentIndex();
    // The code picks an index other than the current one, so the action is sure to change the
    // colour. It then calls the action itself, as a user's choice would.
    creator->backgroundColorPopUpButton()->setCurrentIndex(red == 0 ? 1 : 0);
    creator->backgroundColorPopUpButtonAction();
    EXPECT_NE(fresh->backgroundColorIdentifier(), QStringLiteral("Red"));
    undo.undo();
    EXPECT_EQ(fresh->backgroundColorIdentifier(), QStringLiteral("Red"));
    EXPECT_EQ(creator->backgroundColorPopUpButton()->currentIndex(), red);

    // The undo key inside the popover acts on the document.
    creator->form().silenceCheckBox()->click();
    ASSERT_TRUE(fresh->isSilenceEnabled());
    // Ctrl+Z typed into a field inside the popover reaches the document's undo manager and undoes
    // the silence switch.
    QTest::keyClick(creator->form().rate().textField(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(fresh->isSilenceEnabled());

    creator->duplicateTagButton()->click();
    // Only "duplicate" is recorded, because edit mode never reports a creation.
    EXPECT_EQ(owner.calls, QStringList({"duplicate"}));
}

TEST_F(CustomTagCreatorTest, AnOwnerThatGoesIsNotCalled)
{
    const auto creator = open(fresh, false);
    {
        PanelLikeOwner shortLived;
        // The short-lived owner replaces the fixture's owner. Its destruction must clear the
        // creator's delegate.
        creator->setDelegate(&shortLived);
    }
    EXPECT_EQ(creator->delegate(), nullptr);
    // With no delegate left, confirming calls no one, so the document stays empty.
    creator->rightHandButton()->click();
    EXPECT_TRUE(document->customTagTemplates().isEmpty());
}

} // namespace
