// The document window on a real document: what loading restores, typing, undo
// and redo through the menu commands, the partner of a deleted local tag, the
// edit-mode command and the window's title.
#include "window/support/AppTestEnvironment.h"

#include "app/SettingsController.h"
#include "app/controller/MainMenu.h"
#include "document/DocumentController.h"
#include "platform/appkit/CommandDispatcher.h"
#include "platform/foundation/UndoManager.h"
#include "tags/ControlTag.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsStateDirector.h"
#include "window/DocumentEditingTextView.h"
#include "window/DocumentWindowLayout.h"
#include "window/MainWindowController.h"
#include "window/ScalingScrollView.h"

#include <QAction>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::Range;
using test::AppTestEnvironment;

// Each test starts the app with no documents; documents come from env.newDocument or env.open.
class DocumentWindowTest : public ::testing::Test {
protected:
    void SetUp() override { env.startWithoutDocuments(); }

    // Sends a command straight to the dispatcher with a null sender, without the validation that
    // runItem does first.
    bool send(const QString &command) { return env.app().commandDispatcher()->sendCommand(command, nullptr); }
    /// Runs a menu command as its item would, validation first; false when refused.
    bool runItem(MainWindowController *window, const QString &command)
    {
        return env.runMenuItem(window, command);
    }

    AppTestEnvironment env;
};

TEST_F(DocumentWindowTest, LoadingRestoresTheEditorStateAndLeavesNothingToUndo)
{
    // Used only to write a package that carries the editor state; it is never shown in a window.
    Document stored;
    stored.replaceRealStorageWithAttributedString(AppTestEnvironment::taggedText());
    stored.setCursorLocation(7);
    stored.setWindowSize(QSizeF(640, 480));
    // This value is read back below as the scroll view's scale factor.
    stored.tagsStateDirector()->setScaleFactorType(200);
    stored.setBackgroundColor(std::make_shared<const platform::Color>(platform::Color::rgb(1, 1, 0.8)));
    const QString path = env.path(QStringLiteral("state.orvane"));
    platform::Error error;
    // The package is written with the native type so that opening it restores the caret, window
    // size, scale and background color set above.
    ASSERT_TRUE(stored.writeToUrl(QUrl::fromLocalFile(path), platform::DocumentTypeIds::Native, &error));

    auto document = env.open(path);
    ASSERT_NE(document, nullptr);
    MainWindowController *window = AppTestEnvironment::controllerOf(*document);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->windowHasFinishedLoading());
    DocumentEditingTextView *editor = window->textView();
    // The editor must show the document's own storage object: the pointers are equal, not just the
    // strings.
    EXPECT_EQ(editor->textStorage(), &document->textStorage());
    EXPECT_EQ(editor->selectedRange(), (Range{7, 0}));
    EXPECT_EQ(window->window()->size(), QSize(640, 480));
    EXPECT_EQ(window->windowLayout()->scalingScrollView()->scaleFactor(), 200u);
    EXPECT_EQ(editor->backgroundColor(), platform::Color::rgb(1, 1, 0.8).toQColor());
    // The window controller is its tags director's delegate after loading.
    EXPECT_EQ(window->tagsStateDirector()->delegate(), window);
    EXPECT_TRUE(window->tagsStateDirector()->isTagsVisible());
    EXPECT_FALSE(document->undoManager()->canUndo()) << "loading leaves nothing to undo";
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("state.orvane[*]"));
}

TEST_F(DocumentWindowTest, ADocumentOpensInReadingModeWhenTheSettingsForbidEditing)
{
    // Editing is forbidden before the document opens, so the document starts in reading mode, with
    // the text view not editable and tags hidden.
    env.settings().setIsTextEditingAllowed(false);
    const QString path = env.path(QStringLiteral("locked.orvane"));
    ASSERT_TRUE(AppTestEnvironment::writePackage(path));
    auto document = env.open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->isEditing());
    MainWindowController *window = AppTestEnvironment::controllerOf(*document);
    EXPECT_FALSE(window->textView()->isEditable());
    EXPECT_FALSE(window->tagsStateDirector()->isTagsVisible());
    // In reading mode a click between characters selects the character after it.
    EXPECT_EQ(window->textViewWillChangeSelection(*window->textView(), Range{0, 0}, Range{3, 0}), (Range{3, 1}));
    // At the text's end there is no character after the caret, so the selection stays a
    // zero-length caret.
    const uint64_t end = document->textStorage().length();
    EXPECT_EQ(window->textViewWillChangeSelection(*window->textView(), Range{0, 0}, Range{end, 0}), (Range{end, 0}));
    QAction *editMode = env.app().mainMenu()->actionForCommand(QStringLiteral("showOrHideTextEditingModeToolbar:"));
    window->showWindow();
    // The window is shown and made active before the edit-mode item is validated.
    QApplication::setActiveWindow(window->window());
    EXPECT_FALSE(env.app().commandDispatcher()->validate(editMode)) << "edit mode stays off while forbidden";
}

TEST_F(DocumentWindowTest, TypingUndoAndRedoGoThroughTheDocument)
{
    auto document = env.newDocument();
    MainWindowController *window = AppTestEnvironment::controllerOf(*document);
    DocumentEditingTextView *editor = window->textView();
    EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("Untitled[*]"));
    QTest::keyClicks(editor, QStringLiteral("Hello"));
    AppTestEnvironment::waitFor([] { return false; }, 20); // the undo group closes when the loop is idle
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("Hello"));
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(window->window()->isWindowModified());

    QAction *undo = env.app().mainMenu()->actionForCommand(QStringLiteral("undo:"));
    // runItem validates before it runs, so a true result also means undo was enabled.
    ASSERT_TRUE(runItem(window, QStringLiteral("undo:")));
    EXPECT_EQ(document->textStorage().string(), QString());
    // Undoing back to the loaded state clears both the document's edited flag and the window's
    // modified mark.
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(window->window()->isWindowModified());
    EXPECT_FALSE(env.app().commandDispatcher()->validate(undo)) << "nothing left to undo";
    ASSERT_TRUE(runItem(window, QStringLiteral("redo:")));
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("Hello"));

    // Out of edit mode the text cannot change, and undo is not offered.
    ASSERT_TRUE(runItem(window, QStringLiteral("showOrHideTextEditingModeToolbar:")));
    // The document was editing, so the toggle switches editing off.
    EXPECT_FALSE(document->isEditing());
    EXPECT_FALSE(env.app().commandDispatcher()->validate(undo));
    QTest::keyClicks(editor, QStringLiteral("x"));
    // A keystroke out of edit mode leaves the text unchanged.
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("Hello"));
}

TEST_F(DocumentWindowTest, DeletingOneTagOfALocalPairRemovesItsPartnerAndUndoBringsBothBack)
{
    const QString path = env.path(QStringLiteral("pair.orvane"));
    ASSERT_TRUE(AppTestEnvironment::writePackage(path));
    auto document = env.open(path);
    MainWindowController *window = AppTestEnvironment::controllerOf(*document);
    DocumentEditingTextView *editor = window->textView();
    const QString original = document->textStorage().string();
    // The three U+FFFC characters at 5, 10 and 22 are tag attachments; those at 5 and 10 form a
    // local pair around "slow".
    ASSERT_EQ(original, QStringLiteral("Read \uFFFCslow\uFFFC then pause\uFFFC and go on."));

    editor->setSelectedRange(Range{6, 0}); // just after the opening tag
    // Backspace removes the opening tag at 5, the character just before the caret.
    QTest::keyClick(editor, Qt::Key_Backspace);
    AppTestEnvironment::waitFor([] { return false; }, 20);
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("Read slow then pause\uFFFC and go on."))
        << "the closing tag went with the opening one";

    ASSERT_TRUE(runItem(window, QStringLiteral("undo:")));
    EXPECT_EQ(document->textStorage().string(), original);
    // After the undo both tags are back at 5 and 10, with the same tag id and value container, so
    // the pair itself is restored and not just two attachment characters.
    const auto opening = TagsAnalysis::controlTagAt(document->textStorage().realStorage(), 5);
    const auto closing = TagsAnalysis::controlTagAt(document->textStorage().realStorage(), 10);
    ASSERT_TRUE(opening && closing);
    EXPECT_EQ(opening->tagId(), closing->tagId());
    EXPECT_EQ(opening->existingTagValueContainer(), closing->existingTagValueContainer());
    ASSERT_TRUE(runItem(window, QStringLiteral("redo:")));
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("Read slow then pause\uFFFC and go on."));

    // A selection holding the whole pair leaves nothing more to remove; the
    // global silence tag has no partner.
    ASSERT_TRUE(runItem(window, QStringLiteral("undo:")));
    // {4,7} covers 4..11: the space, the opening tag, "slow" and the closing tag at 10.
    editor->setSelectedRange(Range{4, 7});
    ASSERT_TRUE(runItem(window, QStringLiteral("delete:")));
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("Read then pause\uFFFC and go on."));
    // In the shortened text, 15 is the remaining tag right after "Read then pause"; cutting it
    // removes that one character only.
    editor->setSelectedRange(Range{15, 1});
    ASSERT_TRUE(runItem(window, QStringLiteral("cut:")));
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("Read then pause and go on."));
}

TEST_F(DocumentWindowTest, EditCommandsAreValidatedAgainstTheSelectionAndTheMode)
{
    auto document = env.newDocument();
    MainWindowController *window = AppTestEnvironment::controllerOf(*document);
    window->showWindow();
    QApplication::setActiveWindow(window->window());
    platform::CommandDispatcher &dispatcher = *env.app().commandDispatcher();
    auto valid = [&](const char *command) {
        return dispatcher.validate(env.app().mainMenu()->actionForCommand(QString::fromLatin1(command)));
    };
    // An empty draft has no selection and no text, so copy and select-all are both refused.
    EXPECT_FALSE(valid("copy:"));
    EXPECT_FALSE(valid("selectAll:"));
    EXPECT_FALSE(valid("revertDocumentToSaved:")) << "a draft has nothing to revert to";
    // Typing the text is enough to enable select-all.
    QTest::keyClicks(window->textView(), QStringLiteral("abc"));
    EXPECT_TRUE(valid("selectAll:"));
    ASSERT_TRUE(runItem(window, QStringLiteral("selectAll:")));
    EXPECT_EQ(window->textView()->selectedRange(), (Range{0, 3}));
    EXPECT_TRUE(valid("copy:"));
    EXPECT_TRUE(valid("cut:"));
    ASSERT_TRUE(runItem(window, QStringLiteral("copy:")));
    // The caret at the end makes the paste append, giving "abcabc".
    window->textView()->setSelectedRange(Range{3, 0});
    EXPECT_TRUE(valid("paste:"));
    ASSERT_TRUE(runItem(window, QStringLiteral("paste:")));
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("abcabc"));
    window->toggleEditMode();
    // Out of edit mode, paste and cut are refused even though something has been copied.
    EXPECT_FALSE(valid("paste:"));
    EXPECT_FALSE(valid("cut:"));
}

TEST_F(DocumentWindowTest, TheTitleFollowsTheNameTheOverrideAndTheEditedState)
{
    auto first = env.newDocument();
    auto second = env.newDocument();
    MainWindowController *window = AppTestEnvironment::controllerOf(*second);
    // The second new draft in a session is named "Untitled 2".
    EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("Untitled 2[*]"));
    window->setOverriddenDocumentWindowTitle(QStringLiteral("Selection"));
    EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("Selection[*]"));
    // An empty override clears it, and the title falls back to the document's name.
    window->setOverriddenDocumentWindowTitle(QString());
    EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("Untitled 2[*]"));
    // Each document has its own window controller.
    EXPECT_NE(AppTestEnvironment::controllerOf(*first), window);
}

} // namespace
} // namespace orvane
