/*
 * Tests how OVTagsUtilities merges custom tag templates into a container's library.
 * appendToTagsContainerLibrary maps each incoming template to a library index, reuses templates
 * equal to ones already there, and appends new copies in a single named undo step.
 * replaceCustomTagTemplatesInString does the same for the custom tags found in attributed text and
 * rebinds each tag to its library template. The fixture builds a FakeTagsContainer on the
 * fixture's director and undo manager, and drops it before the base teardown.
 */
#include "CustomTagTestSupport.h"

#include "platform/foundation/Localization.h"
#include "tags/OVTagsUtilities.h"
#include "tags/RateTag.h"

using namespace orvane;
using namespace orvane::test;
using platform::AttributedString;

namespace {

using Templates = QList<std::shared_ptr<CustomTagTemplate>>;

class OVTagsUtilitiesTest : public CustomTagFixture {
protected:
    void SetUp() override
    {
        CustomTagFixture::SetUp();
        // The container binds inserted copies to the fixture's director and registers its undo
        // steps with the fixture's undo manager.
        container = std::make_unique<FakeTagsContainer>(director, &undo);
    }
    void TearDown() override
    {
        // Resetting first lets the container's destructor remove its undo actions before the base
        // TearDown runs.
        container.reset();
        CustomTagFixture::TearDown();
    }

    /// A detached template with a label and badge; `rate` switched on.
    static std::shared_ptr<CustomTagTemplate> make(const QString &label, double rate = 180)
    {
        // The template is never given a director, so the tests can tell a library copy, which the
        // container binds, from the incoming original.
        auto t = std::make_shared<CustomTagTemplate>();
        t->setLabel(label);
        t->setBackgroundColorIdentifier(QStringLiteral("Blue"));
        t->setImageSymbolIdentifier(QStringLiteral("A_ImageIdentifier"));
        t->setRateEnabled(true);
        t->setRate(rate);
        return t;
    }

    std::unique_ptr<FakeTagsContainer> container;
};

AttributedString textWithTags(const QList<std::shared_ptr<ControlTag>> &tags)
{
    // The attachments follow a plain "x", and the string test compares the whole text before and
    // after the merge.
    AttributedString text(QStringLiteral("x"));
    for (const auto &tag : tags)
        text.append(AttributedString::withAttachment(tag));
    return text;
}

} // namespace

TEST_F(OVTagsUtilitiesTest, mergeCases)
{
    struct Case {
        const char *name;
        Templates library;
        Templates incoming;
        // Each entry is the library index that incoming template ends up at, for example {1, 0, 1}
        // when b, a, b arrive into [a, b].
        QList<int> expected;   // per incoming: index in the library after the merge
        int insertions;        // undoable insertions made (0 or 1)
        qsizetype librarySize; // after the merge
    };
    const auto a = make(QStringLiteral("A"));
    const auto b = make(QStringLiteral("B"));
    const auto sameAsA = make(QStringLiteral("A"));
    const auto otherLabel = make(QStringLiteral("A2"));
    const auto c1 = make(QStringLiteral("C"));
    const auto c2 = make(QStringLiteral("C"));
    const auto d = make(QStringLiteral("D"));
    // In "first and third new, second known", [a,b] receives c1, b, d. c1 is copied to index 2, b
    // maps to 1, and d is copied to 3: two copies but one insertion, for a size of 4. "Same
    // settings under another label" gets a copy, so the label takes part in equality.
    const Case cases[] = {
        {"templates of the library itself", {a, b}, {b, a, b}, {1, 0, 1}, 0, 2},
        {"equal to a library template", {a, b}, {sameAsA}, {0}, 0, 2},
        {"same settings under another label", {a}, {otherLabel}, {1}, 1, 2},
        {"two distinct equal templates get one copy", {a}, {c1, c2}, {1, 1}, 1, 2},
        {"first and third new, second known", {a, b}, {c1, b, d}, {2, 1, 3}, 1, 4},
        {"nothing incoming", {a}, {}, {}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the undo stack means canUndo reflects only this case's insertion.
        undo.removeAllActions();
        container->library = c.library;
        container->insertions = 0;
        Templates result;
        OVTagsUtilities::appendToTagsContainerLibrary(*container, c.incoming, &result);
        EXPECT_EQ(container->insertions, c.insertions);
        EXPECT_EQ(container->library.size(), c.librarySize);
        ASSERT_EQ(result.size(), c.expected.size());
        for (qsizetype i = 0; i < result.size(); ++i)
            EXPECT_EQ(result[i], container->library.value(c.expected[i])) << i;
        // Copies are new objects bound to the container's director.
        for (qsizetype i = c.library.size(); i < container->library.size(); ++i) {
            // A copy is a new object, never the incoming template itself.
            EXPECT_FALSE(c.incoming.contains(container->library[i]));
            EXPECT_EQ(container->library[i]->tagsStateDirector(), director);
        }
        // An undo step exists exactly when an insertion happened.
        EXPECT_EQ(undo.canUndo(), c.insertions > 0);
    }
}

TEST_F(OVTagsUtilitiesTest, copiesAreAddedInOneNamedUndoStep)
{
    const auto a = make(QStringLiteral("A"));
    container->library = {a};
    const auto first = make(QStringLiteral("First"));
    const auto third = make(QStringLiteral("Third"));
    // The middle template equals a, so only First and Third are appended, in their incoming order.
    OVTagsUtilities::appendToTagsContainerLibrary(*container, {first, make(QStringLiteral("A")), third});
    ASSERT_EQ(container->library.size(), 3);
    EXPECT_EQ(container->library[1]->label(), QStringLiteral("First"));
    EXPECT_EQ(container->library[2]->label(), QStringLiteral("Third"));
    EXPECT_EQ(undo.undoActionName(), platform::localized(QStringLiteral("AddingCustomTagTemplateUndoRedoActionName")));
    // A single undo removes both copies, which shows they were added in one step.
    undo.undo();
    EXPECT_EQ(container->library, Templates{a});
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(OVTagsUtilitiesTest, stringMergeRebindsTagsToLibraryTemplates)
{
    const auto a = make(QStringLiteral("A"));
    container->library = {a};
    // Pasted from another document: an equal template, and two distinct equal new ones.
    const auto pastedA = make(QStringLiteral("A"));
    const auto n1 = make(QStringLiteral("New"), 250);
    const auto n2 = make(QStringLiteral("New"), 250);
    auto open = std::make_shared<CustomTag>(n1, ControlTagScopeLocalBegin);
    auto close = std::make_shared<CustomTag>(n1, ControlTagScopeLocalEnd);
    // The closing tag shares the opening tag's value, and both are expected to end on the same
    // library copy.
    close->reuseValueFromTag(open);
    auto global = std::make_shared<CustomTag>(pastedA, ControlTagScopeGlobal);
    auto other = std::make_shared<CustomTag>(n2, ControlTagScopeGlobal);
    auto orphan = std::make_shared<CustomTag>(nullptr, ControlTagScopeGlobal);
    auto rate = std::make_shared<RateTag>();
    const AttributedString text = textWithTags({open, global, rate, close, other, orphan});
    const QString before = text.string();

    // pastedA equals a, and n1 equals n2, so only one copy, of n1, is added. The orphan has no
    // template and stays unbound.
    OVTagsUtilities::replaceCustomTagTemplatesInString(text, *container);
    ASSERT_EQ(container->library.size(), 2);
    EXPECT_EQ(container->insertions, 1);
    const auto copy = container->library[1];
    EXPECT_TRUE(copy->isEqualToTemplate(n1.get()));
    EXPECT_EQ(global->tagTemplate(), a);
    EXPECT_EQ(open->tagTemplate(), copy);
    EXPECT_EQ(close->tagTemplate(), copy);
    EXPECT_EQ(other->tagTemplate(), copy);
    EXPECT_EQ(orphan->tagTemplate(), nullptr);
    // Only the bindings change; the text's characters stay the same.
    EXPECT_EQ(text.string(), before);
    // Rebinding is neither undoable nor announced: only the insertion is a step.
    EXPECT_EQ(notificationsFor(open), 0);
    undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(container->library.size(), 1);
    // Redo reinserts the very object that undo removed, because the removal captured it.
    undo.redo();
    ASSERT_EQ(container->library.size(), 2);
    EXPECT_EQ(container->library[1], copy);

    // Pasting the merged text again changes nothing.
    container->insertions = 0;
    // Every tag now points at a library template, so a second merge finds nothing new to add.
    OVTagsUtilities::replaceCustomTagTemplatesInString(text, *container);
    EXPECT_EQ(container->insertions, 0);
    EXPECT_EQ(open->tagTemplate(), copy);
}

TEST_F(OVTagsUtilitiesTest, textWithoutCustomTagsChangesNothing)
{
    container->library = {make(QStringLiteral("A"))};
    // One rate tag and one custom tag without a template: neither gives a template to merge.
    const AttributedString text = textWithTags({std::make_shared<RateTag>(),
                                                std::make_shared<CustomTag>(nullptr, ControlTagScopeGlobal)});
    OVTagsUtilities::replaceCustomTagTemplatesInString(text, *container);
    EXPECT_EQ(container->insertions, 0);
    EXPECT_EQ(container->library.size(), 1);
    EXPECT_FALSE(undo.canUndo());
}
