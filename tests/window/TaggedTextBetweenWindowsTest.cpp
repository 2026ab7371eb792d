// Tagged text copied in one document window and pasted into another keeps its
// tag values and brings its custom tag templates into the other document; a
// palette entry dropped on the text becomes a tag unless its value does not fit.
#include "window/support/AppTestEnvironment.h"

#include "app/controller/MainMenu.h"
#include "platform/appkit/CommandDispatcher.h"
#include "platform/foundation/IndexSet.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/RateTag.h"
#include "tags/TagEntity.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsStateDirector.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::AttributedString;
using platform::Range;
using test::AppTestEnvironment;

// Each test gets a fresh application environment that starts with no documents open.
class TaggedTextBetweenWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { env.startWithoutDocuments(); }

    // This runs a menu command in the window controller of the given document and reports whether
    // it ran.
    bool run(const Document &document, const QString &command)
    {
        return env.runMenuItem(AppTestEnvironment::controllerOf(document), command);
    }

    AppTestEnvironment env;
};

TEST_F(TaggedTextBetweenWindowsTest, PastedTagsKeepTheirValuesAndBringTheirTemplates)
{
    // The source: a rate pair around "slow" and a custom tag of a template.
    auto source = env.newDocument();
    // The custom template has its rate turned on at 140, so the template itself carries a value
    // that the paste must bring along.
    auto narrator = std::make_shared<CustomTagTemplate>();
    narrator->setLabel(QStringLiteral("Narrator"));
    narrator->setRateEnabled(true);
    narrator->setRate(140);
    // The template is inserted at index 0 of the source's library.
    source->insertCustomTagTemplates({narrator}, platform::IndexSet(0), QString());
    AttributedString text = AppTestEnvironment::taggedText();
    text.append(AttributedString::withAttachment(std::make_shared<CustomTag>(narrator, ControlTagScopeGlobal)));
    text.append(AttributedString(QStringLiteral(" said.")));
    source->replaceRealStorageWithAttributedString(text);
    // Binding after the storage is replaced ties the new tags to the source's tags state director.
    source->bindTagsToDirector();

    auto target = env.newDocument();
    MainWindowController *sourceWindow = AppTestEnvironment::controllerOf(*source);
    // Everything is selected, so the copy carries all the text, both rate tags and the custom tag.
    sourceWindow->textView()->setSelectedRange(Range{0, source->textStorage().length()});
    ASSERT_TRUE(run(*source, QStringLiteral("copy:")));
    ASSERT_TRUE(run(*target, QStringLiteral("paste:")));

    const AttributedString &pasted = target->textStorage().realStorage();
    EXPECT_EQ(pasted.string(), text.string());
    // Characters 5 and 10 are the opening and closing tags of the rate pair in the environment's
    // tagged text.
    const auto opening = std::dynamic_pointer_cast<RateTag>(TagsAnalysis::controlTagAt(pasted, 5));
    const auto closing = std::dynamic_pointer_cast<RateTag>(TagsAnalysis::controlTagAt(pasted, 10));
    ASSERT_TRUE(opening && closing);
    EXPECT_DOUBLE_EQ(opening->rate(), 120.0);
    // The pasted pair still shares one id and one value container, so the two halves still belong
    // together.
    EXPECT_EQ(opening->tagId(), closing->tagId());
    EXPECT_EQ(opening->existingTagValueContainer(), closing->existingTagValueContainer());
    // The pasted opening tag's id differs from that of the source's tag at the same place.
    EXPECT_NE(opening->tagId(), TagsAnalysis::controlTagAt(source->textStorage().realStorage(), 5)->tagId())
        << "pasted tags get ids of their own";
    // The pasted tags are bound to the target's director, not the source's.
    EXPECT_EQ(opening->tagsStateDirector(), target->tagsStateDirector());

    // The paste added the template to the empty library of the target.
    ASSERT_EQ(target->customTagTemplates().size(), 1);
    EXPECT_EQ(target->customTagTemplates().first()->label(), QStringLiteral("Narrator"));
    const auto custom =
        std::dynamic_pointer_cast<CustomTag>(TagsAnalysis::controlTagAt(pasted, pasted.length() - 7));
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->tagTemplate(), target->customTagTemplates().first())
        << "the pasted tag refers to the template of its new document";
    // The tag refers to a different template object from the source's narrator.
    EXPECT_NE(custom->tagTemplate(), narrator);

    // One undo takes the whole paste back, with the template.
    ASSERT_TRUE(run(*target, QStringLiteral("undo:")));
    // The target was empty before the paste, so one undo takes it back to length 0.
    EXPECT_EQ(target->textStorage().length(), 0u);
}

TEST_F(TaggedTextBetweenWindowsTest, ADroppedPaletteEntryBecomesATagUnlessItsValueDoesNotFit)
{
    auto document = env.newDocument();
    MainWindowController *window = AppTestEnvironment::controllerOf(*document);
    // After typing "ab", the caret is placed between the two letters, where the tag must go.
    QTest::keyClicks(window->textView(), QStringLiteral("ab"));
    window->textView()->setSelectedRange(Range{1, 0});

    auto entity = std::make_shared<TagEntity>();
    entity->setControlTagClass(ControlTagClass::named(QStringLiteral("RateTag")));
    entity->setTagValue(TagValue::fromReal(200.0));
    // This calls the controller's delegate method directly, as the text view does when a palette
    // entry is dropped.
    window->tagsTextViewNeedsToAddControlTagEntity(*window->textView(), entity);
    // The tag is an attachment, stored as the object replacement character U+FFFC between the two
    // letters.
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("a\uFFFCb"));
    const auto rate = std::dynamic_pointer_cast<RateTag>(TagsAnalysis::controlTagAt(document->textStorage().realStorage(), 1));
    ASSERT_NE(rate, nullptr);
    EXPECT_DOUBLE_EQ(rate->rate(), 200.0);
    // A tag built from a palette entry is given global scope.
    EXPECT_EQ(rate->scopeType(), ControlTagScopeGlobal);
    EXPECT_EQ(rate->tagsStateDirector(), document->tagsStateDirector());

    auto wrong = std::make_shared<TagEntity>();
    wrong->setControlTagClass(ControlTagClass::named(QStringLiteral("RateTag")));
    // The rate class is given a string value instead of a real number.
    wrong->setTagValue(TagValue::fromString(QStringLiteral("fast")));
    window->tagsTextViewNeedsToAddControlTagEntity(*window->textView(), wrong);
    // The rejected entity leaves the text exactly as it was.
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("a\uFFFCb")) << "a value of the wrong kind inserts nothing";
}

} // namespace
} // namespace orvane
