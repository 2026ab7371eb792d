// The editors of the built-in tag classes, each on a tag bound to an undo
// manager: what an opening shows, what each control writes into the tag, Return
// against the keypad's Enter, following the tag only while open, and the
// requests to the owner (delete, scope).
#include <gtest/gtest.h>

#include "EditorsTestSupport.h"
#include "platform/appkit/Popover.h"
#include "platform/appkit/Stepper.h"
#include "support/TestSupport.h"
#include "tageditors/ChapterTagEditingViewController.h"
#include "tageditors/RateTagEditingViewController.h"
#include "tageditors/SilenceTagEditingViewController.h"
#include "tageditors/SkipTextTagEditingViewController.h"
#include "tageditors/SpeechValueControls.h"
#include "tageditors/TagValueFieldEditor.h"
#include "tageditors/TextModeTagEditingViewController.h"
#include "tageditors/VolumeTagEditingViewController.h"
#include "tags/ChapterTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TextModeTag.h"
#include "tags/VolumeTag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace orvane;
using orvane::test::drainEvents;
using orvane::test::UndoableTags;

namespace {

// Records each request the editor sends to its delegate as one line, "remove <id>", "global <id>"
// or "local <id>", in the order they arrive.
struct RecordingOwner : TagEditingViewControllerDelegate {
    QStringList requests;
    void tagEditingViewControllerNeedRemoveTagWithId(TagEditingViewController &, const QString &tagId) override
    {
        requests << QStringLiteral("remove ") + tagId;
    }
    void tagEditingViewControllerNeedConvertTagToGlobal(TagEditingViewController &, bool toGlobal,
                                                        const QString &tagId) override
    {
        requests << QString::fromLatin1(toGlobal ? "global " : "local ") + tagId;
    }
};

/// An editor shown in a popover on a window, as an owner shows it.
struct Shown {
    // Shows a window and presents the editor in a popover anchored to a small rectangle on it,
    // with the given undo manager. The editor is then told its popover. The QPointer becomes null
    // once the closed popover is deleted, which the tests check.
    QWidget window;
    QPointer<platform::Popover> popover;
    explicit Shown(TagEditingPopoverController &editor, platform::UndoManager *undo = nullptr)
    {
        window.resize(300, 200);
        window.show();
        popover = platform::PopoverContentController::present(editor, &window, QRect(10, 10, 20, 14), undo);
        editor.setPopover(popover.data());
    }
};

// Joins the text field, stepper and slider values with slashes, for example "180/180/180", so one
// comparison checks that all three agree.
QString fieldOf(const SpeechValueControls &controls)
{
    return QStringLiteral("%1/%2/%3")
        .arg(controls.textField()->text())
        .arg(controls.stepper()->value())
        .arg(controls.slider()->value());
}

// A rate of 180.7 is shown as 180 in all three controls, not rounded up to 181. Moving the slider
// writes 250 through the undo manager, and undo restores 180.7 exactly; the controls follow the
// tag.
TEST(BuiltInTagEditorsTest, TheRateEditorWritesEachControlIntoTheTagWithUndo)
{
    UndoableTags tags;
    const auto rate = tags.bind(std::make_shared<RateTag>(180.7, ControlTagScopeGlobal));
    RateTagEditingViewController editor;
    editor.setSpeechControlTag(rate);
    EXPECT_EQ(fieldOf(editor.controls()), "180/180/180");

    editor.controls().slider()->setValue(250);
    EXPECT_EQ(rate->rate(), 250.0);
    EXPECT_EQ(fieldOf(editor.controls()), "250/250/250");
    tags.undo.undo();
    EXPECT_DOUBLE_EQ(rate->rate(), 180.7);
    EXPECT_EQ(fieldOf(editor.controls()), "180/180/180") << "an undo reaches the controls";

    // An empty field disables Done, and any number enables it again.
    editor.controls().textField()->setText(QString());
    EXPECT_FALSE(editor.doneButton()->isEnabled()) << "an empty field cannot be done";
    editor.controls().textField()->setText(QStringLiteral("3"));
    EXPECT_TRUE(editor.doneButton()->isEnabled());
}

// A volume of 0.5 is shown as 50. The keypad's Enter commits 75, stored as 0.75, and leaves the
// popover open, while Return commits and closes.
TEST(BuiltInTagEditorsTest, ReturnCommitsAndClosesTheKeypadEnterOnlyCommits)
{
    UndoableTags tags;
    const auto volume = tags.bind(std::make_shared<VolumeTag>(0.5, ControlTagScopeGlobal));
    VolumeTagEditingViewController editor;
    editor.setSpeechControlTag(volume);
    Shown shown(editor, &tags.undo);
    TagValueFieldEditor *field = editor.controls().textField();
    EXPECT_EQ(field->text(), "50");

    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("75"));
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(volume->volume(), 0.75);
    EXPECT_TRUE(shown.popover->isVisible()) << "the keypad's Enter leaves the popover open";

    field->selectAll();
    // Typing 0 is refused: the volume stays 0.75 and the field shows 75 again, but Return still
    // closes the popover.
    QTest::keyClicks(field, QStringLiteral("0"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(volume->volume(), 0.75) << "a volume of 0 is not typed in";
    EXPECT_EQ(field->text(), "75");
    // Closing is deferred, so events must be drained before the QPointer becomes null.
    drainEvents();
    EXPECT_TRUE(shown.popover.isNull()) << "Return closes the popover";
    EXPECT_EQ(editor.popover(), nullptr);
    // After closing, the editor keeps its tag but stops observing it, so a later change to the tag
    // no longer reaches the field.
    EXPECT_EQ(editor.speechControlTag(), volume) << "the editor keeps its tag until the next opening";

    // Once closed the editor no longer follows the tag.
    volume->setVolume(0.2);
    EXPECT_EQ(field->text(), "75");
    EXPECT_FALSE(editor.isObservingTag());
}

// Closing the popover commits text that was typed but never confirmed with Enter or Return.
TEST(BuiltInTagEditorsTest, AValueTypedButNotEnteredIsCommittedAsThePopoverCloses)
{
    UndoableTags tags;
    const auto rate = tags.bind(std::make_shared<RateTag>(180.0, ControlTagScopeGlobal));
    RateTagEditingViewController editor;
    editor.setSpeechControlTag(rate);
    Shown shown(editor, &tags.undo);
    editor.controls().textField()->selectAll();
    QTest::keyClicks(editor.controls().textField(), QStringLiteral("220"));
    shown.popover->close();
    EXPECT_EQ(rate->rate(), 220.0);
}

// The exact durations 250, 500, 1000, 2000 and 4000 map to items 0 to 4. Any other stored
// duration, 0 and the largest value included, maps to item 2. Going the other way, the
// out-of-range items 5 and -1 give 1000.
TEST(BuiltInTagEditorsTest, TheSilenceItemsMapToTheirDurations)
{
    const struct {
        uint64_t stored;
        int item;
    } shown[] = {{250, 0}, {500, 1}, {1000, 2}, {2000, 3}, {4000, 4}, {3000, 2}, {0, 2}, {UINT64_MAX, 2}};
    for (const auto &c : shown)
        EXPECT_EQ(SilenceTagEditingViewController::itemForDuration(c.stored), c.item) << c.stored;
    const struct {
        int item;
        uint64_t written;
    } written[] = {{0, 250}, {1, 500}, {2, 1000}, {3, 2000}, {4, 4000}, {5, 1000}, {-1, 1000}};
    for (const auto &c : written)
        EXPECT_EQ(SilenceTagEditingViewController::durationForItem(c.item), c.written) << c.item;

    UndoableTags tags;
    const auto silence = tags.bind(std::make_shared<SilenceTag>(3000));
    SilenceTagEditingViewController editor;
    editor.setSpeechControlTag(silence);
    // A stored 3000 shows item 2. Choosing item 4 and running the action writes 4000.
    EXPECT_EQ(editor.silenceDurationPopUpButton()->currentIndex(), 2);
    editor.silenceDurationPopUpButton()->setCurrentIndex(4);
    editor.silenceDurationPopUpButtonAction();
    EXPECT_EQ(silence->silenceTimeInterval(), 4000u);
}

// For skip text, true is item 0 and choosing item 1 writes false. For text mode, false is item 1
// and item 0 means character by character. The scope box is checked for a local tag, and undo
// moves the pop-up back.
TEST(BuiltInTagEditorsTest, TheTwoChoiceEditorsShowAndWriteTheirSetting)
{
    UndoableTags tags;
    const auto skip = tags.bind(std::make_shared<SkipTextTag>(true, ControlTagScopeGlobal));
    SkipTextTagEditingViewController skipEditor;
    skipEditor.setSpeechControlTag(skip);
    EXPECT_EQ(skipEditor.skipTextModePopUpButton()->currentIndex(), 0);
    skipEditor.skipTextModePopUpButton()->setCurrentIndex(1);
    skipEditor.popUpButtonAction();
    EXPECT_FALSE(skip->skipText());

    const auto mode = tags.bind(std::make_shared<TextModeTag>(false, ControlTagScopeLocalBegin));
    TextModeTagEditingViewController modeEditor;
    modeEditor.setSpeechControlTag(mode);
    EXPECT_EQ(modeEditor.textModePopUpButton()->currentIndex(), 1);
    EXPECT_TRUE(modeEditor.tagScopeCheckBox()->isChecked()) << "a local tag";
    modeEditor.textModePopUpButton()->setCurrentIndex(0);
    modeEditor.textModePopUpButtonAction();
    EXPECT_TRUE(mode->isCharacterByCharacterMode());
    tags.undo.undo();
    EXPECT_EQ(modeEditor.textModePopUpButton()->currentIndex(), 1);
}

// The field holds at most 20 characters while typing, so the 28-character text is cut to its first
// 20, "A chapter title that". Return writes that to the tag and closes the popover.
TEST(BuiltInTagEditorsTest, TheChapterTitleIsCutTo20CharactersAndReturnCloses)
{
    UndoableTags tags;
    const auto chapter = tags.bind(std::make_shared<ChapterTag>(QString()));
    ChapterTagEditingViewController editor;
    editor.setSpeechControlTag(chapter);
    Shown shown(editor, &tags.undo);
    TagValueFieldEditor *field = editor.bookmarkLabelTextField();
    EXPECT_TRUE(field->text().isEmpty());
    QTest::keyClicks(field, QStringLiteral("A chapter title that goes on"));
    EXPECT_EQ(field->text().size(), 20);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(chapter->title(), QStringLiteral("A chapter title that"));
    drainEvents();
    EXPECT_TRUE(shown.popover.isNull());
}

// The scope box and the delete button do not change tags themselves; they close the popover and
// ask the delegate. Checking the box on a global tag asks for "local", unchecking it on a local
// tag asks for "global", and delete asks for "remove".
TEST(BuiltInTagEditorsTest, DeleteAndScopeAskTheOwnerAfterClosing)
{
    UndoableTags tags;
    const auto global = tags.bind(std::make_shared<RateTag>(200.0, ControlTagScopeGlobal));
    const auto local = tags.bind(std::make_shared<RateTag>(200.0, ControlTagScopeLocalEnd));
    RateTagEditingViewController editor;
    RecordingOwner owner;
    editor.setDelegate(&owner);

    editor.setSpeechControlTag(global);
    Shown shown(editor);
    editor.tagScopeCheckBox()->click(); // on: make a local pair
    EXPECT_FALSE(shown.popover && shown.popover->isVisible());
    editor.setSpeechControlTag(local);
    editor.tagScopeCheckBox()->setChecked(true);
    // The box already matches the local tag, so the action sends no request.
    editor.convertTagScopeAction(); // the box agrees with the tag: nothing
    editor.tagScopeCheckBox()->click(); // off: make the pair global
    editor.deleteTagButton()->click();
    EXPECT_EQ(owner.requests, QStringList({"local " + global->tagId(), "global " + local->tagId(),
                                           "remove " + local->tagId()}));

    // An owner that goes is forgotten.
    {
        RecordingOwner shortLived;
        editor.setDelegate(&shortLived);
    }
    EXPECT_EQ(editor.delegate(), nullptr);
    editor.deleteTagButton()->click();
}

// A tag of another class is ignored: the editor keeps the rate tag and still shows its value.
TEST(BuiltInTagEditorsTest, ATagOfAnotherClassIsRefused)
{
    UndoableTags tags;
    const auto rate = tags.bind(std::make_shared<RateTag>(200.0, ControlTagScopeGlobal));
    RateTagEditingViewController editor;
    editor.setSpeechControlTag(rate);
    editor.setSpeechControlTag(std::make_shared<VolumeTag>(0.3, ControlTagScopeGlobal));
    EXPECT_EQ(editor.speechControlTag(), rate);
    EXPECT_EQ(editor.controls().textField()->text(), "200");
}

} // namespace
