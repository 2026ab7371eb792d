// Lists made, changed, removed and renumbered from the formatting bar, and a
// formatted document that keeps its formatting through an RTF export.
#include "FormattingTestSupport.h"

#include "platform/foundation/TextList.h"
#include "platform/foundation/UndoManager.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "window/TextEditingViewController.h"
#include "window/WindowListCommands.h"

#include <QComboBox>

namespace orvane::test {
namespace {

using platform::AttributedString;
using platform::Attributes;
using platform::Color;
using platform::FontDescriptor;
using platform::ParagraphStyle;
using platform::Range;
using platform::TextList;
namespace AttributeName = platform::AttributeName;

// Returns nullopt where the index has no paragraph style.
std::optional<ParagraphStyle> styleAt(const AttributedString &text, uint64_t index)
{
    return text.attributeAt(AttributeName::ParagraphStyle, index).paragraphStyle();
}

ParagraphStyle plainStyle()
{
    ParagraphStyle style;
    // Stops at 20 and 50 let the list tests see which tab stops a list replaces and which it
    // keeps.
    style.setTabStops({{platform::TextAlignment::Left, 20.0}, {platform::TextAlignment::Left, 50.0}});
    return style;
}

// Paragraphs whose styles hold `lists` (outermost first); each line but the last
// of the whole text ends with its terminator (`last` false: this one too).
AttributedString listParagraphs(const QStringList &lines, const std::vector<std::shared_ptr<TextList>> &lists,
                                bool last = true)
{
    // Every line gets a copy of one style, so all the paragraphs point at the very same TextList
    // objects.
    ParagraphStyle style = plainStyle();
    style.textLists = lists;
    AttributedString text;
    for (int i = 0; i < lines.size(); ++i) {
        // Only the final line may go without a newline, and only when last is true; {"\t9.second",
        // "third"} gives "\t9.second\n" followed by "third".
        const bool terminated = i + 1 < lines.size() || !last;
        text.append(AttributedString(lines[i] + (terminated ? QStringLiteral("\n") : QString()),
                                     {{AttributeName::ParagraphStyle, style}}));
    }
    return text;
}

class ListCommandsTest : public FormattingTest {
protected:
    FormattingEditor editor;
    void choose(const QString &format)
    {
        // Passes a marker format straight to the controller's delegate method.
        editor.controller->textEditingViewControllerDidChangeListMarkerFormat(editor.bar(), format);
    }
};

TEST_F(ListCommandsTest, PlainParagraphsBecomeNumberedItemsOfOneList)
{
    // "one\ntwo\nthree" spans 0–3, 4–7 and 8–13. Range{1, 9} covers 1–9, so it touches all three
    // paragraphs.
    editor.setText(paragraphs({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")},
                              {{AttributeName::ParagraphStyle, plainStyle()}}));
    editor.view.setSelectedRange(Range{1, 9}); // from the first paragraph into the third
    choose(QStringLiteral("{decimal}."));
    // Each paragraph gains a four-character marker such as "\t1.\t", so the items now start at 0,
    // 8 and 16. Indexes 0, 9 and 18 fall inside each item in turn.
    EXPECT_EQ(editor.text().string(), QStringLiteral("\t1.\tone\n\t2.\ttwo\n\t3.\tthree"));
    // All three paragraphs must hold one list object, compared by pointer.
    const std::shared_ptr<TextList> list = styleAt(editor.text(), 0)->textLists.at(0);
    for (uint64_t index : {0ull, 9ull, 18ull}) {
        const ParagraphStyle style = *styleAt(editor.text(), index);
        ASSERT_EQ(style.textLists.size(), 1u);
        EXPECT_EQ(style.textLists[0], list);
        EXPECT_EQ(style.textLists[0]->markerFormat(), QStringLiteral("{decimal}."));
        // The stop at 20 gives way to stops at 11 and 36, while the stop at 50 is kept.
        const std::vector<platform::TextTab> tabs = {{platform::TextAlignment::Left, 11.0},
                                                     {platform::TextAlignment::Left, 36.0},
                                                     {platform::TextAlignment::Left, 50.0}};
        EXPECT_EQ(style.tabStops, tabs);
    }
    // One undo step puts the plain paragraphs back.
    platform::UndoManager *undo = editor.document->undoManager();
    // All the inserted markers and style changes form one undo step named "List".
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("List"));
    undo->undo();
    EXPECT_EQ(editor.text().string(), QStringLiteral("one\ntwo\nthree"));
    EXPECT_TRUE(styleAt(editor.text(), 0)->textLists.empty());
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ListCommandsTest, TheCaretInAnEmptyLastParagraphStartsAnItemThere)
{
    // Text is "intro\n"; the caret at 6 sits in the empty paragraph after the newline.
    editor.setText(paragraphs({QStringLiteral("intro"), QString()}));
    editor.view.setSelectedRange(Range{6, 0});
    choose(QStringLiteral("{disc}"));
    EXPECT_EQ(editor.text().string(), QStringLiteral("intro\n\t\u2022\t"));
    EXPECT_EQ(styleAt(editor.text(), 6)->textLists.at(0)->markerFormat(), QStringLiteral("{disc}"));
    // The first paragraph never had a style; value_or lets the check pass when it still has none.
    EXPECT_TRUE(styleAt(editor.text(), 0).value_or(ParagraphStyle()).textLists.empty());
    EXPECT_EQ(editor.view.selectedRange(), (Range{9, 0}));
    const ParagraphStyle typing = *editor.view.typingAttributes().value(AttributeName::ParagraphStyle).paragraphStyle();
    // The typing attributes receive the list's tab stops, beginning at 11.
    EXPECT_EQ(typing.tabStops.at(0).location, 11.0);
    EXPECT_EQ(editor.bar().listsPopupButton()->currentText(), QStringLiteral("\u2022"));
}

TEST_F(ListCommandsTest, ChangingTheFormatInsideAListChangesEveryItem)
{
    auto list = std::make_shared<TextList>(QStringLiteral("{decimal}."));
    // The items span 0–5, 6–11 and 12–17; the caret at 7 lies in the second item only.
    editor.setText(listParagraphs({QStringLiteral("\t1.\ta"), QStringLiteral("\t2.\tb"), QStringLiteral("\t3.\tc")}, {list}));
    editor.view.setSelectedRange(Range{7, 0}); // in the second item only
    choose(QStringLiteral("{upper-roman}."));
    // A new format renumbers every item of the list, not just the one with the caret, and the
    // first and last items still share one list object.
    EXPECT_EQ(editor.text().string(), QStringLiteral("\tI.\ta\n\tII.\tb\n\tIII.\tc"));
    const std::shared_ptr<TextList> changed = styleAt(editor.text(), 0)->textLists.at(0);
    EXPECT_EQ(changed->markerFormat(), QStringLiteral("{upper-roman}."));
    EXPECT_EQ(styleAt(editor.text(), editor.text().length() - 1)->textLists.at(0), changed);
    EXPECT_EQ(editor.bar().listsPopupButton()->currentText(), QStringLiteral("I. II. III."));
}

TEST_F(ListCommandsTest, APlainParagraphAndAListItemJoinOneListAtLevelOne)
{
    auto list = std::make_shared<TextList>(QStringLiteral("{disc}"));
    // A single line that contains its own "\n" gives "plain\n" in the plain style, so the list
    // item follows as a second paragraph.
    AttributedString text = paragraphs({QStringLiteral("plain\n")}, {{AttributeName::ParagraphStyle, plainStyle()}});
    text.append(listParagraphs({QStringLiteral("\t\u2022\titem")}, {list}));
    editor.setText(text);
    editor.view.setSelectedRange(Range{0, text.length()});
    // Over a plain paragraph and a bullet item, the new format makes one list of two items,
    // lettered a) and b).
    choose(QStringLiteral("{lower-alpha})"));
    EXPECT_EQ(editor.text().string(), QStringLiteral("\ta)\tplain\n\tb)\titem"));
    const auto first = styleAt(editor.text(), 0)->textLists;
    const auto second = styleAt(editor.text(), editor.text().length() - 1)->textLists;
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0], second[0]);
}

TEST_F(ListCommandsTest, RenumberingSkipsOtherLevelsAndRepairsALostClosingTab)
{
    auto outer = std::make_shared<TextList>(QStringLiteral("{decimal}."));
    auto inner = std::make_shared<TextList>(QStringLiteral("{lower-alpha}."));
    // "\t1.\tfirst\n" spans 0–9 at the outer level, "\ta.\tnested\n" spans 10–20 inside both
    // lists, and two more outer paragraphs follow.
    AttributedString text = listParagraphs({QStringLiteral("\t1.\tfirst")}, {outer}, false);
    text.append(listParagraphs({QStringLiteral("\ta.\tnested")}, {outer, inner}, false));
    // The closing tab of this marker was lost, and the last line lost its marker.
    text.append(listParagraphs({QStringLiteral("\t9.second"), QStringLiteral("third")}, {outer}));
    editor.setText(text);
    // The caret at 2 is in the first item, so the outer list is the one that gets the new format.
    editor.view.setSelectedRange(Range{2, 0});
    choose(QStringLiteral("{decimal})"));
    // The nested item keeps "a." and is not counted, so the outer items run 1), 2), 3). "9.second"
    // stays as text after a fresh full marker, and the line that had no marker gets one.
    EXPECT_EQ(editor.text().string(),
              QStringLiteral("\t1)\tfirst\n\ta.\tnested\n\t2)\t9.second\n\t3)\tthird"));
    // Index 12 lies in the nested item, which still belongs to both lists.
    EXPECT_EQ(styleAt(editor.text(), 12)->textLists.size(), 2u);
}

TEST_F(ListCommandsTest, RemovingAListFromANestedItemRemovesTheWholeSpanAroundIt)
{
    auto outer = std::make_shared<TextList>(QStringLiteral("{decimal}."));
    auto inner = std::make_shared<TextList>(QStringLiteral("{disc}"));
    AttributedString text = listParagraphs({QStringLiteral("\t1.\tbefore"), QStringLiteral("\t2.\tparent")}, {outer}, false);
    text.append(listParagraphs({QStringLiteral("\t\u2022\tchild")}, {outer, inner}, false));
    text.append(listParagraphs({QStringLiteral("\t3.\tafter")}, {outer}));
    editor.setText(text);
    const qsizetype child = editor.text().string().indexOf(QStringLiteral("child"));
    // The caret goes inside the nested item "child".
    editor.view.setSelectedRange(Range{uint64_t(child), 0});
    const AttributedString before = editor.text();
    // ListMarkerFormatNone removes lists instead of setting a format.
    choose(TextFormattingState::ListMarkerFormatNone);
    // From the start of the nested list to the end of the outer list.
    EXPECT_EQ(editor.text().string(), QStringLiteral("\t1.\tbefore\n\t2.\tparent\nchild\nafter"));
    // The first item, which comes before the nested list, keeps the outer list and its marker.
    EXPECT_EQ(styleAt(editor.text(), 0)->textLists.size(), 1u);
    const ParagraphStyle removed = *styleAt(editor.text(), editor.text().length() - 1);
    // The last paragraph has lost its list and falls back to the default tab stops, not
    // plainStyle's 20 and 50.
    EXPECT_TRUE(removed.textLists.empty());
    EXPECT_EQ(removed.tabStops, ParagraphStyle::defaultTabStops());
    EXPECT_EQ(editor.bar().listsPopupButton()->currentText(),
              editor.bar().titleForListMarkerFormat(TextFormattingState::ListMarkerFormatNone));

    // One undo step brings the lists and their marker texts back.
    editor.document->undoManager()->undo();
    // Undo restores the exact attributed string, markers and list objects included, in a single
    // step.
    EXPECT_EQ(editor.text(), before);
    EXPECT_FALSE(editor.document->undoManager()->canUndo());
}

TEST_F(ListCommandsTest, AFormattedDocumentKeepsItsFormattingThroughRtf)
{
    const Attributes body = {{AttributeName::Font, font(QStringLiteral("Alpha Sans"), 12)}};
    // Text is "Title\nfirst\nsecond": Title spans 0–4, first 6–10 and second 12–17.
    editor.setText(paragraphs({QStringLiteral("Title"), QStringLiteral("first"), QStringLiteral("second")}, body));
    auto &controller = *editor.controller;
    editor.view.setSelectedRange(Range{0, 5});
    controller.textEditingViewControllerDidChangeFontTraits(editor.bar(), FontCatalog::BoldTrait);
    controller.textEditingViewControllerDidChangeFontSize(editor.bar(), 24);
    controller.textEditingViewControllerDidChangeFontColor(editor.bar(), Color::rgb(0.8, 0.1, 0.1));
    editor.view.setSelectedRange(Range{6, 5});
    controller.textEditingViewControllerDidChangeFontTraits(editor.bar(), FontCatalog::ItalicTrait);
    controller.textEditingViewControllerDidChangeFontBackgroundColor(editor.bar(), Color::rgb(1, 1, 0));
    // Range{6, 12} covers "first\nsecond", so both lower paragraphs become a numbered list and
    // gain four-character markers.
    editor.view.setSelectedRange(Range{6, 12});
    controller.textEditingViewControllerDidChangeListMarkerFormat(editor.bar(), QStringLiteral("{decimal}."));
    const AttributedString formatted = editor.text();
    ASSERT_EQ(formatted.string(), QStringLiteral("Title\n\t1.\tfirst\n\t2.\tsecond"));

    // Writes RTF and reads it straight back; ASSERT_TRUE below stops the test if the reader
    // returns no text.
    const std::optional<AttributedString> read = platform::RtfReader::read(platform::RtfWriter::write(formatted));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->string(), formatted.string());
    const FontDescriptor title = *read->attributeAt(AttributeName::Font, 0).font();
    EXPECT_TRUE(title.isBold());
    EXPECT_EQ(title.pointSize(), 24.0);
    const Color red = *read->attributeAt(AttributeName::ForegroundColor, 0).color();
    // RTF stores colour components as whole numbers from 0 to 255, so 0.8 and 0.1 come back only
    // approximately.
    EXPECT_NEAR(red.red(), 0.8, 0.01);
    EXPECT_NEAR(red.green(), 0.1, 0.01);
    // Indexes are taken from the formatted string, which the read text equals.
    const uint64_t first = uint64_t(formatted.string().indexOf(QStringLiteral("first")));
    EXPECT_TRUE(read->attributeAt(AttributeName::Font, first).font()->isItalic());
    EXPECT_EQ(read->attributeAt(AttributeName::Font, first).font()->pointSize(), 12.0);
    EXPECT_FALSE(read->attributeAt(AttributeName::BackgroundColor, first).isNull());
    const uint64_t second = uint64_t(formatted.string().indexOf(QStringLiteral("second")));
    const std::optional<ParagraphStyle> item = styleAt(*read, second);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->textLists.size(), 1u);
    EXPECT_EQ(item->textLists[0]->markerFormat(), QStringLiteral("{decimal}."));
    // Both items must come back sharing one list object, not two separate lists with the same
    // format.
    EXPECT_EQ(styleAt(*read, first)->textLists.at(0), item->textLists[0]);
}

} // namespace
} // namespace orvane::test
