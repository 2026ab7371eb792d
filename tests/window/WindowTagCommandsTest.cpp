// The tag commands of the document window, on real windows: insertion at the
// caret and around the selection from the Tags menu, the tag editors' removal and
// scope conversion, the repair before reading, removing all tags and the
// automatic language tags behind their sheets, the custom tags of a template and
// the tags-enabled switch. Each command is one undo step under its own name.
#include "window/support/AppTestEnvironment.h"
#include "window/WindowTestSupport.h"

#include "app/SettingsController.h"
#include "app/controller/MainMenu.h"
#include "platform/appkit/CommandDispatcher.h"
#include "platform/appkit/MenuCommands.h"
#include "platform/appkit/Popover.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UndoManager.h"
#include "platform/text/ScriptedLanguageIdentifier.h"
#include "tageditors/RateTagEditingViewController.h"
#include "tageditors/SilenceTagEditingViewController.h"
#include "tageditors/TagEditorFactory.h"
#include "tageditors/VolumeTagEditingViewController.h"
#include "tags/ChapterTag.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/TagEditingViewController.h"
#include "tags/TagEntity.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsStateDirector.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"
#include "window/ControlTagFactory.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"
#include "window/WindowTagCommands.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::AttributedString;
using platform::Range;
using test::AppTestEnvironment;
using test::shapeOf;
using test::tagged;

/// Refuses the edits of the ranges it is told to, and passes every other question on.
class RefusingDelegate : public platform::TextViewDelegate {
public:
    // `next` must not be null and must outlive this delegate, since every edit that is not refused
    // is passed on to it.
    explicit RefusingDelegate(platform::TextViewDelegate *next) : m_next(next) {}
    // Ranges are matched exactly, so an edit that only overlaps a refused range is still passed
    // on.
    QList<Range> refused;
    bool textViewShouldChangeTextInRange(platform::TextView &view, Range range, const QString &replacement) override
    {
        if (refused.contains(range))
            return false;
        return m_next->textViewShouldChangeTextInRange(view, range, replacement);
    }

private:
    platform::TextViewDelegate *m_next;
};

// Each test gets its own environment, started with no documents, plus one new document whose
// window is shown and made active so menu commands reach it.
class WindowTagCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.startWithoutDocuments();
        document = env.newDocument();
        ASSERT_NE(document, nullptr);
        window = AppTestEnvironment::controllerOf(*document);
        ASSERT_NE(window, nullptr);
        editor = window->textView();
        commands = window->tagCommands();
        window->showWindow();
        QApplication::setActiveWindow(window->window());
    }

    /// Replaces the text (not undoable) and binds its tags to the document.
    void setText(const AttributedString &text)
    {
        // The replacement goes straight to the storage; binding connects the new tags to the
        // document's director, and clearing the undo stack makes the first undo in a test belong
        // to the command under test.
        document->textStorage().replaceRealStorageWithAttributedString(text);
        document->bindTagsToDirector();
        document->undoManager()->removeAllActions();
        editor->setSelectedRange(Range{0, 0});
    }
    const AttributedString &text() const { return document->textStorage().realStorage(); }
    /// The text with its tags spelt out (UTF-8, so that failures read well).
    std::string shape() const { return shapeOf(text()).toStdString(); }
    std::shared_ptr<ControlTag> tagAt(uint64_t location) const { return TagsAnalysis::controlTagAt(text(), location); }
    platform::UndoManager &undo() { return *document->undoManager(); }
    /// Lets the event loop close the undo group of the last command.
    static void settle() { AppTestEnvironment::waitFor([] { return false; }, 20); }

    /// Runs a menu item as the user would: validation first; false when refused.
    bool runItem(QAction *item)
    {
        activate();
        // A missing item, as when no menu entry matches, counts as refused.
        return item && env.app().commandDispatcher()->dispatch(item, item);
    }
    /// Commands go to the active window.
    void activate()
    {
        window->showWindow();
        QApplication::setActiveWindow(window->window());
    }
    bool validate(QAction *item)
    {
        activate();
        return env.app().commandDispatcher()->validate(item);
    }
    QAction *item(const QString &command) { return env.app().mainMenu()->actionForCommand(command); }
    /// The Insert Tag menu's item of a class.
    QAction *insertItem(const QString &className)
    {
        // The Insert Tag submenu sits under the main menu's top-level entry at index 2; each of
        // its actions carries its tag class name as data. Returns null when neither the submenu
        // nor the class is found.
        const QMenu *menu = env.app().mainMenu()->menuAt(2)->findChild<QMenu *>(QStringLiteral("InsertTagMenu"));
        for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
            if (action->data().toString() == className)
                return action;
        }
        return nullptr;
    }
    /// Answers the sheet now showing with the button named `button`.
    static void answerSheet(const QString &button)
    {
        // The ASSERTs leave only this helper; the test carries on, and its shape checks then fail.
        QMessageBox *sheet = AppTestEnvironment::waitForAlert();
        ASSERT_NE(sheet, nullptr);
        // Buttons are looked up by object name, such as okButton or cancelButton.
        auto *target = sheet->findChild<QAbstractButton *>(button);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton);
        settle();
    }
    /// Undoes the last step and checks that redo brings `after` back under the same name.
    void expectUndoable(const std::string &before, const std::string &after, const QString &actionKey)
    {
        // Settling first closes the command's undo group, so the names read below belong to that
        // one step. The document is left in the `after` state.
        settle();
        EXPECT_EQ(undo().undoActionName().toStdString(), platform::localized(actionKey).toStdString());
        undo().undo();
        EXPECT_EQ(shape(), before) << "undo";
        EXPECT_EQ(undo().redoActionName().toStdString(), platform::localized(actionKey).toStdString());
        undo().redo();
        EXPECT_EQ(shape(), after) << "redo";
    }

    AppTestEnvironment env;
    std::shared_ptr<Document> document;
    MainWindowController *window = nullptr;
    DocumentEditingTextView *editor = nullptr;
    WindowTagCommands *commands = nullptr;
};

TEST_F(WindowTagCommandsTest, TheTagsMenuInsertsAGlobalTagAtTheCaretOrAPairAroundTheSelection)
{
    struct Case {
        const char *name;
        QString className;
        Range selection;
        std::string expected;
    };
    const Case cases[] = {
        {"nominal: a rate tag at the caret is global", QStringLiteral("RateTag"), {4, 0}, "one <Rate=A>two three"},
        {"nominal: a rate tag around a selection is a pair", QStringLiteral("RateTag"), {4, 3},
         "one <Rate+A>two<Rate-A> three"},
        {"nominal: a pair may reach the end of the text", QStringLiteral("VolumeTag"), {8, 5},
         "one two <Volume+A>three<Volume-A>"},
        {"robustness: a silence tag forms no pair and keeps the selected text", QStringLiteral("SilenceTag"), {4, 3},
         "one <Silence=A>two three"},
        {"robustness: neither does a chapter tag", QStringLiteral("ChapterTag"), {0, 13},
         "<Chapter=A>one two three"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setText(AttributedString(QStringLiteral("one two three")));
        // The caret is first moved by a real key press before the selection is set from code.
        QTest::keyClick(editor, Qt::Key_End); // a real caret move first
        editor->setSelectedRange(c.selection);
        ASSERT_TRUE(runItem(insertItem(c.className)));
        EXPECT_EQ(shape(), c.expected);
        expectUndoable("one two three", c.expected, QStringLiteral("InsertTagActionName"));
    }
}

TEST_F(WindowTagCommandsTest, APairSharesOneValueTakesTheLookOfItsTextAndOpensTheEditorOnItsOpeningTag)
{
    platform::Attributes red;
    red.insert(platform::AttributeName::ForegroundColor,
               platform::AttributeValue(platform::Color::rgb(1, 0, 0)));
    AttributedString start(QStringLiteral("say "));
    start.append(AttributedString(QStringLiteral("this"), red));
    // "say " is plain and "this" is red, so the tag pair wraps a red run at the end of the text.
    setText(start);
    // Selecting "this" (4 to 7) puts the opening tag at 4, shifts "this" to 5 to 8 and puts the
    // closing tag at 9.
    editor->setSelectedRange(Range{4, 4});
    ASSERT_TRUE(runItem(insertItem(QStringLiteral("RateTag"))));

    const auto opening = std::dynamic_pointer_cast<RateTag>(tagAt(4));
    const auto closing = std::dynamic_pointer_cast<RateTag>(tagAt(9));
    ASSERT_TRUE(opening && closing);
    EXPECT_EQ(opening->tagValueContainer(), closing->tagValueContainer()) << "one value box";
    EXPECT_EQ(opening->tagsStateDirector(), document->tagsStateDirector());
    // Setting the rate through the opening tag must show in the closing tag, since both read from
    // one value container.
    opening->setRate(250);
    EXPECT_DOUBLE_EQ(closing->rate(), 250.0) << "changing the value changes both";
    EXPECT_EQ(text().attributesAt(9).value(platform::AttributeName::ForegroundColor),
              red.value(platform::AttributeName::ForegroundColor))
        << "at the end of the text the closing tag looks like the last character";

    // The shared rate editor is opened on the opening tag of the new pair, with the window's tag
    // commands as its delegate.
    TagEditingViewController *rateEditor = TagEditingViewController::sharedEditor(QStringLiteral("RateTagEditingViewController"));
    EXPECT_EQ(rateEditor->speechControlTag(), opening);
    EXPECT_EQ(rateEditor->delegate(), commands);
}

TEST_F(WindowTagCommandsTest, OnlyTagsWhoseValueIsChosenInTheEditorOpenItAfterInsertion)
{
    // Each class is paired with whether its editor must open on the new tag: classes whose value
    // is picked in the editor open it, the others do not.
    const std::pair<const char *, bool> cases[] = {
        {"SilenceTag", true}, {"RateTag", true},      {"VolumeTag", true},   {"TextModeTag", true},
        {"SkipTextTag", true}, {"ChapterTag", false}, {"LanguageTag", false}, {"VoiceTag", false},
    };
    for (const auto &[name, opens] : cases) {
        SCOPED_TRACE(name);
        setText(AttributedString(QStringLiteral("text")));
        const QString className = QLatin1String(name);
        TagEditingViewController *tagEditor =
            TagEditingViewController::sharedEditor(className + QStringLiteral("EditingViewController"));
        // The editor is cleared first so that a tag left from an earlier case cannot pass for an
        // opened one.
        tagEditor->setSpeechControlTag(nullptr);
        ASSERT_TRUE(runItem(insertItem(className)));
        ASSERT_NE(tagAt(0), nullptr);
        EXPECT_EQ(tagEditor->speechControlTag() == tagAt(0), opens);
    }
}

TEST_F(WindowTagCommandsTest, ADroppedPaletteEntryIsOneGlobalTagAtTheDropWhateverTheSelection)
{
    struct Case {
        const char *name;
        const ControlTagClass *tagClass;
        TagValue value;
        std::string expected;
        bool opensEditor;
    };
    const Case cases[] = {
        {"nominal: a rate entry keeps its value and opens its editor", &RateTag::staticTagClass(),
         TagValue::fromReal(320), "one <Rate=A>two three", true},
        {"nominal: a language entry opens no editor", &LanguageTag::staticTagClass(),
         TagValue::fromString(QStringLiteral("de")), "one <Language=A>two three", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setText(AttributedString(QStringLiteral("one two three")));
        // The selection covers "two", but a dropped entry still gives one global tag at offset 4
        // and keeps the selected text.
        editor->setSelectedRange(Range{4, 3}); // a selection never becomes a pair
        TagEditingViewController *tagEditor =
            TagEditingViewController::sharedEditor(c.tagClass->name() + QStringLiteral("EditingViewController"));
        tagEditor->setSpeechControlTag(nullptr);
        auto entity = std::make_shared<TagEntity>();
        entity->setControlTagClass(c.tagClass);
        entity->setTagValue(c.value);
        // The entity carries the class and the value; the new tag must keep the value unchanged.
        window->tagsTextViewNeedsToAddControlTagEntity(*editor, entity);
        EXPECT_EQ(shape(), c.expected);
        const auto tag = tagAt(4);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->controlTagValue(), c.value);
        EXPECT_EQ(tagEditor->speechControlTag() == tag, c.opensEditor);
        expectUndoable("one two three", c.expected, QStringLiteral("InsertTagActionName"));
    }
}

TEST_F(WindowTagCommandsTest, TheEditorsButtonsRemoveAndConvertTheTagItWasOpenedOn)
{
    // Editors made here rather than shared ones; only the rate editor gets the commands as
    // delegate, so its buttons act on the document.
    RateTagEditingViewController rateEditor;
    rateEditor.setDelegate(commands);
    const auto rate = std::make_shared<RateTag>(300.0, ControlTagScopeGlobal);
    const auto silence = std::make_shared<SilenceTag>(500);
    // "a " is 0 to 1, the rate tag is 2, "b " is 3 to 4 and the silence tag is 5.
    setText(tagged({QStringLiteral("a "), rate, QStringLiteral("b "), silence}));

    SilenceTagEditingViewController silenceEditor;
    silenceEditor.setSpeechControlTag(silence);
    EXPECT_EQ(silenceEditor.tagScopeCheckBox(), nullptr) << "a silence tag has no other scope";

    rateEditor.setSpeechControlTag(rate);
    ASSERT_NE(rateEditor.tagScopeCheckBox(), nullptr);
    // The scope box on a global tag turns it into an empty pair at 2 and 3.
    rateEditor.tagScopeCheckBox()->click();
    EXPECT_EQ(shape(), "a <Rate+A><Rate-A>b <Silence=B>");

    // The editor is pointed at the new opening tag at 2, since the pair replaced the tag it was
    // opened on.
    rateEditor.setSpeechControlTag(tagAt(2));
    rateEditor.tagScopeCheckBox()->click();
    EXPECT_EQ(shape(), "a <Rate=A>b <Silence=B>");

    rateEditor.setSpeechControlTag(tagAt(2));
    rateEditor.deleteTagButton()->click();
    EXPECT_EQ(shape(), "a b <Silence=A>");
    rateEditor.deleteTagButtonAction(); // the tag is gone from the text: nothing more happens
    EXPECT_EQ(shape(), "a b <Silence=A>");
}

TEST_F(WindowTagCommandsTest, AClickOnATagOpensItsEditorBelowIt)
{
    // The shared editors come from this factory only if none was made earlier in the process,
    // hence the skip below.
    TagEditingViewController::setFactory(&TagEditorFactory::make);
    auto *volumeEditor = dynamic_cast<VolumeTagEditingViewController *>(
        TagEditingViewController::sharedEditor(QStringLiteral("VolumeTagEditingViewController")));
    if (!volumeEditor)
        GTEST_SKIP() << "this process made the shared editors before the factory was set";
    const auto volume = std::make_shared<VolumeTag>(0.5, ControlTagScopeGlobal);
    // "loud " is 0 to 4, so the volume tag sits at 5.
    setText(tagged({QStringLiteral("loud "), volume, QStringLiteral("quiet")}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->window()));
    const QRectF rect = editor->rectForCharacterRange(Range{5, 1});
    // The click as the editor reports it (the badge's width depends on its artwork).
    editor->clickedOnAttachment(volume->attachmentCell(), rect, 5);
    EXPECT_EQ(volumeEditor->speechControlTag(), volume);
    EXPECT_EQ(volumeEditor->delegate(), commands);
    auto *popover = qobject_cast<platform::Popover *>(volumeEditor->popover());
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover, commands->tagEditorPopover());
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->contentWidget(), volumeEditor->view());
    // The popover's top must not be above the tag's bottom edge in screen coordinates, allowing
    // one pixel for rounding.
    EXPECT_GE(popover->geometry().top(), editor->viewport()->mapToGlobal(rect.bottomLeft().toPoint()).y() - 1)
        << "below the tag";

    // A second click closes the first popover at once and opens a new one.
    QPointer<platform::Popover> first = popover;
    editor->clickedOnAttachment(volume->attachmentCell(), rect, 5);
    EXPECT_FALSE(first && first->isVisible());
    ASSERT_NE(commands->tagEditorPopover(), nullptr);
    EXPECT_NE(commands->tagEditorPopover(), first.data());
    EXPECT_TRUE(commands->tagEditorPopover()->isVisible());
    EXPECT_EQ(commands->tagEditorPopover()->contentWidget(), volumeEditor->view());

    volumeEditor->deleteTagButton()->click();
    EXPECT_EQ(shape(), "loud quiet");
    settle();
    EXPECT_EQ(commands->tagEditorPopover(), nullptr) << "the closed popover goes";
    EXPECT_EQ(volumeEditor->popover(), nullptr);
}

TEST_F(WindowTagCommandsTest, TheEditorRemovesATagWithItsPartner)
{
    setText(AttributedString(QStringLiteral("keep this safe")));
    // Selecting "this" (5 to 8) gives a volume pair at 5 and 10.
    editor->setSelectedRange(Range{5, 4});
    ASSERT_TRUE(runItem(insertItem(QStringLiteral("VolumeTag"))));
    settle();
    TagEditingViewController *volumeEditor =
        TagEditingViewController::sharedEditor(QStringLiteral("VolumeTagEditingViewController"));
    ASSERT_EQ(volumeEditor->delegate(), commands);
    // Asking to remove by the opening tag's id must take the closing tag too, as one step under
    // the remove name.
    volumeEditor->delegate()->tagEditingViewControllerNeedRemoveTagWithId(*volumeEditor, tagAt(5)->tagId());
    EXPECT_EQ(shape(), "keep this safe");
    expectUndoable("keep <Volume+A>this<Volume-A> safe", "keep this safe",
                   QStringLiteral("RemoveTagActionName"));
}

TEST_F(WindowTagCommandsTest, ScopeConversionTurnsAGlobalTagIntoAnEmptyPairAndBack)
{
    const auto rate = std::make_shared<RateTag>(300.0, ControlTagScopeGlobal);
    const QString id = rate->tagId();
    // "ab " is 0 to 2, the global rate tag is 3 and "cd" follows.
    setText(tagged({QStringLiteral("ab "), rate, QStringLiteral("cd")}));

    // false asks for a pair; the shared rate editor is passed only as the sender.
    commands->tagEditingViewControllerNeedConvertTagToGlobal(
        *TagEditingViewController::sharedEditor(QStringLiteral("RateTagEditingViewController")), false, id);
    EXPECT_EQ(shape(), "ab <Rate+A><Rate-A>cd");
    EXPECT_EQ(editor->selectedRange(), (Range{4, 0})) << "the caret stands between the tags";
    EXPECT_EQ(tagAt(3)->tagId(), id);
    EXPECT_EQ(tagAt(4)->tagId(), id);
    // Both new tags share one id and one value container, so the pair keeps the single value of
    // the global tag.
    EXPECT_EQ(tagAt(3)->tagValueContainer(), tagAt(4)->tagValueContainer());
    EXPECT_NE(tagAt(3), rate) << "new tags replace the global one";
    expectUndoable("ab <Rate=A>cd", "ab <Rate+A><Rate-A>cd",
                   ControlTag::ScopeUndoActionNameKey);

    // true turns the pair back into one global tag at 3 with the same id and the rate value of
    // 300.
    commands->convertTagScope(true, id);
    EXPECT_EQ(shape(), "ab <Rate=A>cd");
    const auto global = std::dynamic_pointer_cast<RateTag>(tagAt(3));
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->tagId(), id);
    EXPECT_DOUBLE_EQ(global->rate(), 300.0);
    expectUndoable("ab <Rate+A><Rate-A>cd", "ab <Rate=A>cd",
                   ControlTag::ScopeUndoActionNameKey);
}

TEST_F(WindowTagCommandsTest, ConvertingAPairWhoseFirstRemovalIsRefusedDeletesNoText)
{
    // The fault: a refused removal was counted when the later locations were moved
    // back, so the character before the closing tag went instead of the tag.
    auto [opening, closing] = test::ratePair(150);
    // "ab " is 0 to 2, the opening tag is 3, "cd" is 4 to 5, the closing tag is 6 and "ef"
    // follows.
    setText(tagged({QStringLiteral("ab "), opening, QStringLiteral("cd"), closing, QStringLiteral("ef")}));
    RefusingDelegate refusing(window);
    // Only the removal of the opening tag at 3 is refused; every other edit goes on to the window.
    refusing.refused << Range{3, 1};
    editor->setDelegate(&refusing);
    commands->convertTagScope(true, opening->tagId());
    // The window becomes the text view's delegate again, the one the refusing delegate forwarded
    // to.
    editor->setDelegate(window);
    EXPECT_EQ(text().string().toStdString(), "ab \uFFFCcdef") << "only the closing tag went";
    EXPECT_EQ(tagAt(3), opening) << "no global tag joins the id of the tag left in place";
}

TEST_F(WindowTagCommandsTest, PreparingForReadingTurnsInvertedPairsRoundAndMakesBrokenTagsGlobal)
{
    auto [opening, closing] = test::ratePair(150);
    const auto orphan = std::make_shared<VolumeTag>(0.5, ControlTagScopeLocalEnd);
    // The closing tag comes before its opening tag, and the volume tag is a closing tag with no
    // opening tag.
    setText(tagged({closing, QStringLiteral("in"), opening, QStringLiteral(" out"), orphan}));
    ASSERT_EQ(shape(), "<Rate-A>in<Rate+A> out<Volume-B>");

    window->prepareDocumentForSpeechOrExport();
    // One call swaps the inverted pair into order and makes the unmatched volume tag global.
    EXPECT_EQ(shape(), "<Rate+A>in<Rate-A> out<Volume=B>");
    settle();
    EXPECT_EQ(undo().undoActionName().toStdString(), platform::localized(ControlTag::ScopeUndoActionNameKey).toStdString());
    undo().undo();
    // Undoing the step puts the volume tag back to a closing scope, so the repair is recorded as
    // an undoable step under the scope action name.
    EXPECT_EQ(orphan->scopeType(), ControlTagScopeLocalEnd) << "the broken tag's change undoes";

    window->prepareDocumentForSpeechOrExport();
    EXPECT_EQ(orphan->scopeType(), ControlTagScopeGlobal);
    settle();
    undo().removeAllActions();
    // With the undo stack cleared and the text already in order, a further repair must record
    // nothing.
    window->prepareDocumentForSpeechOrExport();
    EXPECT_FALSE(undo().canUndo()) << "sound pairs leave nothing to undo";
}

TEST_F(WindowTagCommandsTest, RemovingAllTagsAsksFirstAndKeepsTextAndPictures)
{
    auto [opening, closing] = test::ratePair(150);
    // A plain text attachment, not a tag, which removing all tags must keep.
    const auto picture = std::make_shared<platform::TextAttachment>();
    const auto hidden = std::make_shared<SilenceTag>(200);
    AttributedString start = tagged({QStringLiteral("a "), opening, QStringLiteral("b"), closing, QStringLiteral(" ")});
    start.append(AttributedString::withAttachment(picture));
    start.append(tagged({QStringLiteral(" c"), hidden, QStringLiteral(" d")}));
    setText(start);
    const std::string before = shape();
    QAction *removeAll = item(QStringLiteral("removeAllTags:"));

    ASSERT_TRUE(runItem(removeAll));
    answerSheet(QStringLiteral("cancelButton"));
    EXPECT_EQ(shape(), before) << "Cancel changes nothing";

    ASSERT_TRUE(runItem(removeAll));
    answerSheet(QStringLiteral("okButton"));
    // Only the three tags are gone; "a b " is 0 to 3, so the picture stays at 4.
    EXPECT_EQ(text().string().toStdString(), "a b \uFFFC c d");
    EXPECT_EQ(text().attributeAt(platform::AttributeName::Attachment, 4).attachment(), picture)
        << "a picture is no tag";
    expectUndoable(before, "a b \uFFFC c d", QStringLiteral("RemoveAllTagsActionName"));

    // Validation: no tag left, then out of edit mode, then while editing is forbidden.
    EXPECT_FALSE(validate(removeAll)) << "no tag";
    undo().undo();
    EXPECT_TRUE(validate(removeAll));
    window->toggleEditMode();
    EXPECT_FALSE(validate(removeAll)) << "out of edit mode";
    window->toggleEditMode();
    env.settings().setIsTextEditingAllowed(false);
    EXPECT_FALSE(validate(removeAll)) << "editing forbidden";
}

TEST_F(WindowTagCommandsTest, LanguageDetectionReplacesTheLanguageTagsOfTheTextOrOfTheSelection)
{
    // Only English and German count as active; an answer of French later leads to no tag at all.
    env.settings().setActiveLanguageCodes({QStringLiteral("en"), QStringLiteral("de")});
    platform::ScriptedLanguageIdentifier identifier;
    // The scripted identifier answers only the exact strings it was given, so each text that
    // detection reads needs its own entry.
    identifier.setAnswer(QStringLiteral("Guten Morgen, wie geht es dir heute?"), QStringLiteral("de"));
    identifier.setAnswer(QStringLiteral("The weather is lovely today."), QStringLiteral("en"));
    // Tags stay in the text that detection reads, as object replacement characters.
    identifier.setAnswer(QStringLiteral("\uFFFCThe weather is lovely today."), QStringLiteral("en"));
    identifier.setAnswer(QStringLiteral("Il fait tres beau aujourd'hui."), QStringLiteral("fr"));
    // Detection now asks this identifier, which lives on the stack for this test.
    commands->setLanguageIdentifier(&identifier);

    const auto stale = std::make_shared<LanguageTag>(QStringLiteral("fr"), ControlTagScopeGlobal);
    const auto rate = std::make_shared<RateTag>(200.0, ControlTagScopeGlobal);
    // A stale French tag comes first, and a rate tag sits at the start of the English sentence,
    // between the two runs.
    const AttributedString original = tagged({stale, QStringLiteral("Guten Morgen, wie geht es dir heute? "), rate,
                                              QStringLiteral("The weather is lovely today.")});
    setText(original);
    const std::string before = shape();
    QAction *detect = item(QStringLiteral("automaticallyInsertLanguageTags:"));

    ASSERT_TRUE(runItem(detect));
    answerSheet(QStringLiteral("cancelButton"));
    EXPECT_EQ(shape(), before);

    ASSERT_TRUE(runItem(detect));
    answerSheet(QStringLiteral("okButton"));
    const std::string detected =
        "<Language=A>Guten Morgen, wie geht es dir heute? <Language=B><Rate=C>The weather is lovely today.";
    EXPECT_EQ(shape(), detected) << "the old tag is replaced; other tags stay";
    EXPECT_EQ(std::dynamic_pointer_cast<LanguageTag>(tagAt(0))->languageCode(), QStringLiteral("de"));
    // The second object replacement character, searched for from offset 1, is the tag placed
    // before the English run, ahead of the rate tag.
    const auto english = std::dynamic_pointer_cast<LanguageTag>(tagAt(uint64_t(text().string().indexOf(QChar(0xFFFC), 1))));
    ASSERT_NE(english, nullptr) << "a run that starts at a tag gets its language tag before it";
    EXPECT_EQ(english->languageCode(), QStringLiteral("en"));
    EXPECT_EQ(tagAt(0)->tagsStateDirector(), document->tagsStateDirector());
    expectUndoable(before, detected, QStringLiteral("InsertLanguageTagsActionName"));

    // A selection: only it changes.
    setText(tagged({QStringLiteral("Guten Morgen, wie geht es dir heute? The weather is lovely today.")}));
    // Offsets 37 to 64 are "The weather is lovely today.", the part after the German sentence and
    // its space.
    editor->setSelectedRange(Range{37, 28});
    // Calling the sheet's end handler directly skips the sheet; with 1 the tags are inserted, as
    // the result below shows.
    commands->automaticallyInsertLanguageTagsSheetDidEnd(1);
    EXPECT_EQ(shape(), "Guten Morgen, wie geht es dir heute? <Language=A>The weather is lovely today.");

    // A language that is not active: the tags go and none come.
    setText(tagged({stale, QStringLiteral("Il fait tres beau aujourd'hui.")}));
    // The French text gets no tag, since French is not active, and the stale tag is still removed.
    commands->automaticallyInsertLanguageTagsSheetDidEnd(1);
    EXPECT_EQ(shape(), "Il fait tres beau aujourd'hui.");
}

TEST_F(WindowTagCommandsTest, TheCustomTagsOfATemplateAreRemovedOrRedrawnTogether)
{
    const auto whisper = test::whisperTemplate();
    // A second template that is made the same way but relabelled, so only the tags of `whisper`
    // may be touched.
    const auto other = test::whisperTemplate();
    other->setLabel(QStringLiteral("Other"));
    const auto a = std::make_shared<CustomTag>(whisper, ControlTagScopeGlobal);
    const auto b = std::make_shared<CustomTag>(other, ControlTagScopeGlobal);
    const auto c = std::make_shared<CustomTag>(whisper, ControlTagScopeGlobal);
    // "x" is 0, a is 1, "y" is 2, b is 3, "z" is 4 and c is 5, so the tags of `whisper` sit at 1
    // and 5.
    setText(tagged({QStringLiteral("x"), a, QStringLiteral("y"), b, QStringLiteral("z"), c}));
    const std::string before = shape();

    QList<platform::TextStorage::Edit> edits;
    // The observer records each storage edit that the redraw request causes.
    const auto observer = document->textStorage().addObserver(
        [&](platform::TextStorage &, const platform::TextStorage::Edit &edit) { edits << edit; });
    window->tagsStateDirectorVisualPropertyDidChangeForCustomTagTemplate(*document->tagsStateDirector(), whisper.get());
    document->textStorage().removeObserver(observer);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0].range, (Range{1, 5})) << "from the first to the last tag of the template";
    // A change in length of 0 means the redraw rewrites attributes only, over one range from 1 to
    // 5 that also covers b.
    EXPECT_EQ(edits[0].changeInLength, 0);

    commands->removeTagsOfTemplate(whisper.get());
    // Removing a and c leaves b, which moves from 3 to 2.
    EXPECT_EQ(shape(), "xy<Custom=A>z");
    EXPECT_EQ(tagAt(2), b);
    expectUndoable(before, "xy<Custom=A>z", QStringLiteral("RemoveCustomTagsActionName"));
}

TEST_F(WindowTagCommandsTest, TheTagsEnabledSwitchFollowsTheMenuItem)
{
    setText(AppTestEnvironment::taggedText());
    const auto director = document->tagsStateDirector();
    ASSERT_TRUE(director->isTagsEnabled());
    QAction *enabled = item(QStringLiteral("changeTagsEnabledState:"));
    // Validation also sets the item's check mark from the director's state.
    EXPECT_TRUE(validate(enabled));
    EXPECT_TRUE(enabled->isChecked());
    ASSERT_TRUE(runItem(enabled));
    EXPECT_FALSE(director->isTagsEnabled());
    validate(enabled);
    EXPECT_FALSE(enabled->isChecked());
    // Called directly with 0, this turns tags back on.
    commands->setTagsEnabledState(0);
    EXPECT_TRUE(director->isTagsEnabled());
    window->toggleEditMode();
    // The check is only valid in edit mode, and toggling leaves it.
    EXPECT_FALSE(validate(enabled)) << "only in edit mode";
}

TEST_F(WindowTagCommandsTest, TagsWithValuesFromElsewhereAreConvertedAndRemovedWithoutFuss)
{
    // Values a file or a paste may bring that no tag class draws: the commands
    // pass them on unchanged and never stop on them.
    const auto voice = std::make_shared<VoiceTag>(nullptr, ControlTagScopeGlobal);
    const auto language = std::make_shared<LanguageTag>(QStringLiteral("zz-Nope"), ControlTagScopeGlobal);
    const auto custom = std::make_shared<CustomTag>(nullptr, ControlTagScopeGlobal);
    setText(tagged({voice, QStringLiteral("a"), language, QStringLiteral("b"), custom}));
    // Each tag is turned into a pair and back; the shape and the language code must come out
    // unchanged.
    for (const QString &id : {voice->tagId(), language->tagId(), custom->tagId()}) {
        commands->convertTagScope(false, id);
        commands->convertTagScope(true, id);
    }
    EXPECT_EQ(shape(), "<Voice=A>a<Language=B>b<Custom=C>");
    EXPECT_EQ(std::dynamic_pointer_cast<LanguageTag>(tagAt(2))->languageCode(), QStringLiteral("zz-Nope"));
    // An unknown id changes nothing.
    commands->convertTagScope(true, QStringLiteral("no such id"));
    commands->removeTagsWithIds({voice->tagId(), custom->tagId()});
    EXPECT_EQ(shape(), "a<Language=A>b");
}

TEST(ControlTagFactoryTest, MakesEachClassFromItsValueAndFallsBackToTheDefault)
{
    // The factory can only make classes that are registered, so the built-in ones are registered
    // first.
    ControlTagClass::registerBuiltInClasses();
    const auto rate = ControlTagFactory::tagWithClass(RateTag::staticTagClass(), TagValue::fromReal(222.2),
                                                      ControlTagScopeLocalBegin);
    ASSERT_NE(std::dynamic_pointer_cast<RateTag>(rate), nullptr);
    EXPECT_EQ(rate->scopeType(), ControlTagScopeLocalBegin);
    // The rate goes through single precision, so 222.2 comes back as the float nearest to it,
    // widened to double.
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<RateTag>(rate)->rate(), double(222.2f)) << "single precision";

    const auto silence = ControlTagFactory::tagWithClass(SilenceTag::staticTagClass(), TagValue::fromInteger(750),
                                                         ControlTagScopeLocalBegin);
    // The requested local scope is overridden, since a silence tag is made global.
    EXPECT_EQ(silence->scopeType(), ControlTagScopeGlobal) << "silence tags are always global";
    EXPECT_EQ(std::dynamic_pointer_cast<SilenceTag>(silence)->silenceTimeInterval(), 750u);

    const auto chapter = ControlTagFactory::tagWithClass(ChapterTag::staticTagClass(),
                                                         TagValue::fromString(QStringLiteral("ignored")),
                                                         ControlTagScopeLocalEnd);
    EXPECT_EQ(chapter->scopeType(), ControlTagScopeGlobal);
    // The string value is not used as the chapter title, and the scope is forced to global.
    EXPECT_TRUE(std::dynamic_pointer_cast<ChapterTag>(chapter)->title().isNull());

    const auto wrong = ControlTagFactory::tagWithClass(RateTag::staticTagClass(),
                                                       TagValue::fromString(QStringLiteral("fast")),
                                                       ControlTagScopeLocalEnd);
    // A string cannot be a rate, so the tag gets the medium default but keeps the requested scope.
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<RateTag>(wrong)->rate(), RateTagValueMedium)
        << "a value the class cannot use gives the default";
    EXPECT_EQ(wrong->scopeType(), ControlTagScopeLocalEnd);
    // The base tag class makes no tag at all.
    EXPECT_EQ(ControlTagFactory::tagWithClass(ControlTag::staticTagClass(), TagValue(), ControlTagScopeGlobal),
              nullptr);
}

} // namespace
} // namespace orvane
