// Edits through the view: the delegate's veto, undo and redo, the deletion hooks,
// pasteboard types, input methods and clicks on attachments.
#include <gtest/gtest.h>

#include "TextViewFixture.h"
#include "platform/foundation/UndoManager.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QAction>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

using namespace orvane::platform;
using orvane::test::drainEvents;
using orvane::test::projectionDifference;

namespace {

// Every should-change query and did-change notice goes into one ordered log, which HookedView also
// writes its deletion hooks into, so a test can check the order of the whole sequence. `allow` is
// the answer to every query, so setting it to false vetoes all edits. The click fields keep only
// the latest click, and `clicks` counts them all.
struct RecordingDelegate : TextViewDelegate {
    bool allow = true;
    QStringList log;
    int clicks = 0;
    TextAttachmentCell *clickedCell = nullptr;
    QRectF clickedRect;
    uint64_t clickedIndex = 0;

    // Each query is logged as "should <location> <length> '<replacement>'". For example, typing
    // "b" at caret 1 logs "should 1 0 'b'".
    bool textViewShouldChangeTextInRange(TextView &, Range range, const QString &replacement) override
    {
        log << QStringLiteral("should %1 %2 '%3'").arg(range.location).arg(range.length).arg(replacement);
        return allow;
    }
    void textViewDidChangeText(TextView &) override { log << QStringLiteral("did"); }
    void textViewClickedOnCell(TextView &, TextAttachmentCell *cell, const QRectF &rect, uint64_t index) override
    {
        ++clicks;
        clickedCell = cell;
        clickedRect = rect;
        clickedIndex = index;
    }
};

/// A view with the hooks later views override: deletion reports and a custom pasteboard type.
class HookedView : public TextView {
public:
    // A pasteboard type that only this view writes and reads. The copy test checks that it reaches
    // the clipboard next to plain text.
    static inline const QString CustomType = QStringLiteral("com.example.test.RichType");
    // This points at the delegate's log, so that deletion hooks and delegate calls interleave in
    // one list. It must be set before any deletion runs, because the hooks dereference it; Editor
    // sets it.
    QStringList *log = nullptr;

    void willDeleteCharacters() override { *log << QStringLiteral("will"); }
    void didDeleteCharacters() override { *log << QStringLiteral("didDelete"); }

    // For writing, the custom type is added after the base types. For reading, it is placed ahead
    // of them.
    QStringList writablePasteboardTypes() const override { return TextView::writablePasteboardTypes() << CustomType; }
    QStringList readablePasteboardTypes() const override
    {
        return QStringList{CustomType} + TextView::readablePasteboardTypes();
    }
    // The clipboard data is the selected text, a '|', then the red component. A red "Hello" gives
    // "Hello|1", and text with no foreground colour gives "Hello|-1".
    bool writeSelectionToPasteboard(QMimeData *pasteboard, const QString &type) const override
    {
        if (type != CustomType)
            return TextView::writeSelectionToPasteboard(pasteboard, type);
        // text, then the red component of its first character's colour
        const Range range = selectedRange();
        const AttributedString piece = textStorage()->attributedString().attributedSubstring(range);
        const AttributeValue value = piece.attributesAt(0).value(AttributeName::ForegroundColor);
        const Color *color = value.color();
        pasteboard->setData(CustomType, (piece.string() + u'|' + QString::number(color ? color->red() : -1)).toUtf8());
        return true;
    }
    // This parses the "text|red" form written above. A negative red, the -1 marker, leaves the
    // pasted text with no foreground colour.
    bool readSelectionFromPasteboard(const QMimeData *pasteboard, const QString &type) override
    {
        if (type != CustomType)
            return TextView::readSelectionFromPasteboard(pasteboard, type);
        const QStringList parts = QString::fromUtf8(pasteboard->data(CustomType)).split(u'|');
        Attributes attributes;
        if (parts.value(1).toDouble() >= 0)
            attributes.insert(AttributeName::ForegroundColor, Color::rgb(parts.value(1).toDouble(), 0, 0));
        const Range range = selectedRange();
        const AttributedString piece(parts.value(0), attributes);
        // replaceCharacters returns false when the delegate refuses the change. The read then
        // fails and the selection is left where it was.
        if (!replaceCharacters(range, piece))
            return false;
        // The caret goes after the inserted text. Pasting "Hello" at 11 leaves the caret at 16.
        setSelectedRange(Range{range.location + piece.length(), 0});
        return true;
    }
};

// The view is declared last, so it is destroyed first, while the storage, undo manager and
// delegate it points at are still alive.
struct Editor {
    TextStorage storage;
    UndoManager undo;
    RecordingDelegate delegate;
    HookedView view;

    // The starting text is appended before the view, undo manager and delegate are attached. It is
    // therefore not a view edit, and the refused-change test can expect an empty undo stack.
    explicit Editor(const QString &text = QString())
    {
        storage.append(AttributedString(text));
        view.log = &delegate.log;
        view.resize(500, 300);
        view.setTextStorage(&storage);
        view.setUndoManager(&undo);
        view.setDelegate(&delegate);
    }
};

} // namespace

TEST(TextViewEditing, typingGoesThroughTheModelWithTheTypingAttributes)
{
    Editor e(QStringLiteral("ac"));
    const Attributes red{{AttributeName::ForegroundColor, Color::rgb(1, 0, 0)}};
    // The caret sits between 'a' and 'c'.
    e.view.setSelectedRange(Range{1, 0});
    int notices = 0;
    QObject::connect(&e.view, &TextView::typingAttributesDidChange, [&] { ++notices; });
    e.view.setTypingAttributes(red);
    EXPECT_EQ(notices, 1);
    // "b", Return and Tab insert three characters at 1, which moves the caret from 1 to 4. The
    // typed 'b' takes the red typing attributes.
    QTest::keyClicks(&e.view, QStringLiteral("b"));
    QTest::keyClick(&e.view, Qt::Key_Return);
    QTest::keyClick(&e.view, Qt::Key_Tab);
    EXPECT_EQ(e.storage.string(), QStringLiteral("ab\n\tc"));
    EXPECT_EQ(e.storage.attributesAt(1), red);
    EXPECT_EQ(e.view.selectedRange(), (Range{4, 0}));
    // The delegate is asked before the change and told after it, so the first two log entries are
    // the query and then "did".
    EXPECT_EQ(e.delegate.log.first(), QStringLiteral("should 1 0 'b'"));
    EXPECT_EQ(e.delegate.log.at(1), QStringLiteral("did"));
    EXPECT_TRUE(projectionDifference(e.view).isEmpty());
}

// The window holds a second focusable widget and a Backspace shortcut. Tab could therefore move
// focus away, and Backspace could fire the action. The view must take both keys as editing keys.
TEST(TextViewEditing, tabAndEditingKeysReachTheViewInsideAWindow)
{
    Editor e(QStringLiteral("x"));
    QWidget window;
    QLineEdit other(&window);
    e.view.setParent(&window);
    int shortcutHits = 0;
    QAction undoShortcut(&window);
    undoShortcut.setShortcut(QKeySequence(Qt::Key_Backspace));
    QObject::connect(&undoShortcut, &QAction::triggered, [&] { ++shortcutHits; });
    window.addAction(&undoShortcut);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    e.view.setFocus();
    e.view.setSelectedRange(Range{1, 0});
    QTest::keyClick(&e.view, Qt::Key_Tab);
    EXPECT_EQ(e.storage.string(), QStringLiteral("x\t"));
    EXPECT_TRUE(e.view.hasFocus());
    QTest::keyClick(&e.view, Qt::Key_Backspace);
    EXPECT_EQ(e.storage.string(), QStringLiteral("x"));
    EXPECT_EQ(shortcutHits, 0);
    // The window is declared after `e`, so it is destroyed first and would delete its child view.
    // The view is a member of Editor, so it must be detached before that happens.
    e.view.setParent(nullptr);
}

TEST(TextViewEditing, aRefusedChangeLeavesModelViewAndUndoAlone)
{
    Editor e(QStringLiteral("keep me"));
    e.delegate.allow = false;
    e.view.setSelectedRange(Range{0, 4});
    QTest::keyClicks(&e.view, QStringLiteral("xyz"));
    QTest::keyClick(&e.view, Qt::Key_Backspace);
    e.view.cut();
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    auto *data = new QMimeData;
    data->setText(QStringLiteral("pasted"));
    QApplication::clipboard()->setMimeData(data);
    e.view.paste();
    // This tries every path once: typing, Backspace, cut, paste and a direct replaceCharacters.
    // The delegate refuses each of them.
    EXPECT_FALSE(e.view.replaceCharacters(Range{0, 1}, AttributedString(QStringLiteral("K"))));
    // Events posted by the refused commands are processed before the checks.
    drainEvents();
    EXPECT_EQ(e.storage.string(), QStringLiteral("keep me"));
    EXPECT_TRUE(projectionDifference(e.view).isEmpty());
    EXPECT_FALSE(e.undo.canUndo());
    EXPECT_FALSE(e.delegate.log.contains(QStringLiteral("did")));
}

TEST(TextViewEditing, aViewThatIsNotEditableTakesNoText)
{
    Editor e(QStringLiteral("read"));
    e.view.setEditable(false);
    QTest::keyClicks(&e.view, QStringLiteral("xy"));
    QTest::keyClick(&e.view, Qt::Key_Backspace);
    EXPECT_EQ(e.storage.string(), QStringLiteral("read"));
    // A view that is not editable never asks the delegate at all.
    EXPECT_TRUE(e.delegate.log.filter(QStringLiteral("should")).isEmpty());
    // The caret still moves, as reading mode relies on.
    e.view.setSelectedRange(Range{1, 0});
    QTest::keyClick(&e.view, Qt::Key_Right);
    EXPECT_EQ(e.view.selectedRange(), (Range{2, 0}));
    // With selection also turned off, the view allows no text interaction whatsoever.
    e.view.setSelectable(false);
    EXPECT_EQ(e.view.textInteractionFlags(), Qt::NoTextInteraction);
}

TEST(TextViewEditing, typingIsOneUndoStepAndUndoRedoRestoreText)
{
    Editor e(QStringLiteral("start "));
    e.view.setSelectedRange(Range{6, 0});
    // "hello" followed by one Backspace leaves "hell". All six keystrokes form one "Typing" step,
    // so a single undo goes back to "start ".
    for (QChar c : QStringLiteral("hello")) {
        QTest::keyClicks(&e.view, QString(c));
        drainEvents(); // every keystroke in its own event turn
    }
    QTest::keyClick(&e.view, Qt::Key_Backspace);
    drainEvents();
    EXPECT_EQ(e.storage.string(), QStringLiteral("start hell"));
    EXPECT_EQ(e.undo.undoActionName(), QStringLiteral("Typing"));
    e.view.undo();
    EXPECT_EQ(e.storage.string(), QStringLiteral("start "));
    EXPECT_FALSE(e.undo.canUndo());
    EXPECT_TRUE(e.undo.canRedo());
    e.view.redo();
    EXPECT_EQ(e.storage.string(), QStringLiteral("start hell"));
    EXPECT_TRUE(projectionDifference(e.view).isEmpty());

    // Moving the caret ends the run: the next typing is a step of its own.
    e.view.setSelectedRange(Range{0, 0});
    QTest::keyClicks(&e.view, QStringLiteral(">"));
    EXPECT_EQ(e.storage.string(), QStringLiteral(">start hell"));
    drainEvents();
    e.view.undo();
    EXPECT_EQ(e.storage.string(), QStringLiteral("start hell"));
    // The earlier typing step is still on the stack below the new one.
    EXPECT_TRUE(e.undo.canUndo());
}

TEST(TextViewEditing, undoRestoresAttributesOfAProgramChange)
{
    Editor e(QStringLiteral("plain text"));
    const Range range{0, 5};
    const Color blue = Color::rgb(0, 0, 1);
    // A program change follows the same protocol as the view's own edits. It asks first, edits the
    // storage directly, then calls didChangeText. That bracket is what lets undo record an
    // attribute-only change, hence the empty replacement.
    ASSERT_TRUE(e.view.shouldChangeTextInRange(range, QString()));
    e.storage.addAttribute(AttributeName::ForegroundColor, blue, range);
    e.view.didChangeText();
    drainEvents();
    e.undo.undo();
    EXPECT_TRUE(e.storage.attributesAt(0).isEmpty());
    EXPECT_TRUE(projectionDifference(e.view).isEmpty());
    e.undo.redo();
    EXPECT_EQ(*e.storage.attributesAt(0).value(AttributeName::ForegroundColor).color(), blue);
    EXPECT_TRUE(projectionDifference(e.view).isEmpty());

    // An undo of a deletion brings back text with its attributes and an attachment.
    auto tag = orvane::test::imageAttachment();
    // The text becomes "plain", then the attachment at 5, then " text". Range{3,4} covers "in",
    // the attachment and the space.
    e.storage.insert(AttributedString::withAttachment(tag), 5);
    e.view.setSelectedRange(Range{3, 4});
    e.view.deleteSelection();
    drainEvents();
    e.undo.undo();
    EXPECT_EQ(e.storage.attributedString().attributeAt(AttributeName::Attachment, 5).attachment(), tag);
    EXPECT_EQ(*e.storage.attributesAt(3).value(AttributeName::ForegroundColor).color(), blue);
    EXPECT_EQ(e.view.selectedRange(), (Range{3, 4}));
}

TEST(TextViewEditing, deletionHooksFireOncePerCommand)
{
    struct Case {
        const char *name;
        std::function<void(TextView &)> command;
    };
    const std::vector<Case> cases = {
        {"backspace key", [](TextView &v) { QTest::keyClick(&v, Qt::Key_Backspace); }},
        {"delete key", [](TextView &v) { QTest::keyClick(&v, Qt::Key_Delete); }},
        {"word backward key", [](TextView &v) { QTest::keyClick(&v, Qt::Key_Backspace, Qt::ControlModifier); }},
        {"deleteForward", [](TextView &v) { v.deleteForward(); }},
        {"deleteBackwardByDecomposing", [](TextView &v) { v.deleteBackwardByDecomposingPreviousCharacter(); }},
        {"deleteWordForward", [](TextView &v) { v.deleteWordForward(); }},
        {"deleteToBeginningOfLine", [](TextView &v) { v.deleteToBeginningOfLine(); }},
        {"deleteToEndOfLine", [](TextView &v) { v.deleteToEndOfLine(); }},
        {"deleteToBeginningOfParagraph", [](TextView &v) { v.deleteToBeginningOfParagraph(); }},
        {"deleteToEndOfParagraph", [](TextView &v) { v.deleteToEndOfParagraph(); }},
        {"cut", [](TextView &v) { v.setSelectedRange(Range{2, 3}); v.cut(); }},
        {"delete", [](TextView &v) { v.setSelectedRange(Range{2, 3}); v.deleteSelection(); }},
    };
    for (const Case &c : cases) {
        // The text is 18 characters long and the caret at 5 sits inside "two", so every command
        // has something to delete. Cut and delete select "e t" at 2..5 instead.
        Editor e(QStringLiteral("one two\nthree four"));
        e.view.setSelectedRange(Range{5, 0});
        c.command(e.view);
        const QStringList log = e.delegate.log;
        EXPECT_EQ(log.count(QStringLiteral("will")), 1) << c.name;
        EXPECT_EQ(log.count(QStringLiteral("didDelete")), 1) << c.name;
        EXPECT_EQ(log.first(), QStringLiteral("will")) << c.name;
        EXPECT_EQ(log.last(), QStringLiteral("didDelete")) << c.name;
        // A command that removes several pieces still asks the delegate only once.
        EXPECT_EQ(log.filter(QStringLiteral("should")).size(), 1) << c.name;
        EXPECT_LT(e.storage.length(), 18u) << c.name;
        EXPECT_TRUE(projectionDifference(e.view).isEmpty()) << c.name;
    }
    // With nothing to delete the hooks still fire, and nothing is asked.
    Editor e(QStringLiteral("x"));
    e.view.setSelectedRange(Range{0, 0});
    e.view.deleteBackward();
    EXPECT_EQ(e.delegate.log, (QStringList{QStringLiteral("will"), QStringLiteral("didDelete")}));
}

TEST(TextViewEditing, deletionsKeepCharactersWhole)
{
    // The emoji is a surrogate pair at indices 1 and 2, so caret 3 is just after it. Deleting
    // backward removes both units.
    Editor e(QStringLiteral("a😀b"));
    e.view.setSelectedRange(Range{3, 0});
    e.view.deleteBackward();
    EXPECT_EQ(e.storage.string(), QStringLiteral("ab"));
    e.view.setSelectedRange(Range{1, 0});
    // This inserts 'e' plus a combining acute at 1. Decomposing removes only the accent and keeps
    // the 'e'.
    e.view.insertText(QStringLiteral("e\u0301"));
    e.view.deleteBackwardByDecomposingPreviousCharacter();
    EXPECT_EQ(e.storage.string(), QStringLiteral("aeb"));
}

TEST(TextViewEditing, copyAndPasteOfACustomTypeRoundTrips)
{
    Editor e;
    e.storage.append(AttributedString(QStringLiteral("Hello"), {{AttributeName::ForegroundColor, Color::rgb(1, 0, 0)}}));
    e.storage.append(AttributedString(QStringLiteral(" world")));
    e.view.setSelectedRange(Range{0, 5});
    e.view.copy();
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->hasFormat(HookedView::CustomType));
    EXPECT_EQ(clip->text(), QStringLiteral("Hello"));
    // Index 11 is the end of "Hello world". The pasted "Hello" covers 11..15, so index 12 is its
    // 'e'. Its red can only come from the custom type, because only that format carries the
    // colour.
    e.view.setSelectedRange(Range{11, 0});
    QTest::keyClick(&e.view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.storage.string(), QStringLiteral("Hello worldHello"));
    EXPECT_DOUBLE_EQ(e.storage.attributesAt(12).value(AttributeName::ForegroundColor).color()->red(), 1.0);
    EXPECT_TRUE(projectionDifference(e.view).isEmpty());

    // Plain text from elsewhere: line breaks normalised, attachments never pasted as characters.
    auto *data = new QMimeData;
    // "\r\n" and a lone "\r" each become a single "\n".
    data->setText(QStringLiteral("a\r\nb\rc"));
    QApplication::clipboard()->setMimeData(data);
    e.view.setSelectedRange(Range{0, 0});
    e.view.paste();
    EXPECT_TRUE(e.storage.string().startsWith(QStringLiteral("a\nb\nc")));
}

TEST(TextViewEditing, aDropInsertsAtThePointAndCallsTheHooks)
{
    Editor e(QStringLiteral("drop here"));
    e.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.view));
    QMimeData data;
    data.setText(QStringLiteral("X"));
    // The zero-length range at 4 lies between "drop" and " here", and its rect's centre is the
    // drop point.
    const QPointF point = e.view.rectForCharacterRange(Range{4, 0}).center();
    QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view.viewport(), &drop);
    EXPECT_EQ(e.storage.string(), QStringLiteral("dropX here"));
    // After the drop, the inserted character is selected rather than the caret placed after it.
    EXPECT_EQ(e.view.selectedRange(), (Range{4, 1}));
}

TEST(TextViewEditing, inputMethodCommitsAreTypingAndPreeditStaysOutOfTheModel)
{
    Editor e(QStringLiteral("ab"));
    e.view.setSelectedRange(Range{1, 0});
    // A preedit event carries uncommitted text, which the model must not see.
    QInputMethodEvent preedit(QStringLiteral("ü"), {});
    QApplication::sendEvent(&e.view, &preedit);
    EXPECT_EQ(e.storage.string(), QStringLiteral("ab"));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ü"));
    QApplication::sendEvent(&e.view, &commit);
    EXPECT_EQ(e.storage.string(), QStringLiteral("aüb"));
    EXPECT_EQ(e.view.selectedRange(), (Range{2, 0}));
    EXPECT_TRUE(projectionDifference(e.view).isEmpty());
    EXPECT_TRUE(static_cast<QWidget &>(e.view).inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST(TextViewEditing, aClickOnAnAttachmentReportsItsCellRectAndIndex)
{
    Editor e(QStringLiteral("ab"));
    auto tag = orvane::test::imageAttachment(24, 14);
    e.storage.append(AttributedString::withAttachment(tag));
    e.storage.append(AttributedString(QStringLiteral("cd")));
    e.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.view));
    const QRectF character = e.view.rectForCharacterRange(Range{2, 1});
    // The attachment is 24 points wide, scaled by dpi over 72; at 96 dpi that is 32 pixels.
    EXPECT_NEAR(character.width(), 24 * e.view.logicalDpiY() / 72.0, 1.0);
    QTest::mouseClick(e.view.viewport(), Qt::LeftButton, {}, character.center().toPoint());
    ASSERT_EQ(e.delegate.clicks, 1);
    EXPECT_EQ(e.delegate.clickedCell, tag->attachmentCell());
    // The attachment is the third character, so its index is 2.
    EXPECT_EQ(e.delegate.clickedIndex, 2u);
    EXPECT_TRUE(e.delegate.clickedRect.contains(character.center()));
    // A click on text is no attachment click.
    QTest::mouseClick(e.view.viewport(), Qt::LeftButton, {}, e.view.rectForCharacterRange(Range{0, 1}).center().toPoint());
    EXPECT_EQ(e.delegate.clicks, 1);
}

TEST(TextViewEditing, selectionGeometryAndHighlight)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    Editor e(text);
    e.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.view));
    const Range visible = e.view.visibleCharacterRange();
    EXPECT_EQ(visible.location, 0u);
    EXPECT_LT(visible.end(), e.storage.length());
    const Range far{uint64_t(text.indexOf(QStringLiteral("line 150"))), 8};
    e.view.setSelectedRange(far);
    EXPECT_EQ(e.view.visibleCharacterRange().location, 0u); // selecting does not scroll
    e.view.scrollRangeToVisible(far);
    const Range after = e.view.visibleCharacterRange();
    // After scrolling, the visible range contains the whole selection.
    EXPECT_LE(after.location, far.location);
    EXPECT_GE(after.end(), far.end());
    EXPECT_TRUE(e.view.viewport()->rect().contains(e.view.rectForCharacterRange(far).toRect()));
    // The selection is drawn in the owner's colour even without focus: it is the reading highlight.
    e.view.setSelectedTextBackgroundColor(QColor(255, 200, 0));
    e.view.clearFocus();
    const QImage shown = e.view.viewport()->grab().toImage();
    int highlighted = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            highlighted += shown.pixelColor(x, y) == QColor(255, 200, 0);
    }
    EXPECT_GT(highlighted, 50);
    // A range reaching one past the end of the storage gets a null rect.
    EXPECT_TRUE(e.view.rectForCharacterRange(Range{0, e.storage.length() + 1}).isNull());
}
