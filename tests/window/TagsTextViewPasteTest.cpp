// Copy and paste of tagged text through the tag-aware view: fresh ids, shared
// values, partner finding, repair of halves, several ranges, template merge, and
// the deletion commands wrapped for the owner.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "platform/foundation/UndoManager.h"
#include "support/TestSupport.h"
#include "tags/ChapterTag.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/RateTag.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

using namespace orvane;
using namespace orvane::test;
using platform::AttributedString;
using platform::Range;

namespace {

class TagsTextViewPaste : public WindowFixture {
protected:
    /// Copies `range` of the editor's text through the view (the real clipboard).
    static void copyRange(Editor &e, Range range)
    {
        e.view.setSelectedRange(range);
        e.view.copy();
    }
    static void pasteAt(Editor &e, Range range)
    {
        e.view.setSelectedRange(range);
        QTest::keyClick(&e.view, Qt::Key_V, Qt::ControlModifier);
    }
    static double rateOf(const std::shared_ptr<ControlTag> &tag) { return std::static_pointer_cast<RateTag>(tag)->rate(); }
};

TEST_F(TagsTextViewPaste, copyWritesThePrivateTypeBesideThePlainText)
{
    Editor e;
    auto [open, close] = ratePair(200);
    e.setText(tagged({"ab", open, "cd", close}));
    copyRange(e, Range{0, 6});
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->text(), QStringLiteral("abcd"));
    EXPECT_TRUE(clip->hasFormat(TagsTextView::DocumentPasteboardType));
    EXPECT_EQ(e.view.writablePasteboardTypes().last(), TagsTextView::DocumentPasteboardType);
    EXPECT_EQ(e.view.readablePasteboardTypes().mid(0, 2),
              (QStringList{TagsTextView::DocumentPasteboardType, TagEntity::PrivateDragType}));
}

TEST_F(TagsTextViewPaste, aCompletePairPastedGetsOneNewIdAndItsOwnSharedValue)
{
    Editor e;
    auto [open, close] = ratePair(200);
    e.setText(tagged({"x", open, "yy", close, "."}));
    copyRange(e, Range{1, 4});
    pasteAt(e, Range{6, 0});
    EXPECT_EQ(e.shape(), QStringLiteral("x<Rate+A>yy<Rate-A>.<Rate+B>yy<Rate-B>"));
    const auto tags = e.tags();
    ASSERT_EQ(tags.size(), 4);
    EXPECT_EQ(tags[2]->existingTagValueContainer(), tags[3]->existingTagValueContainer());
    EXPECT_NE(tags[2]->existingTagValueContainer(), tags[0]->existingTagValueContainer());
    EXPECT_EQ(tags[2]->tagsStateDirector(), e.document->tagsStateDirector());
    std::static_pointer_cast<RateTag>(tags[3])->setRate(90);
    EXPECT_EQ(rateOf(tags[2]), 90);
    EXPECT_EQ(rateOf(tags[0]), 200);
    EXPECT_EQ(e.view.selectedRange(), (Range{10, 0}));
}

TEST_F(TagsTextViewPaste, aGlobalTagPastedTwiceGetsTwoNewIds)
{
    Editor e;
    e.setText(tagged({"a", std::make_shared<ChapterTag>(QStringLiteral("One")), "b"}));
    copyRange(e, Range{1, 1});
    pasteAt(e, Range{3, 0});
    pasteAt(e, Range{4, 0});
    EXPECT_EQ(e.shape(), QStringLiteral("a<Chapter=A>b<Chapter=B><Chapter=C>"));
}

// A half whose partner was not copied, pasted into the same text: the text already
// holds a half of its id that cannot be its partner, so it gets a new id, and the
// repair completes it next to itself with a partner sharing its (copied) value.
TEST_F(TagsTextViewPaste, aLoneHalfPastedIntoItsOwnTextIsCompletedBesideItself)
{
    struct Row {
        const char *name;
        Range copied;
        const char *shape;
        uint64_t caret; // after the pasted text and its new partner
    };
    for (const Row &row : {Row{"opening", Range{1, 2}, "x<Rate+A>yy<Rate-A>.<Rate+B><Rate-B>y", 9},
                           Row{"closing", Range{4, 1}, "x<Rate+A>yy<Rate-A>.<Rate+B><Rate-B>", 8}}) {
        SCOPED_TRACE(row.name);
        Editor e;
        auto [open, close] = ratePair(200);
        e.setText(tagged({"x", open, "yy", close, "."}));
        copyRange(e, row.copied);
        pasteAt(e, Range{6, 0});
        EXPECT_EQ(e.shape(), QString::fromLatin1(row.shape));
        EXPECT_EQ(e.view.selectedRange(), (Range{row.caret, 0}));
        const auto tags = e.tags();
        ASSERT_EQ(tags.size(), 4);
        EXPECT_EQ(tags[2]->existingTagValueContainer(), tags[3]->existingTagValueContainer());
        EXPECT_NE(tags[2]->existingTagValueContainer(), tags[0]->existingTagValueContainer());
        EXPECT_EQ(rateOf(tags[2]), 200);
        // One undo takes the whole paste back.
        e.document->undoManager()->undo();
        EXPECT_EQ(e.shape(), QStringLiteral("x<Rate+A>yy<Rate-A>."));
    }
}

// A half pasted into a text that holds its partner finds it again: it keeps its id
// and shares the partner's value.
TEST_F(TagsTextViewPaste, aPastedHalfFindsItsPartnerInTheText)
{
    Editor e;
    auto [open, close] = ratePair(200);
    e.setText(tagged({"x", open, "yy", close, "."}));
    copyRange(e, Range{4, 1});
    e.storage().deleteCharacters(Range{4, 1}); // the closing tag leaves without its partner
    pasteAt(e, Range{5, 0});
    EXPECT_EQ(e.shape(), QStringLiteral("x<Rate+A>yy.<Rate-A>"));
    const auto tags = e.tags();
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[1]->tagId(), open->tagId());
    EXPECT_EQ(tags[1]->existingTagValueContainer(), open->existingTagValueContainer());
}

// Cut through the deletion command: the owner removes the partner; pasting the cut
// half back gives it a new partner.
TEST_F(TagsTextViewPaste, aCutHalfPastedBackIsCompleted)
{
    Editor e;
    auto [open, close] = ratePair(200);
    e.setText(tagged({"x", open, "yy", close, "."}));
    e.view.setSelectedRange(Range{0, 2});
    QTest::keyClick(&e.view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(e.shape(), QStringLiteral("yy."));
    EXPECT_EQ(e.delegate.log, (QStringList{QStringLiteral("will delete"), QStringLiteral("did delete")}));
    pasteAt(e, Range{3, 0});
    EXPECT_EQ(e.shape(), QStringLiteral("yy.x<Rate+A><Rate-A>"));
    EXPECT_NE(e.tags()[0]->tagId(), open->tagId());
}

TEST_F(TagsTextViewPaste, severalRangesAtOneCaretAreJoinedByLineBreaks)
{
    Editor e;
    e.setText(tagged({"one two three|"}));
    e.view.setSelectedRanges({Range{0, 3}, Range{4, 3}, Range{8, 5}});
    e.view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo\nthree"));
    pasteAt(e, Range{14, 0});
    EXPECT_EQ(e.text().string(), QStringLiteral("one two three|one\ntwo\nthree"));
}

TEST_F(TagsTextViewPaste, onePieceOverSeveralRangesFillsTheFirstAndEmptiesTheOthers)
{
    Editor e;
    e.setText(tagged({"A-bb-cc-dd"}));
    copyRange(e, Range{0, 1});
    e.view.setSelectedRanges({Range{2, 2}, Range{5, 2}, Range{8, 2}});
    QTest::keyClick(&e.view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.text().string(), QStringLiteral("A-A--"));
}

// Custom tags between two documents: the template joins the second document's
// library (one undoable step with the paste), an equal template there is reused.
TEST_F(TagsTextViewPaste, customTagsBringTheirTemplatesIntoTheLibrary)
{
    Editor source;
    const auto tagTemplate = whisperTemplate();
    source.document->insertCustomTagTemplates({tagTemplate}, platform::IndexSet(0), QString());
    source.setText(tagged({"a", std::make_shared<CustomTag>(tagTemplate, ControlTagScopeGlobal), "b"}));
    copyRange(source, Range{0, 3});

    Editor target;
    target.setText(tagged({"z"}));
    pasteAt(target, Range{1, 0});
    ASSERT_EQ(target.document->customTagTemplates().size(), 1);
    const auto merged = target.document->customTagTemplates().first();
    EXPECT_NE(merged, tagTemplate);
    EXPECT_TRUE(merged->isEqualToTemplate(tagTemplate.get()));
    EXPECT_EQ(std::static_pointer_cast<CustomTag>(target.tags()[0])->tagTemplate(), merged);

    pasteAt(target, Range{0, 0}); // the equal template is found, not added again
    ASSERT_EQ(target.document->customTagTemplates().size(), 1);
    EXPECT_EQ(std::static_pointer_cast<CustomTag>(target.tags()[0])->tagTemplate(), merged);

    target.document->undoManager()->undo();
    target.document->undoManager()->undo();
    EXPECT_EQ(target.text().string(), QStringLiteral("z"));
    EXPECT_TRUE(target.document->customTagTemplates().isEmpty());
}

// Every deletion command goes through the owner, which removes the partner of each
// local tag it deletes; typing over a selection is not wrapped.
TEST_F(TagsTextViewPaste, deletionCommandsRemoveThePartnersOfDeletedHalves)
{
    struct Row {
        const char *name;
        Range selection;
        std::function<void(TagsTextView &)> command;
    };
    const Row rows[] = {
        {"backspace", Range{2, 0}, [](TagsTextView &v) { QTest::keyClick(&v, Qt::Key_Backspace); }},
        {"delete forward", Range{1, 0}, [](TagsTextView &v) { QTest::keyClick(&v, Qt::Key_Delete); }},
        {"delete selection", Range{0, 3}, [](TagsTextView &v) { v.deleteSelection(); }},
        {"word backward", Range{2, 0}, [](TagsTextView &v) { QTest::keyClick(&v, Qt::Key_Backspace, Qt::ControlModifier); }},
        {"to end of paragraph", Range{0, 0}, [](TagsTextView &v) { v.deleteToEndOfParagraph(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Editor e;
        auto [open, close] = ratePair(200);
        e.setText(tagged({"x", open, "yy", close, "."}));
        e.view.setSelectedRange(row.selection);
        row.command(e.view);
        EXPECT_EQ(e.tags().size(), 0);
        EXPECT_EQ(e.delegate.log, (QStringList{QStringLiteral("will delete"), QStringLiteral("did delete")}));
    }
    Editor typed;
    auto [open, close] = ratePair(200);
    typed.setText(tagged({"x", open, "yy", close, "."}));
    typed.view.setSelectedRange(Range{0, 2});
    QTest::keyClicks(&typed.view, QStringLiteral("q"));
    EXPECT_EQ(typed.shape(), QStringLiteral("qyy<Rate-A>."));
    EXPECT_TRUE(typed.delegate.log.isEmpty());
}

// Without an owner the view cannot take tags in: the plain text is pasted instead.
TEST_F(TagsTextViewPaste, withoutAnOwnerThePlainTextIsPasted)
{
    Editor source;
    auto [open, close] = ratePair(200);
    source.setText(tagged({"x", open, "yy", close}));
    copyRange(source, Range{0, 5});
    Editor target;
    target.view.setTagsTextViewDelegate(nullptr);
    pasteAt(target, Range{0, 0});
    EXPECT_EQ(target.text().string(), QStringLiteral("xyy"));
}

} // namespace
