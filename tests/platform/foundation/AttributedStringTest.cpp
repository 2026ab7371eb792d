/*
 * Checks AttributedString, a text whose characters carry attribute dictionaries stored as runs,
 * against hand-worked cases and against a per-character model. The fixed tests cover run merging,
 * which attributes replaced or inserted text inherits, refusal of ranges outside the text, plain
 * and longest effective ranges, forward and reverse enumeration with edits made inside the
 * callback, UTF-16 surrogate pairs, and shared attachments. The last test drives thousands of
 * seeded random edits through both the real string and the Naive model. After each step it
 * compares the text, every index's dictionary and its effective range, which must equal the widest
 * span of identical dictionaries.
 */
#include <gtest/gtest.h>

#include "platform/foundation/AttributedString.h"
#include "platform/foundation/TextAttachment.h"

#include <random>

using namespace orvane::platform;

namespace {

// Builds an Attributes dictionary from literal pairs so that cases read inline; keys are taken as
// Latin-1.
Attributes attrs(std::initializer_list<std::pair<const char *, AttributeValue>> entries)
{
    Attributes a;
    for (const auto &[key, value] : entries)
        a.insert(QString::fromLatin1(key), value);
    return a;
}

/// "abc" with a=1 on [0,3) and then "def" with a=2: two runs.
AttributedString twoRuns()
{
    AttributedString s(QStringLiteral("abc"), attrs({{"a", 1}}));
    // The appended text differs only in the value of "a", so the two runs stay apart: [0,3) with
    // a=1 and [3,6) with a=2.
    s.append(AttributedString(QStringLiteral("def"), attrs({{"a", 2}})));
    return s;
}

} // namespace

TEST(AttributedString, adjacentEqualRunsMerge)
{
    AttributedString s(QStringLiteral("abcdef"), attrs({{"a", 1}}));
    EXPECT_EQ(s.runCount(), 1u);
    // Adding b on [2,4) splits the single run into [0,2), [2,4) and [4,6), since the middle
    // dictionary now differs.
    ASSERT_TRUE(s.addAttribute(QStringLiteral("b"), 2, Range{2, 2}));
    EXPECT_EQ(s.runCount(), 3u);
    // Removing b everywhere makes the three dictionaries equal again, and they must fold back into
    // one run.
    ASSERT_TRUE(s.removeAttribute(QStringLiteral("b"), Range{0, 6}));
    EXPECT_EQ(s.runCount(), 1u);
    Range effective;
    // The effective range at 4 is the whole merged run, not the [4,6) piece it lay in before the
    // merge.
    s.attributesAt(4, &effective);
    EXPECT_EQ(effective, (Range{0, 6}));

    // Appending text with equal attributes joins the runs; 1 and 1.0 are equal numbers.
    s.append(AttributedString(QStringLiteral("gh"), attrs({{"a", 1.0}})));
    EXPECT_EQ(s.runCount(), 1u);
    EXPECT_EQ(s, AttributedString(QStringLiteral("abcdefgh"), attrs({{"a", 1}})));
}

TEST(AttributedString, replacedCharactersInheritAttributes)
{
    struct Row { const char *name; Range range; const char *text; const char *expected; int64_t newA; };
    const Row rows[] = {
        {"nominal: a replaced range takes its first character's attributes", {2, 2}, "XY", "abXYef", 1},
        {"nominal: an insertion takes the character before", {3, 0}, "XY", "abcXYdef", 1},
        {"edge: an insertion after the run boundary takes the second run", {4, 0}, "X", "abcdXef", 2},
        {"edge: an insertion at the start takes the character after", {0, 0}, "X", "Xabcdef", 1},
        {"edge: an insertion at the end takes the last character", {6, 0}, "X", "abcdefX", 2},
        {"nominal: replacing across runs takes the first replaced character", {2, 3}, "X", "abXf", 1},
    };
    // Each row starts from a fresh twoRuns, so that no edit carries over. Example: {4,0} inserts
    // before 'e', so it takes 'd' at index 3, which lies in the a=2 run.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AttributedString s = twoRuns();
        ASSERT_TRUE(s.replaceCharacters(row.range, QString::fromLatin1(row.text)));
        EXPECT_EQ(s.string(), QString::fromLatin1(row.expected));
        // The attribute is read where the new text starts, which is where its inherited dictionary
        // shows.
        EXPECT_EQ(s.attributeAt(QStringLiteral("a"), row.range.location).toInt(), row.newA);
    }

    AttributedString empty;
    // With no neighbouring character to inherit from, text inserted into an empty string gets an
    // empty dictionary.
    ASSERT_TRUE(empty.replaceCharacters(Range{0, 0}, QStringLiteral("x")));
    EXPECT_TRUE(empty.attributesAt(0).isEmpty());

    AttributedString s = twoRuns();
    // Deleting [1,5) removes "bcde" and leaves 'a' (a=1) beside 'f' (a=2), which still differ, so
    // two runs remain.
    ASSERT_TRUE(s.deleteCharacters(Range{1, 4}));
    EXPECT_EQ(s.string(), QStringLiteral("af"));
    EXPECT_EQ(s.runCount(), 2u);
    ASSERT_TRUE(s.deleteCharacters(Range{0, 2}));
    // An empty string holds no runs at all, not one empty run.
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.runCount(), 0u);
}

TEST(AttributedString, attributedTextKeepsItsAttributes)
{
    AttributedString s = twoRuns();
    // Attributed text brings its own dictionary and inherits nothing, so the inserted "XY" has b
    // but no a.
    ASSERT_TRUE(s.insert(AttributedString(QStringLiteral("XY"), attrs({{"b", true}})), 3));
    EXPECT_EQ(s.string(), QStringLiteral("abcXYdef"));
    Range effective;
    const Attributes inserted = s.attributesAt(3, &effective);
    EXPECT_EQ(inserted, attrs({{"b", true}}));
    EXPECT_EQ(effective, (Range{3, 2}));

    // Replacing with itself works on a copy.
    ASSERT_TRUE(s.replaceCharacters(Range{0, 1}, s));
    // Replacing [0,1) ('a') with the whole eight-character text gives "abcXYdef" followed by the
    // remaining "bcXYdef".
    EXPECT_EQ(s.string(), QStringLiteral("abcXYdefbcXYdef"));
}

TEST(AttributedString, rangesOutsideTheTextChangeNothing)
{
    AttributedString s = twoRuns();
    const AttributedString before = s;
    // {5,2} ends at 7, past the length of 6, so the call returns false and leaves the text
    // unchanged.
    EXPECT_FALSE(s.replaceCharacters(Range{5, 2}, QStringLiteral("x")));
    // A location past the end is refused even when the length is zero.
    EXPECT_FALSE(s.setAttributes({}, Range{7, 0}));
    EXPECT_FALSE(s.addAttribute(QStringLiteral("a"), 3, Range{NotFound, 1}));
    // A length of all ones would wrap location plus length; the call must refuse it instead of
    // editing a wrapped range.
    EXPECT_FALSE(s.deleteCharacters(Range{1, ~0ull}));
    EXPECT_EQ(s, before);
    // The range is preset to a non-empty value so that its reset to NotFoundRange can be seen.
    Range effective{1, 1};
    // Index 6 equals the length, so no character is there.
    EXPECT_TRUE(s.attributesAt(6, &effective).isEmpty());
    EXPECT_EQ(effective, NotFoundRange);
    EXPECT_TRUE(s.attributeAt(QStringLiteral("a"), 99, &effective).isNull());
    // {4,3} ends at 7, past the end, so the substring is empty rather than clipped.
    EXPECT_TRUE(s.attributedSubstring(Range{4, 3}).isEmpty());
}

TEST(AttributedString, effectiveRanges)
{
    // The runs are [0,3) {a}, [3,5) {a,b=1}, [5,7) {a,b=2} and [7,10) {a}; "a" is 1 throughout.
    AttributedString s(QStringLiteral("0123456789"), attrs({{"a", 1}}));
    s.addAttribute(QStringLiteral("b"), 1, Range{3, 2});
    s.addAttribute(QStringLiteral("b"), 2, Range{5, 2});

    Range range;
    EXPECT_EQ(s.attributeAt(QStringLiteral("a"), 4, &range).toInt(), 1);
    EXPECT_EQ(range, (Range{3, 2})) << "the plain query answers the run";
    // With a limit, runs whose values of "a" are equal are joined: every run has a=1, so the range
    // spans the whole text.
    s.attributeAt(QStringLiteral("a"), 4, &range, Range{0, 10});
    EXPECT_EQ(range, (Range{0, 10})) << "the longest range joins runs with an equal value";
    s.attributeAt(QStringLiteral("a"), 4, &range, Range{2, 6});
    EXPECT_EQ(range, (Range{2, 6})) << "clipped to the limit";
    // "b" is absent on [0,3) and present from 3 on, so the longest range of its absence at 1 stops
    // at 3.
    EXPECT_TRUE(s.attributeAt(QStringLiteral("b"), 1, &range, Range{0, 10}).isNull());
    EXPECT_EQ(range, (Range{0, 3}));
    // Index 6 lies in the run [5,7); the limit starts at 6, so the answer is clipped to {6,1}.
    s.attributesAt(6, &range, Range{6, 4});
    EXPECT_EQ(range, (Range{6, 1}));
}

TEST(AttributedString, enumerationForwardReverseClippedAndStopped)
{
    // The runs are [0,1), [1,2) with x, [2,4), [4,7) with c=2, and [7,10) with no c.
    AttributedString s(QStringLiteral("0123456789"));
    s.addAttribute(QStringLiteral("c"), 1, Range{0, 4});
    s.addAttribute(QStringLiteral("c"), 2, Range{4, 3});
    s.addAttribute(QStringLiteral("x"), true, Range{1, 1}); // splits the c=1 range into three runs

    // Collects each reported value, with absent values as -1, together with its range. The
    // callback sets stop once stopAfter items are seen; the default of -1 never matches, so the
    // walk then runs to the end.
    auto collect = [&](Range range, uint64_t options, int stopAfter = -1) {
        std::vector<std::pair<int64_t, Range>> seen;
        s.enumerateAttribute(QStringLiteral("c"), range, options, [&](const AttributeValue &v, Range r, bool &stop) {
            seen.emplace_back(v.isNull() ? -1 : v.toInt(), r);
            stop = int(seen.size()) == stopAfter;
        });
        return seen;
    };
    using Seen = std::vector<std::pair<int64_t, Range>>;
    // Without options, runs with equal values of c are joined, so the x split at [1,2) does not
    // show, and the stretch with no c is reported too.
    EXPECT_EQ(collect(Range{0, 10}, 0), (Seen{{1, {0, 4}}, {2, {4, 3}}, {-1, {7, 3}}}));
    EXPECT_EQ(collect(Range{2, 6}, 0), (Seen{{1, {2, 2}}, {2, {4, 3}}, {-1, {7, 1}}}));
    EXPECT_EQ(collect(Range{2, 6}, AttributedString::Reverse), (Seen{{-1, {7, 1}}, {2, {4, 3}}, {1, {2, 2}}}));
    // With this option each run is reported as stored, clipped to the range: [0,1), [1,2), [2,4),
    // and then [4,5) cut from [4,7).
    EXPECT_EQ(collect(Range{0, 5}, AttributedString::LongestEffectiveRangeNotRequired),
              (Seen{{1, {0, 1}}, {1, {1, 1}}, {1, {2, 2}}, {2, {4, 1}}}));
    // Stopping after two reports in reverse leaves the first run with c=1 unreported.
    EXPECT_EQ(collect(Range{0, 10}, AttributedString::Reverse, 2), (Seen{{-1, {7, 3}}, {2, {4, 3}}}));
    // An empty range reports nothing, not even the run that contains its location.
    EXPECT_EQ(collect(Range{3, 0}, 0), Seen{});
    EXPECT_EQ(collect(Range{8, 50}, 0), (Seen{{-1, {8, 2}}})) << "a range past the end is clipped";

    std::vector<Range> runs;
    // Whole dictionaries are compared here, so the x run stays apart and all five runs are
    // reported, last first.
    s.enumerateAttributes(Range{0, 10}, AttributedString::Reverse,
                          [&](const Attributes &, Range r, bool &) { runs.push_back(r); });
    EXPECT_EQ(runs, (std::vector<Range>{{7, 3}, {4, 3}, {2, 2}, {1, 1}, {0, 1}}));
}

TEST(AttributedString, enumerationToleratesChangesInsideTheReportedRange)
{
    // Delete every run that carries "del" while walking forward: the walk continues
    // after each reported range, moved by the change in length.
    AttributedString s(QStringLiteral("aaXXbbYYcc"));
    s.addAttribute(QStringLiteral("del"), true, Range{2, 2});
    s.addAttribute(QStringLiteral("del"), true, Range{6, 2});
    // The range is taken once, as [0,10). After "XX" is deleted the text is two shorter, and the
    // walk goes on from the shifted position, so it finds "YY" at [4,6).
    s.enumerateAttribute(QStringLiteral("del"), Range{0, s.length()}, 0,
                         [&](const AttributeValue &v, Range r, bool &) {
        if (v.toBool())
            s.deleteCharacters(r);
    });
    EXPECT_EQ(s.string(), QStringLiteral("aabbcc"));

    // Reverse, inserting text into each run.
    AttributedString t(QStringLiteral("ab"));
    t.addAttribute(QStringLiteral("k"), 1, Range{1, 1});
    // Working backwards, the insert at 1 ("a-b") happens before the insert at 0 and does not move
    // it, which gives "-a-b".
    t.enumerateAttributes(Range{0, 2}, AttributedString::Reverse,
                          [&](const Attributes &, Range r, bool &) { t.insert(AttributedString(QStringLiteral("-")), r.location); });
    EXPECT_EQ(t.string(), QStringLiteral("-a-b"));
}

TEST(AttributedString, surrogatePairsCountAsTwoUnits)
{
    // U+1D11E lies outside the Basic Multilingual Plane, so it takes two UTF-16 units and the
    // length is 1 + 2 + 1.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    AttributedString s(QStringLiteral("a") + clef + QStringLiteral("b"));
    EXPECT_EQ(s.length(), 4u);
    ASSERT_TRUE(s.addAttribute(QStringLiteral("m"), 1, Range{1, 2}));
    Range range;
    // A query at the second unit of the pair reports the range of the whole pair, {1,2}.
    EXPECT_EQ(s.attributeAt(QStringLiteral("m"), 2, &range).toInt(), 1);
    EXPECT_EQ(range, (Range{1, 2}));
    EXPECT_EQ(s.attributedSubstring(Range{1, 2}).string(), clef);
    // The insertion at 3 falls after the pair and before 'b', so it takes the dictionary of index
    // 2, which has m=1. Its second unit then sits at index 4.
    ASSERT_TRUE(s.replaceCharacters(Range{3, 0}, clef));
    EXPECT_EQ(s.attributeAt(QStringLiteral("m"), 4).toInt(), 1) << "inserted after the pair, inherits it";
}

TEST(AttributedString, copiesShareAttachments)
{
    auto attachment = std::make_shared<TextAttachment>();
    AttributedString s(QStringLiteral("ab"));
    // withAttachment yields one U+FFFC character that carries the attachment along with the given
    // attributes; it is inserted between 'a' and 'b'.
    s.insert(AttributedString::withAttachment(attachment, attrs({{"f", 1}})), 1);
    EXPECT_EQ(s.string(), QStringLiteral("a\uFFFCb"));

    const AttributedString copy = s;
    const AttributedString piece = s.attributedSubstring(Range{1, 1});
    // The comparison is of shared pointers, so copies and substrings must hold the same attachment
    // object, not a duplicate.
    EXPECT_EQ(copy.attributeAt(AttributeName::Attachment, 1).attachment(), attachment);
    EXPECT_EQ(piece.attributeAt(AttributeName::Attachment, 0).attachment(), attachment);
    EXPECT_EQ(copy, s);

    // A different attachment object makes the texts differ, even though both are plain.
    AttributedString other(QStringLiteral("ab"));
    other.insert(AttributedString::withAttachment(std::make_shared<TextAttachment>(), attrs({{"f", 1}})), 1);
    // Equality compares attachments by object, so two separately made attachments keep the strings
    // apart.
    EXPECT_FALSE(other == s);
}

TEST(AttributedString, fixAttachmentAttributeKeepsItOnlyOnAttachmentCharacters)
{
    AttributedString s = AttributedString::withAttachment(std::make_shared<TextAttachment>());
    // Text typed after the attachment character inherits its dictionary, attachment included.
    s.replaceCharacters(Range{1, 0}, QStringLiteral("typed")); // inherits the attachment attribute
    EXPECT_FALSE(s.attributeAt(AttributeName::Attachment, 3).isNull());
    // The fix keeps the attachment attribute only on U+FFFC characters and returns whether
    // anything changed; the second call finds nothing to do and returns false.
    EXPECT_TRUE(s.fixAttachmentAttribute(Range{0, s.length()}));
    EXPECT_FALSE(s.attributeAt(AttributeName::Attachment, 0).isNull());
    EXPECT_TRUE(s.attributeAt(AttributeName::Attachment, 1).isNull());
    EXPECT_FALSE(s.fixAttachmentAttribute(Range{0, s.length()}));
}

// A naive model: one attribute dictionary per character.
namespace {

// Holds one dictionary per character alongside the text, so that every index's expected attributes
// and run can be worked out directly.
struct Naive {
    QString text;
    std::vector<Attributes> perChar;

    // Mirrors a replacement in both vectors; attributes must hold one entry per character of s, or
    // perChar would fall out of step with text.
    void replace(Range r, const QString &s, const std::vector<Attributes> &attributes)
    {
        text.replace(qsizetype(r.location), qsizetype(r.length), s);
        perChar.erase(perChar.begin() + ptrdiff_t(r.location), perChar.begin() + ptrdiff_t(r.end()));
        perChar.insert(perChar.begin() + ptrdiff_t(r.location), attributes.begin(), attributes.end());
    }
    // Widens from i to the left and right while neighbours hold an identical dictionary, giving
    // the run the real string should report. Requires i to be below perChar.size().
    Range run(uint64_t i) const
    {
        uint64_t a = i, b = i + 1;
        while (a > 0 && perChar[a - 1] == perChar[i])
            --a;
        while (b < perChar.size() && perChar[b] == perChar[i])
            ++b;
        return Range{a, b - a};
    }
};

} // namespace

TEST(AttributedString, randomEditsMatchANaivePerCharacterModel)
{
    // A fixed seed makes every run take the same walk, so a failing step can be reproduced.
    std::mt19937 rng(20261214);
    // The distribution includes both ends: pick(n) returns 0 through n, so pick(6) below has seven
    // outcomes and pick(1) gives 0 or 1.
    auto pick = [&](uint64_t n) { return uint64_t(std::uniform_int_distribution<uint64_t>(0, n)(rng)); };
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    auto randomAttributes = [&] {
        Attributes a;
        for (const QString &name : names) {
            // Each name is present with one chance in three, with the value 0 or 1.
            if (pick(2) == 0)
                a.insert(name, int(pick(1)));
        }
        return a;
    };
    auto randomRange = [&](uint64_t length) {
        const uint64_t start = pick(length);
        // The start can equal the length, which gives an empty range at the end; the length is
        // capped at 6 and at what remains.
        return Range{start, pick(std::min<uint64_t>(length - start, 6))};
    };

    AttributedString s;
    Naive model;
    uint64_t maxLength = 0;
    for (int step = 0; step < 3000; ++step) {
        const uint64_t length = model.text.size();
        // In the first half, until the text is long, ranges are empty, so that
        // replacements only insert: the walk reaches texts of many runs whatever
        // the draws. The second half may shrink it to nothing again.
        const bool growing = step < 1500 && length < 120;
        // While growing, a range is an empty insertion point anywhere from 0 to the length
        // inclusive.
        const Range r = growing ? Range{pick(length), 0} : randomRange(length);
        const QString name = names[int(pick(2))];
        switch (pick(6)) {
        case 0: { // plain replacement, inheriting attributes
            // One draw per statement: the order in which arguments are evaluated is
            // the compiler's, and the walk must be the same under every compiler.
            const int count = int(pick(8));
            const QString text = QString(count, QChar(u'a' + int(pick(25))));
            Attributes inherited;
            // Empty text needs no dictionary, and an empty model has no character to inherit from,
            // which matches what the real string gives in that case.
            if (!text.isEmpty() && length > 0)
                inherited = model.perChar[r.length > 0 ? r.location : r.location > 0 ? r.location - 1 : 0];
            ASSERT_TRUE(s.replaceCharacters(r, text));
            model.replace(r, text, std::vector<Attributes>(size_t(text.size()), inherited));
            break;
        }
        case 1: { // attributed replacement
            const Attributes a = randomAttributes();
            const int count = int(pick(3));
            const QString text = QString(count, QChar(u'A' + int(pick(25))));
            ASSERT_TRUE(s.replaceCharacters(r, AttributedString(text, a)));
            model.replace(r, text, std::vector<Attributes>(size_t(text.size()), a));
            break;
        }
        case 2: {
            const Attributes a = randomAttributes();
            ASSERT_TRUE(s.setAttributes(a, r));
            // setAttributes replaces the whole dictionary, so the model overwrites rather than
            // merges.
            std::fill(model.perChar.begin() + ptrdiff_t(r.location), model.perChar.begin() + ptrdiff_t(r.end()), a);
            break;
        }
        case 3: {
            const int v = int(pick(1));
            ASSERT_TRUE(s.addAttribute(name, v, r));
            for (uint64_t i = r.location; i < r.end(); ++i)
                model.perChar[i].insert(name, v);
            break;
        }
        case 4:
            ASSERT_TRUE(s.removeAttribute(name, r));
            for (uint64_t i = r.location; i < r.end(); ++i)
                model.perChar[i].remove(name);
            break;
        case 5: {
            const AttributedString piece = s.attributedSubstring(r);
            ASSERT_EQ(piece.string(), model.text.mid(qsizetype(r.location), qsizetype(r.length)));
            for (uint64_t i = 0; i < r.length; ++i)
                ASSERT_EQ(piece.attributesAt(i), model.perChar[r.location + i]);
            break;
        }
        default: { // enumeration of one attribute against the model
            const uint64_t options = pick(1) ? uint64_t(AttributedString::Reverse) : 0;
            std::vector<Range> ranges;
            s.enumerateAttribute(name, r, options, [&](const AttributeValue &v, Range got, bool &) {
                ranges.push_back(got);
                for (uint64_t i = got.location; i < got.end(); ++i)
                    ASSERT_EQ(v, model.perChar[i].value(name));
            });
            uint64_t covered = 0;
            for (const Range &got : ranges)
                covered += got.length;
            // The reported ranges must add up to the requested length: the walk may leave no part
            // of the range unreported.
            ASSERT_EQ(covered, r.length);
            break;
        }
        }
        maxLength = std::max(maxLength, s.length());
        ASSERT_EQ(s.string(), model.text) << "step " << step;
        for (uint64_t i = 0; i < s.length(); ++i) {
            Range effective;
            // Besides the dictionary, the effective range must match the model's widest span of
            // equal dictionaries, so adjacent equal runs must always be merged.
            ASSERT_EQ(s.attributesAt(i, &effective), model.perChar[i]) << "step " << step << " index " << i;
            ASSERT_EQ(effective, model.run(i)) << "step " << step << " index " << i;
        }
    }
    // Proves that the growing phase reached long texts, so the checks above ran on many runs and
    // not just a few.
    EXPECT_GT(maxLength, 100u) << "the walk should reach texts with many runs";
}
