// The insert-and-replace-tags palette in a running application: replacing in
// the frontmost document as one undo step, the count it shows, the button's
// state and title, placeholders, where the palette goes and whether it comes
// back, and the tag edits of its fields.
#include "window/support/AppTestEnvironment.h"

#include "app/SettingsController.h"
#include "findreplace/FindReplaceManager.h"
#include "findreplace/FindReplaceTestSupport.h"
#include "findreplace/palette/FindReplaceTextView.h"
#include "findreplace/palette/FindReplaceWindowController.h"
#include "platform/foundation/UndoManager.h"
#include "tags/ControlTagClass.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/TagEditingViewController.h"
#include "tags/TagEntity.h"
#include "tags/TagsAnalysis.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::AttributedString;
using platform::Range;
using test::AppTestEnvironment;
using namespace test;

// Each test registers the built-in tag classes, installs the palette's window controller into the
// test application and reaches it through the application's find/replace manager.
class FindReplacePaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ControlTagClass::registerBuiltInClasses();
        FindReplaceWindowController::install(env.app());
    }
    FindReplaceWindowController &palette()
    {
        return *dynamic_cast<FindReplaceWindowController *>(env.app().findReplaceManager()->findReplaceWindowController());
    }
    // Both storages are set before the panel updates, so the button, its title and the hint follow
    // the new fields when the test reads them.
    void setFields(const AttributedString &find, const AttributedString &replacement)
    {
        palette().findFieldAttributedTextStorage().setAttributedString(find);
        palette().replaceFieldAttributedTextStorage().setAttributedString(replacement);
        palette().updatePanelUI();
    }
    // Tags are bound to the document's director after loading, and the undo actions are dropped. A
    // later undo can then take back only what the test did.
    std::shared_ptr<Document> documentWithText(const AttributedString &text)
    {
        auto document = env.newDocument();
        document->textStorage().replaceRealStorageWithAttributedString(text);
        document->bindTagsToDirector();
        document->undoManager()->removeAllActions();
        return document;
    }
    // The condition never holds, so the wait runs out its whole limit of 20 and lets pending
    // events be handled.
    static void idle() { AppTestEnvironment::waitFor([] { return false; }, 20); }
    QString hint() { return palette().hintTextLabel()->text(); }

    AppTestEnvironment env;
};

// All three spellings match "slow". The empty skip pair turns the button into "Enclose with Tags",
// and each word gets its own pair, the middle one inside the existing rate pair. After redo the
// text holds 8 tags: 2 rate tags and 3 skip pairs.
TEST_F(FindReplacePaletteTest, ReplaceAllIsOneUndoStepThatRestoresTheTextExactly)
{
    env.startWithoutDocuments();
    const auto [a, b] = ratePair(180);
    auto document = documentWithText(tagged({"Slow, ", a, "slow", b, " and SLOW."}));
    const AttributedString before = document->textStorage().realStorage();
    const auto [p, q] = skipPair();
    palette().showWindow();
    setFields(tagged({"slow"}), tagged({p, q}));
    ASSERT_TRUE(palette().replaceButton()->isEnabled());
    EXPECT_EQ(palette().replaceButton()->text(), QStringLiteral("Enclose with Tags"));

    QTest::mouseClick(palette().replaceButton(), Qt::LeftButton);
    EXPECT_EQ(hint(), QStringLiteral("Occurrences replaced: 3."));
    EXPECT_EQ(shapeOf(document->textStorage().realStorage()),
              "<SkipText+A>Slow<SkipText-A>, <Rate+B><SkipText+C>slow<SkipText-C><Rate-B> and <SkipText+D>SLOW<SkipText-D>.");
    idle(); // the undo group closes when the loop is idle
    EXPECT_TRUE(document->isDocumentEdited());
    document->undoManager()->undo();
    EXPECT_TRUE(document->textStorage().realStorage() == before);
    EXPECT_FALSE(document->undoManager()->canUndo()) << "the whole replacement was one step";
    document->undoManager()->redo();
    EXPECT_EQ(TagsAnalysis::locationsOfTags(document->textStorage().realStorage()).count(), 8u);

    // With the panel updated again, the hint drops the count and shows its default prompt.
    palette().updatePanelUI();
    EXPECT_EQ(hint(), QStringLiteral("Type, paste or drag tags into the fields."));
}

// "No occurrences found." shows three times: with no document window, with no match, and when the
// read-only view refuses even though "a" matches twice. Only the editable view gives 2 and "b b".
TEST_F(FindReplacePaletteTest, TheCountShownIsTheNumberActuallyReplaced)
{
    env.startWithoutDocuments();
    palette().showWindow();
    setFields(tagged({"a"}), tagged({"b"}));
    palette().replaceAll(); // no document window at all
    EXPECT_EQ(hint(), QStringLiteral("No occurrences found."));

    auto document = documentWithText(tagged({"a a"}));
    setFields(tagged({"z"}), tagged({"b"}));
    palette().replaceAll();
    EXPECT_EQ(hint(), QStringLiteral("No occurrences found."));

    // The editor refuses the change: nothing was replaced, whatever matched.
    setFields(tagged({"a"}), tagged({"b"}));
    AppTestEnvironment::controllerOf(*document)->textView()->setEditable(false);
    palette().replaceAll();
    EXPECT_EQ(hint(), QStringLiteral("No occurrences found."));
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("a a"));

    AppTestEnvironment::controllerOf(*document)->textView()->setEditable(true);
    palette().replaceAll();
    EXPECT_EQ(hint(), QStringLiteral("Occurrences replaced: 2."));
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("b b"));
}

// An empty find text, or one holding only the opening tag of a pair, disables the button. Text
// replaced by text plus an empty pair titles it "Enclose with Tags". A pair replaced by an empty
// pair keeps "Replace All".
TEST_F(FindReplacePaletteTest, TheButtonFollowsTheFieldsAndTheDocument)
{
    env.startWithoutDocuments();
    auto document = documentWithText(tagged({"a"}));
    palette().showWindow();
    struct Row {
        const char *name;
        std::function<std::pair<AttributedString, AttributedString>()> fields;
        bool enabled;
        const char *title;
    };
    const Row rows[] = {
        {"an empty find text", [] { return std::pair{tagged({}), tagged({"x"})}; }, false, "Replace All"},
        {"a find text of only a broken tag",
         [] { return std::pair{tagged({ratePair(200).first}), tagged({"x"})}; }, false, "Replace All"},
        {"text replaced by text", [] { return std::pair{tagged({"a"}), tagged({"x"})}; }, true, "Replace All"},
        {"text enclosed by an empty pair",
         [] {
             const auto [p, q] = skipPair();
             return std::pair{tagged({"a"}), tagged({"x", p, q})};
         },
         true, "Enclose with Tags"},
        {"a pair replaced by an empty pair",
         [] {
             const auto [p, q] = ratePair(200);
             const auto [r, s] = skipPair();
             return std::pair{tagged({p, q}), tagged({r, s})};
         },
         true, "Replace All"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto [find, replacement] = row.fields();
        setFields(find, replacement);
        EXPECT_EQ(palette().replaceButton()->isEnabled(), row.enabled);
        EXPECT_EQ(palette().replaceButton()->text(), QString::fromUtf8(row.title));
    }
    // The document window tells the palette when its edit mode changes.
    setFields(tagged({"a"}), tagged({"x"}));
    // The button is read right after each toggle: reading mode disables it, and editing mode
    // enables it again.
    AppTestEnvironment::controllerOf(*document)->toggleEditMode();
    EXPECT_FALSE(palette().replaceButton()->isEnabled()) << "a document in reading mode";
    AppTestEnvironment::controllerOf(*document)->toggleEditMode();
    EXPECT_TRUE(palette().replaceButton()->isEnabled());
}

// The palette is made active first, since focus set on a field takes effect in an active window.
// With the find field focused, only the empty replace field shows a placeholder. Text hides it,
// and moving focus brings back the find placeholder.
TEST_F(FindReplacePaletteTest, APlaceholderShowsOnlyForAnEmptyFieldWithoutFocus)
{
    env.startWithoutDocuments();
    palette().showWindow();
    QApplication::setActiveWindow(palette().window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(palette().window()));
    palette().findTextView()->setFocus();
    palette().updatePanelUI();
    EXPECT_FALSE(palette().findPlaceholderLabel()->isVisibleTo(palette().window()));
    EXPECT_TRUE(palette().replacePlaceholderLabel()->isVisibleTo(palette().window()));

    setFields(tagged({}), tagged({"x"}));
    EXPECT_FALSE(palette().replacePlaceholderLabel()->isVisibleTo(palette().window()));
    palette().replaceTextView()->setFocus();
    palette().updatePanelUI();
    EXPECT_TRUE(palette().findPlaceholderLabel()->isVisibleTo(palette().window()));
}

// A stored origin of zero leaves the palette where it opened, which must not be (0, 0) for the
// check to mean anything. 5000, 5000 puts the frame's far edges on the available area's. -300, 40
// moves it to the left edge and keeps the top at 40. Every frame must end inside the area.
TEST_F(FindReplacePaletteTest, ThePaletteComesBackWhereItWasInsideTheScreen)
{
    env.startWithoutDocuments();
    SettingsController &settings = env.settings();
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget *window = palette().window();
    struct Row {
        const char *name;
        QPointF stored;
        std::function<bool(const QRect &)> expected;
    };
    const QPoint start = window->frameGeometry().topLeft();
    const Row rows[] = {
        {"zero: no stored place, the palette stays where it starts", {0, 0},
         [&](const QRect &f) { return f.topLeft() == start && start != QPoint(0, 0); }},
        {"inside: as stored", {60, 70}, [](const QRect &f) { return f.topLeft() == QPoint(60, 70); }},
        {"past the far corner: brought back to it", {5000, 5000},
         [&](const QRect &f) { return f.right() == visible.right() && f.bottom() == visible.bottom(); }},
        {"before the start: brought to it", {-300, 40},
         [&](const QRect &f) { return f.left() == visible.left() && f.top() == 40; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        settings.setTagsFindReplacePalleteOrigin(row.stored);
        palette().applicationScreenParametersDidChange();
        EXPECT_TRUE(row.expected(window->frameGeometry())) << window->frameGeometry().x() << ","
                                                           << window->frameGeometry().y();
        EXPECT_TRUE(visible.contains(window->frameGeometry()));
    }

    // Showing sets the visible setting. A move is stored as the origin once the event loop has
    // delivered it, and closing clears the visible setting.
    palette().showWindow();
    EXPECT_TRUE(settings.tagsFindReplacePalleteVisible());
    window->move(90, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(settings.tagsFindReplacePalleteOrigin(), QPointF(90, 100));
    window->close();
    EXPECT_FALSE(settings.tagsFindReplacePalleteVisible());
}

// The visible setting is written before launch, so the palette must be shown once launch is done,
// with no call to showWindow.
TEST_F(FindReplacePaletteTest, ThePaletteReopensAtLaunchWhenItWasOpen)
{
    env.settings().setTagsFindReplacePalleteVisible(true);
    env.startWithoutDocuments();
    FindReplaceManager *manager = env.app().existingFindReplaceManager();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->existingFindReplaceWindowController());
    EXPECT_TRUE(manager->existingFindReplaceWindowController()->isPanelVisible());
}

// Serializes an entry of the given class and value under TagEntity's private drag type. The caller
// owns the returned QMimeData.
QMimeData *paletteEntry(const ControlTagClass &tagClass, const TagValue &value)
{
    auto entry = std::make_shared<TagEntity>();
    entry->setControlTagClass(&tagClass);
    entry->setLabel(QStringLiteral("entry"));
    entry->setTagValue(value);
    auto *data = new QMimeData;
    data->setData(TagEntity::PrivateDragType, entry->pasteboardPropertyListForType(TagEntity::PrivateDragType));
    return data;
}

// In "ab" with the caret at 1, a language entry lands between the letters as a global tag. A rate
// entry at 0 becomes global, bound to the manager's director. A rate entry carrying text is
// refused both from the pasteboard and when handed over directly.
TEST_F(FindReplacePaletteTest, PaletteEntriesBecomeGlobalTagsAndEntriesThatDoNotFitAreRefused)
{
    env.startWithoutDocuments();
    palette().showWindow();
    FindReplaceTextView *field = palette().replaceTextView();
    setFields(tagged({}), tagged({"ab"}));
    field->setSelectedRange(Range{1, 0});

    std::unique_ptr<QMimeData> language(paletteEntry(LanguageTag::staticTagClass(), TagValue::fromString(QStringLiteral("fr"))));
    ASSERT_TRUE(field->readFromPasteboard(language.get()));
    EXPECT_EQ(shapeOf(palette().replaceFieldAttributedTextStorage().attributedString()), "a<Language=A>b");

    std::unique_ptr<QMimeData> rate(paletteEntry(RateTag::staticTagClass(), TagValue::fromReal(250)));
    field->setSelectedRange(Range{0, 0});
    ASSERT_TRUE(field->readFromPasteboard(rate.get()));
    const auto inserted = TagsAnalysis::controlTagAt(palette().replaceFieldAttributedTextStorage().attributedString(), 0);
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->scopeType(), ControlTagScopeGlobal);
    EXPECT_EQ(inserted->tagsStateDirector(), env.app().findReplaceManager()->tagsStateDirector());
    EXPECT_EQ(inserted->editingViewController()->speechControlTag(), inserted) << "the rate editor opened on it";

    // From another program: a rate entry whose value is text. Refused, never asserted.
    std::unique_ptr<QMimeData> foreign(paletteEntry(RateTag::staticTagClass(), TagValue::fromString(QStringLiteral("fast"))));
    EXPECT_FALSE(palette().findTextView()->readFromPasteboard(foreign.get()));
    auto unfit = std::make_shared<TagEntity>();
    unfit->setControlTagClass(&RateTag::staticTagClass());
    unfit->setTagValue(TagValue::fromString(QStringLiteral("fast")));
    palette().tagsTextViewNeedsToAddControlTagEntity(*palette().findTextView(), unfit);
    EXPECT_EQ(palette().findFieldAttributedTextStorage().length(), 0u);
}

// Deleting forward at 1 in "a" tag "b" tag "c" removes the opening tag and its partner at 3
// together. Converting the global tag at 1 to local yields tags at 1 and 2 with one value
// container and the caret between them. Converting back keeps the rate 250.
TEST_F(FindReplacePaletteTest, FieldsKeepPairsWholeAndConvertTagScopes)
{
    env.startWithoutDocuments();
    palette().showWindow();
    FindReplaceTextView *field = palette().findTextView();
    const auto [p, q] = ratePair(200);
    setFields(tagged({"a", p, "b", q, "c"}), tagged({}));
    field->setSelectedRange(Range{1, 0});
    field->deleteForward();
    EXPECT_EQ(shapeOf(palette().findFieldAttributedTextStorage().attributedString()), "abc");

    const auto global = rate(250);
    global->setTagsStateDirector(palette().tagsStateDirector());
    setFields(tagged({"x", global}), tagged({}));
    // Clicking the attachment at 1 opens the tag's editing view controller, and the conversions
    // below go through it.
    field->clickedOnAttachment(global->attachmentCell(), field->rectForCharacterRange(Range{1, 1}), 1);
    TagEditingViewController *editor = global->editingViewController();
    ASSERT_TRUE(editor);
    palette().tagEditingViewControllerNeedConvertTagToGlobal(*editor, false, global->tagId());
    const auto &text = palette().findFieldAttributedTextStorage().attributedString();
    EXPECT_EQ(shapeOf(text), "x<Rate+A><Rate-A>");
    EXPECT_EQ(field->selectedRange(), (Range{2, 0}));
    EXPECT_EQ(TagsAnalysis::controlTagAt(text, 1)->existingTagValueContainer(),
              TagsAnalysis::controlTagAt(text, 2)->existingTagValueContainer());

    palette().tagEditingViewControllerNeedConvertTagToGlobal(*editor, true, global->tagId());
    EXPECT_EQ(shapeOf(text), "x<Rate=A>");
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<RateTag>(TagsAnalysis::controlTagAt(text, 1))->rate(), 250);
}

} // namespace
} // namespace orvane
