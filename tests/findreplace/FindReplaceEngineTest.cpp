// The engine without a window: matching of text with tags, the partners a
// replacement would leave alone, the edits of a replace-all and what it reports.
#include "FindReplaceTestSupport.h"

#include "document/Document.h"
#include "findreplace/FindReplaceManager.h"
#include "platform/foundation/FontDescriptor.h"
#include "platform/foundation/NotificationCenter.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/RateTag.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsStateDirector.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace orvane {
namespace {

using platform::AttributedString;
using platform::IndexSet;
using platform::Range;
using namespace test;

using Texts = std::pair<AttributedString, AttributedString>; // searched text, pattern

// One matching case. make builds the searched text and the pattern anew when the loop calls it, so
// each case gets tag objects of its own. expected lists the matches in the order the engine
// returns them.
struct MatchCase {
    const char *name;
    std::function<Texts()> make;
    /// Each match as {location, length, opening tag, closing tag} (-1: no pair).
    std::vector<std::array<int64_t, 4>> expected;
};

// Every test here, and in ReplaceAllTest through its SetUp, starts with the built-in control tag
// classes registered.
class FindReplaceEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ControlTagClass::registerBuiltInClasses(); }
};

// Each tag takes one character position, and the expected locations count it. In the global rate
// case the text runs rate(180) at 0, "go " at 1–3, the local pair around "go" at 4–7, a space at
// 8, rate(181) at 9, "go " at 10–12 and rate(180) at 13. So only 0 and 13 match: position 4 holds
// a local tag and position 9 a different rate.
TEST_F(FindReplaceEngineTest, MatchesTextAndTagsByTheRulesOfEachPatternKind)
{
    // In the skipping case the candidate at 0 fails on rate(181). The next candidate starts at 1,
    // not behind the two-tag pattern, and yields {1, 2}.
    const MatchCase cases[] = {
        {"characters compare case-insensitively",
         [] { return Texts{tagged({"ABC abc aBc ab"}), tagged({"abc"})}; },
         {{0, 3, -1, -1}, {4, 3, -1, -1}, {8, 3, -1, -1}}},
        {"after a match the search goes on behind it",
         [] { return Texts{tagged({"aaaa"}), tagged({"aa"})}; },
         {{0, 2, -1, -1}, {2, 2, -1, -1}}},
        {"a global rate tag matches only a global one of equal rate",
         [] {
             const auto [open, close] = ratePair(180);
             return Texts{tagged({rate(180), "go ", open, "go", close, " ", rate(181), "go ", rate(180), "GO"}),
                          tagged({rate(180), "go"})};
         },
         {{0, 3, -1, -1}, {13, 3, -1, -1}}},
        {"a candidate whose tag differs is skipped by one character only",
         [] { return Texts{tagged({rate(181), rate(180), rate(180)}), tagged({rate(180), rate(180)})}; },
         {{1, 2, -1, -1}}},
        {"a pattern pair around text matches that text between equal tags",
         [] {
             // The first pair takes 2–5 around "hi" and matches as {2, 4}, with its tags at 2 and
             // 5. The pair around "ho" holds other text and fails.
             const auto [a, b] = ratePair(200);
             const auto [c, d] = ratePair(200);
             const auto [p, q] = ratePair(200);
             return Texts{tagged({"x ", a, "hi", b, " ", c, "ho", d}), tagged({p, "hi", q})};
         },
         {{2, 4, 2, 5}}},
        {"an empty pair matches every passage its equal pair encloses, empty or not",
         [] {
             // The 0.5 pairs span 0–8 and 10–11, the second with nothing inside. The 0.3 pair at
             // 13–15 differs in value and is left out.
             const auto [a, b] = volumePair(0.5);
             const auto [c, d] = volumePair(0.5);
             const auto [e, f] = volumePair(0.3);
             const auto [p, q] = volumePair(0.5);
             return Texts{tagged({a, "one two", b, " ", c, d, " ", e, "x", f}), tagged({p, q})};
         },
         {{0, 9, 0, 8}, {10, 2, 10, 11}}},
        {"an opening tag whose next tag of its id is no partner does not enclose",
         [] {
             // The closing tag b stands at 0, before its opening tag a at 2. The closing tag d at
             // 4 is c's partner, not a's, so a encloses nothing.
             const auto [a, b] = volumePair(0.5);
             const auto [c, d] = volumePair(0.5);
             const auto [p, q] = volumePair(0.5);
             return Texts{tagged({b, " ", a, "x", d}), tagged({p, q})};
         },
         {}},
        {"text around an empty pair must stand around the passage",
         [] {
             // "Say " takes 0–3 and the pair around "hi" takes 4–7, so with "!" at 8 the match is
             // {0, 9} with tags at 4 and 7. The second passage is followed by "?" and fails.
             const auto [a, b] = volumePair(0.5);
             const auto [c, d] = volumePair(0.5);
             const auto [p, q] = volumePair(0.5);
             return Texts{tagged({"Say ", a, "hi", b, "! say ", c, "ho", d, "?"}), tagged({"say ", p, q, "!"})};
         },
         {{0, 9, 4, 7}}},
        {"an empty text or pattern matches nothing",
         [] { return Texts{tagged({}), tagged({"a"})}; },
         {}},
    };
    // Each match becomes the same four numbers as expected, with -1 for both tag indexes when it
    // has no local pair, so one EXPECT_EQ compares a whole case.
    for (const MatchCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [text, pattern] = c.make();
        const QList<TagsMatchRange> matches = FindReplaceManager::tagsMatchedRangesInAttributedString(text, pattern);
        std::vector<std::array<int64_t, 4>> found;
        for (const TagsMatchRange &m : matches)
            found.push_back({int64_t(m.overallRange().location), int64_t(m.overallRange().length),
                             m.hasLocalPair() ? m.openLocalTagIndex() : -1, m.hasLocalPair() ? m.closeLocalTagIndex() : -1});
        EXPECT_EQ(found, c.expected);
    }
}

// make refuses a not-found range, an opening index without a closing one, and equal indexes. It
// also refuses an index outside the range: {2, 5} covers 2–6, so 1 and 7 fall out.
TEST_F(FindReplaceEngineTest, MatchRangesRefuseInconsistentIndexesAndDeriveTheirParts)
{
    EXPECT_FALSE(TagsMatchRange::make(platform::NotFoundRange));
    EXPECT_FALSE(TagsMatchRange::make(Range{0, 5}, 1, TagsMatchRange::NotFound));
    EXPECT_FALSE(TagsMatchRange::make(Range{0, 5}, 3, 3));
    EXPECT_FALSE(TagsMatchRange::make(Range{2, 5}, 1, 4));
    EXPECT_FALSE(TagsMatchRange::make(Range{2, 5}, 3, 7));

    // Range {2, 8} covers 2–9 with the tags at 4 and 7. The text before the opening tag is 2–3,
    // the enclosed text is 5–6 and the text after the closing tag is 8–9. Each "including" range
    // adds its tag's own position.
    const TagsMatchRange m = *TagsMatchRange::make(Range{2, 8}, 4, 7); // "ab<x>cd<y>ef" from 2
    EXPECT_EQ(m.preOpenLocalTagStringRange(), (Range{2, 2}));
    EXPECT_EQ(m.enclosedStringRange(), (Range{5, 2}));
    EXPECT_EQ(m.postCloseLocalTagStringRange(), (Range{8, 2}));
    EXPECT_EQ(m.beginStringRangeIncludingOpenLocalTag(), (Range{2, 3}));
    EXPECT_EQ(m.endStringRangeIncludingCloseLocalTag(), (Range{7, 3}));

    // With the tags at both ends and nothing between them, each empty part comes back as
    // NotFoundRange rather than a zero-length range. A range made without tag indexes has no
    // opening-tag side.
    const TagsMatchRange tight = *TagsMatchRange::make(Range{0, 2}, 0, 1);
    EXPECT_EQ(tight.enclosedStringRange(), platform::NotFoundRange);
    EXPECT_EQ(tight.preOpenLocalTagStringRange(), platform::NotFoundRange);
    EXPECT_EQ(tight.postCloseLocalTagStringRange(), platform::NotFoundRange);
    EXPECT_EQ(TagsMatchRange::make(Range{0, 2})->beginStringRangeIncludingOpenLocalTag(), platform::NotFoundRange);
}

// continuousReplace picks whether a replacement takes the whole matched passage or only its
// enclosing pair. expected lists the locations of the partner tags the engine would remove as
// well.
struct RemovalCase {
    const char *name;
    std::function<Texts()> make;
    bool continuousReplace;
    std::vector<uint64_t> expected;
};

// In the first case "b", opening tag, "c" matches 1–3, which holds the rate pair's opening tag at
// 2, while its closing tag stands outside at 8. In the crossing cases the volume pair spans 0–4
// and the rate pair runs 2–6. Replacing only the tags at 0 and 4 keeps the opening tag at 2;
// taking the whole passage removes it and sets 6 apart.
TEST_F(FindReplaceEngineTest, RemovalSetHoldsThePartnersThatWouldLoseTheirOtherHalf)
{
    const RemovalCase cases[] = {
        {"a closing tag outside a match whose opening tag is replaced",
         [] {
             const auto [a, b] = ratePair(200);
             const auto [p, q] = ratePair(200);
             return Texts{tagged({"a", "b", a, "cd ef", b, "g"}), tagged({"b", p, "c"})};
         },
         true, {8}},
        {"pairs wholly outside or wholly inside a match are left alone",
         [] {
             // The match is 4–7. The rate pair at 0–2 lies before it and the volume pair at 5 and
             // 7 lies inside it, so neither loses a partner.
             const auto [a, b] = ratePair(200);
             const auto [c, d] = volumePair(0.5);
             const auto [p, q] = volumePair(0.5);
             return Texts{tagged({a, "x", b, " b", c, "c", d}), tagged({"b", p, "c", q})};
         },
         true, {}},
        {"an enclosing replacement replaces only the pair, so a pair crossing the passage stays",
         [] {
             const auto [a, b] = volumePair(0.5);
             const auto [c, d] = ratePair(200);
             const auto [p, q] = volumePair(0.5);
             return Texts{tagged({a, "x", c, "y", b, "z", d}), tagged({p, q})};
         },
         false, {}},
        {"a continuous replacement takes the whole passage, so the crossing pair loses its closing tag",
         [] {
             const auto [a, b] = volumePair(0.5);
             const auto [c, d] = ratePair(200);
             const auto [p, q] = volumePair(0.5);
             return Texts{tagged({a, "x", c, "y", b, "z", d}), tagged({p, q})};
         },
         true, {6}},
        {"global tags are never partners",
         [] { return Texts{tagged({"a", rate(180), "b"}), tagged({"a"})}; }, true, {}},
    };
    for (const RemovalCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [text, pattern] = c.make();
        const auto matches = FindReplaceManager::tagsMatchedRangesInAttributedString(text, pattern);
        // Each case must match at least once, or an empty removal set would pass without testing
        // anything.
        ASSERT_FALSE(matches.isEmpty());
        const IndexSet removal =
            FindReplaceManager::locationsOfLocalTagsBindedWithTagsPlacedInMatchRanges(matches, text, c.continuousReplace);
        EXPECT_EQ(removal.indexes(), c.expected);
    }
}

/// An editor that agrees (or not) and counts what it is asked.
class FakeEditor : public FindReplaceTextEditor {
public:
    // agree is the answer every shouldChangeTextInRange call gives. asked and told count calls to
    // that method and to didChangeText, and range keeps the last range asked about.
    struct Log {
        bool agree = true;
        int asked = 0;
        int told = 0;
        Range range;
    };
    // The editor holds only a reference, so the log must outlive it. ReplaceAllTest keeps the log
    // as a member, and every editor it hands out writes to that one log.
    explicit FakeEditor(Log &log) : m_log(log) {}
    bool shouldChangeTextInRange(Range range, const QString &) override
    {
        ++m_log.asked;
        m_log.range = range;
        return m_log.agree;
    }
    void didChangeText() override { ++m_log.told; }

private:
    Log &m_log;
};

class ReplaceAllTest : public FindReplaceEngineTest {
protected:
    void SetUp() override
    {
        FindReplaceEngineTest::SetUp();
        // While hasEditor is true the provider yields a FakeEditor on the shared log. Otherwise it
        // yields nullptr, which the tests treat as a document without a window.
        manager.setTextEditorProvider([this](Document &) -> std::unique_ptr<FindReplaceTextEditor> {
            return hasEditor ? std::make_unique<FakeEditor>(log) : nullptr;
        });
    }
    // Each call first makes text the document's whole storage, so one call never sees an earlier
    // call's result. It returns the count the manager reports.
    uint64_t replace(const AttributedString &text, const AttributedString &find, const AttributedString &replacement)
    {
        document.textStorage().replaceRealStorageWithAttributedString(text);
        return manager.performReplaceOperationForDocument(document, find, replacement);
    }
    const AttributedString &result() const { return document.textStorage().realStorage(); }

    Document document;
    FindReplaceManager manager;
    FakeEditor::Log log;
    bool hasEditor = true;
};

// expected is the shape of the result as these tests write it. Text appears as is, and a tag
// appears as <Class+X> when it opens a pair, <Class-X> when it closes one and <Class=X> when
// global, with letters telling ids apart.
struct ReplaceCase {
    const char *name;
    std::function<std::array<AttributedString, 3>()> make; // text, find, replace
    QString expected;
};

// "one" and "One" both match, and each gets a pair of its own, A and B. In "ab" tag "cd ef" tag
// "g" the match 1–3 becomes "X", and the closing tag at 8 goes with it, giving "aXd efg". In the
// last case the pair and "x" at 1–3 become "y".
TEST_F(ReplaceAllTest, ReplacesEveryMatchWithFreshTagsInOneChange)
{
    const ReplaceCase cases[] = {
        {"a word replaced by an empty pair is enclosed, each occurrence by a pair of its own",
         [] {
             const auto [p, q] = skipPair();
             return std::array{tagged({"one two One"}), tagged({"one"}), tagged({p, q})};
         },
         "<SkipText+A>one<SkipText-A> two <SkipText+B>One<SkipText-B>"},
        {"an empty pair replaced by another empty pair swaps the tags and keeps the passages",
         [] {
             const auto [a, b] = ratePair(180);
             const auto [c, d] = ratePair(180);
             const auto [p, q] = ratePair(180);
             const auto [r, s] = volumePair(0.5);
             return std::array{tagged({a, "hi", b, " and ", c, "", d}), tagged({p, q}), tagged({r, s})};
         },
         "<Volume+A>hi<Volume-A> and <Volume+B><Volume-B>"},
        {"a passage holding an opening tag takes the closing tag outside with it",
         [] {
             const auto [a, b] = ratePair(200);
             const auto [p, q] = ratePair(200);
             return std::array{tagged({"ab", a, "cd ef", b, "g"}), tagged({"b", p, "c"}), tagged({"X"})};
         },
         "aXd efg"},
        {"a global tag in the replacement is copied with a new id for every match",
         [] { return std::array{tagged({"a b a"}), tagged({"a"}), tagged({rate(250), "a"})}; },
         "<Rate=A>a b <Rate=B>a"},
        {"a pair replaced by plain text takes its passage with it",
         [] {
             const auto [a, b] = volumePair(0.5);
             const auto [p, q] = volumePair(0.5);
             return std::array{tagged({"<", a, "x", b, ">"}), tagged({p, "x", q}), tagged({"y"})};
         },
         "<y>"},
    };
    for (const ReplaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [text, find, replacementText] = c.make();
        const AttributedString &replacement = replacementText; // lambdas cannot capture a structured binding
        const uint64_t expectedCount = FindReplaceManager::tagsMatchedRangesInAttributedString(text, find).size();
        // The fixture's log carries over between iterations, so it is cleared to count this case's
        // calls alone.
        log = {};
        EXPECT_EQ(replace(text, find, replacement), expectedCount);
        EXPECT_EQ(shapeOf(result()), c.expected);
        // Exactly one request and one change notice per replace-all, however many matches: all
        // edits reach the editor as a single change.
        EXPECT_EQ(log.asked, 1);
        EXPECT_EQ(log.told, 1);
        // Every inserted tag is the document's and none is the pattern's own.
        TagsAnalysis::enumerateControlTags(result(), Range{0, result().length()}, false,
                                           [&](const std::shared_ptr<ControlTag> &tag, uint64_t location, bool &) {
                                               // Each tag in the result must carry the document's
                                               // state director. The inner walk compares shared
                                               // pointers, so no tag object of the replacement may
                                               // sit in the document itself.
                                               EXPECT_EQ(tag->tagsStateDirector(), document.tagsStateDirector())
                                                   << location;
                                               TagsAnalysis::enumerateControlTags(
                                                   replacement, Range{0, replacement.length()}, false,
                                                   [&](const std::shared_ptr<ControlTag> &own, uint64_t, bool &) {
                                                       EXPECT_NE(own, tag);
                                                   });
                                           });
    }
}

// The first new opening tag stands at 0 and its closing tag at 5, after "went". That pair shares
// one value container. It is not the container of the pattern tag p, yet it holds p's rate of 250.
TEST_F(ReplaceAllTest, NewPairsShareOneValueBoxAndValuesComeFromTheReplacement)
{
    const auto [p, q] = ratePair(250);
    replace(tagged({"go go"}), tagged({"go"}), tagged({p, "went", q}));
    ASSERT_EQ(shapeOf(result()), "<Rate+A>went<Rate-A> <Rate+B>went<Rate-B>");
    const auto opening = std::dynamic_pointer_cast<RateTag>(TagsAnalysis::controlTagAt(result(), 0));
    const auto closing = TagsAnalysis::controlTagAt(result(), 5);
    ASSERT_TRUE(opening && closing);
    EXPECT_EQ(opening->existingTagValueContainer(), closing->existingTagValueContainer());
    EXPECT_NE(opening->existingTagValueContainer(), p->existingTagValueContainer());
    EXPECT_DOUBLE_EQ(opening->rate(), 250);
}

// The template is handed to the manager first. The document's library is checked empty, so its
// later entry can only come from the replacement. In "a b a" the inserted tags stand at 0 and 5,
// and both point to the document's single copy.
TEST_F(ReplaceAllTest, TemplatesOfInsertedCustomTagsJoinTheDocumentsLibrary)
{
    auto whisper = std::make_shared<CustomTagTemplate>();
    whisper->setLabel(QStringLiteral("Whisper"));
    whisper->setBackgroundColorIdentifier(QStringLiteral("Blue"));
    whisper->setImageSymbolIdentifier(QStringLiteral("T_ImageIdentifier"));
    whisper->setVolumeEnabled(true);
    whisper->setVolume(0.2);
    manager.insertCustomTagTemplates({whisper}, IndexSet(0), QString());
    ASSERT_TRUE(document.customTagTemplates().isEmpty());

    replace(tagged({"a b a"}), tagged({"a"}),
            tagged({std::make_shared<CustomTag>(whisper, ControlTagScopeGlobal), "a"}));
    ASSERT_EQ(document.customTagTemplates().size(), 1);
    const auto library = document.customTagTemplates().front();
    EXPECT_NE(library, whisper) << "the document keeps a copy of its own";
    EXPECT_TRUE(library->isEqualToTemplate(whisper.get()));
    for (const uint64_t location : {0u, 5u}) {
        const auto tag = std::dynamic_pointer_cast<CustomTag>(TagsAnalysis::controlTagAt(result(), location));
        ASSERT_TRUE(tag) << location;
        EXPECT_EQ(tag->tagTemplate(), library);
    }
}

// "word" is bold Serif 20 and the replacement is Sans 9. The result "plain " tag "term" has length
// 11, and positions 6–10, the tag included, must carry the bold font found at the match.
TEST_F(ReplaceAllTest, PiecesTakeTheFormattingOfTheDocumentAtTheMatch)
{
    const platform::FontDescriptor bold(QStringLiteral("Serif"), 20, platform::FontDescriptor::Bold);
    const platform::FontDescriptor small(QStringLiteral("Sans"), 9);
    AttributedString text(QStringLiteral("plain "));
    text.append(AttributedString(QStringLiteral("word"), {{platform::AttributeName::Font, bold}}));
    AttributedString replacement = tagged({rate(250), "term"});
    replacement.addAttribute(platform::AttributeName::Font, small, Range{0, replacement.length()});

    replace(text, tagged({"word"}), replacement);
    ASSERT_EQ(shapeOf(result()), "plain <Rate=A>term");
    for (uint64_t i = 6; i < result().length(); ++i)
        EXPECT_EQ(result().attributeAt(platform::AttributeName::Font, i), platform::AttributeValue(bold)) << i;
    EXPECT_TRUE(TagsAnalysis::controlTagAt(result(), 6));
}

// Each of the four replaces posts the will notice with the document: on a match, with no match, on
// refusal and with no editor. The did notice carries the count. reported is set back to 99 before
// the last call because the refusal already left it at 0.
TEST_F(ReplaceAllTest, ReportsTheNumberActuallyReplaced)
{
    quint64 reported = 99;
    int willCount = 0;
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, FindReplaceManager::WillReplaceTagsNotification, &manager,
                       [&](const platform::Notification &n) {
                           ++willCount;
                           EXPECT_EQ(n.userInfo.value(FindReplaceManager::TargetDocumentKey).value<QObject *>(), &document);
                       });
    center.addObserver(this, FindReplaceManager::DidReplaceTagsNotification, &manager,
                       [&](const platform::Notification &n) {
                           reported = n.userInfo.value(FindReplaceManager::ReplacedTagsCountKey).toULongLong();
                       });
    const AttributedString text = tagged({"a b a"});

    EXPECT_EQ(replace(text, tagged({"a"}), tagged({"c"})), 2u);
    EXPECT_EQ(reported, 2u);

    EXPECT_EQ(replace(text, tagged({"z"}), tagged({"c"})), 0u);
    EXPECT_EQ(reported, 0u);

    log.agree = false; // the editor refuses: nothing changes and nothing was replaced
    EXPECT_EQ(replace(text, tagged({"a"}), tagged({"c"})), 0u);
    EXPECT_EQ(reported, 0u);
    EXPECT_EQ(result().string(), "a b a");

    hasEditor = false; // no document window: the same
    reported = 99;
    EXPECT_EQ(replace(text, tagged({"a"}), tagged({"c"})), 0u);
    EXPECT_EQ(reported, 0u);
    EXPECT_EQ(result().string(), "a b a");
    EXPECT_EQ(willCount, 4);
    // The observer lambdas capture reported and willCount by reference, so they are removed before
    // those locals go out of scope.
    center.removeObserver(this);
}

// In "xx ab" tag "c a" tag " yy a" only 4–6 matches "b", opening tag, "c". The closing tag at 9 is
// removed too, so the one requested range is 4 through 9 and the later "a"s stay.
TEST_F(ReplaceAllTest, OneChangeCoversTheFirstToTheLastEdit)
{
    const auto [a, b] = ratePair(200);
    const auto [p, q] = ratePair(200);
    replace(tagged({"xx ab", a, "c a", b, " yy a"}), tagged({"b", p, "c"}), tagged({"B"}));
    EXPECT_EQ(result().string(), "xx aB a yy a");
    EXPECT_EQ(log.range, (Range{4, 6})); // from the match to the partner removed behind it
}

} // namespace
} // namespace orvane
