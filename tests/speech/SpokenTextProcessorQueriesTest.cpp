// Queries over a processed text: highlight of spoken ranges, readable ranges,
// segment lookups and the attribute values in force.
#include <gtest/gtest.h>

#include "SpokenTextTestSupport.h"
#include "tags/RateTag.h"
#include "tags/SkipTextTag.h"
#include "tags/VoiceTag.h"

using namespace orvane;
using namespace orvane::test;
using platform::Range;

namespace {

// Each test gets its own voice table, passed to every process call; the expectations name its
// voices: Alex for untagged text, Daniel where a tag asks for it.
class SpokenTextProcessorQueriesTest : public ::testing::Test {
protected:
    std::shared_ptr<TableVoices> voices = std::make_shared<TableVoices>();
};

} // namespace

TEST_F(SpokenTextProcessorQueriesTest, highlightOfSpokenRanges)
{
    TextBuilder b;
    // Original layout: "abcde" at 0 to 4, the tag's character at 5, "fgh ijk" at 6 to 12, 13
    // characters in all. In the processed text the tag's commands take 19 characters, so "fgh"
    // moves from 6 to 24.
    b << "abcde" << globalTag<RateTag>(200.0) << "fgh ijk";
    auto p = process(b.text(), voices);
    ASSERT_TRUE(p);
    // Commands of the tag at 5 stand at processed 5 to 24.
    EXPECT_EQ(p->highlightRangeForSpokenRange(Range{5, 3}), (Range{5, 0}));
    // A spoken range that starts among the commands gives an empty highlight, so nothing is lit
    // while the commands are spoken.
    EXPECT_EQ(p->highlightRangeForSpokenRange(Range{6, 3}), (Range{6, 0}));
    // Plain text keeps its length, even across a later modification.
    EXPECT_EQ(p->highlightRangeForSpokenRange(Range{24, 3}), (Range{6, 3}));
    // A range that starts at 1, before the tag, comes back with its location and length as given;
    // its 30 is not cut to the 13 original characters.
    EXPECT_EQ(p->highlightRangeForSpokenRange(Range{1, 30}), (Range{1, 30}));

    auto pronunciations = std::make_shared<ListPronunciations>();
    pronunciations->entries = {Pronunciation::create(QStringLiteral("Ivan"), QStringLiteral("Ee van"), nullptr)};
    auto q = process(platform::AttributedString(QStringLiteral("abcd efgh Ivan rest")), voices, SpeechPlayModeNormal,
                     pronunciations);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->processedText(), QStringLiteral("abcd efgh Ee van rest"));
    // Processed 10 to 15 hold the 6-character replacement; a spoken range starting anywhere in it
    // lights the whole original word at 10+4.
    for (uint64_t spoken = 10; spoken < 16; ++spoken)
        EXPECT_EQ(q->highlightRangeForSpokenRange(Range{spoken, 2}), (Range{10, 4})) << spoken;
    // After the replacement the offset is 2: processed 17, "rest", maps back to original 15.
    EXPECT_EQ(q->highlightRangeForSpokenRange(Range{17, 4}), (Range{15, 4}));
}

TEST_F(SpokenTextProcessorQueriesTest, readableRangesLeaveOutSkippedTextAndTrimTags)
{
    auto [open, close] = tagPair<SkipTextTag>(true);
    TextBuilder b;
    // Original layout: rate tag at 0, "Hello" at 1 to 5, open at 6, "secret" at 7 to 12, close at
    // 13, rate tag at 14, "World" at 15 to 19, length 20. The readable ranges hold neither tag
    // characters nor skipped text.
    b << globalTag<RateTag>(200.0) << "Hello" << open << "secret" << close << globalTag<RateTag>(250.0) << "World";
    auto p = process(b.text(), voices);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->rangesInOriginalTextProcessedToRead(), (std::vector<Range>{{1, 5}, {15, 5}}));
    // Each location gets the index of the first readable range whose end lies past it. "Hello"
    // ends at 6, so 6 and 9 give 1 ("World"), and 20, the text's end, gives 2, one past the last
    // index.
    const struct {
        uint64_t location, index;
    } rows[] = {{0, 0}, {3, 0}, {6, 1}, {9, 1}, {15, 1}, {19, 1}, {20, 2}};
    for (const auto &row : rows)
        EXPECT_EQ(p->indexOfRangeInOriginalTextProcessedToReadForLocation(row.location), row.index) << row.location;
}

TEST_F(SpokenTextProcessorQueriesTest, nothingReadable)
{
    auto [open, close] = tagPair<SkipTextTag>(true);
    TextBuilder skipped;
    skipped << open << "secret" << close;
    TextBuilder tagsOnly;
    tagsOnly << globalTag<RateTag>(200.0) << globalTag<RateTag>(250.0);
    TextBuilder pasted;
    // Two U+FFFC characters with no tag attached to them.
    pasted << QStringLiteral("\uFFFC\uFFFC");
    for (const platform::AttributedString &text : {platform::AttributedString(), skipped.text(), tagsOnly.text(), pasted.text()}) {
        auto p = process(text, voices);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->rangesInOriginalTextProcessedToRead().empty()) << qPrintable(text.string());
        // With no readable ranges, the index for location 0 is 0, which equals the empty list's
        // size and so points past it.
        EXPECT_EQ(p->indexOfRangeInOriginalTextProcessedToReadForLocation(0), 0u);
    }
}

TEST_F(SpokenTextProcessorQueriesTest, segmentLookups)
{
    // The text is 40 'a', the voice tag at original 40, then 25 'b' at 41 to 65. The tag adds
    // nothing to the processed text, so Daniel's segment starts at processed 40 and the processed
    // text is 65 long.
    TextBuilder b;
    b << QString(40, QLatin1Char('a')) << globalTag<VoiceTag>(voices->id(QStringLiteral("Daniel")))
      << QString(25, QLatin1Char('b'));
    auto p = process(b.text(), voices);
    ASSERT_TRUE(p);
    ASSERT_EQ(segments(*p), (QStringList{QStringLiteral("Alex@0+40"), QStringLiteral("Daniel@40+25")}));
    EXPECT_EQ(p->processedTextSegmentForOriginalTextLocation(10)->range, (Range{0, 40}));
    EXPECT_EQ(p->nextProcessedTextSegmentForOriginalTextLocation(10)->range, (Range{40, 25}));
    // The tag's own character, original 40, already belongs to Daniel's segment.
    EXPECT_EQ(p->processedTextSegmentForOriginalTextLocation(40)->range, (Range{40, 25}));
    EXPECT_EQ(p->processedTextSegmentForOriginalTextLocation(41)->voiceIdentifier->voiceName(), QStringLiteral("Daniel"));
    // Daniel's segment is the last, so it has no next one.
    EXPECT_FALSE(p->nextProcessedTextSegmentForOriginalTextLocation(41));
    EXPECT_FALSE(p->processedTextSegmentForOriginalTextLocation(66)); // maps to 65, the end
    EXPECT_FALSE(p->nextProcessedTextSegmentForOriginalTextLocation(66));
    EXPECT_FALSE(p->processedTextSegmentForOriginalTextLocation(1000));

    auto empty = process(platform::AttributedString(), voices);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->processedTextSegmentForOriginalTextLocation(0));
}

TEST_F(SpokenTextProcessorQueriesTest, attributeQueriesWithRangesAndDefaults)
{
    TextBuilder b;
    b << "ab" << globalTag<RateTag>(250.0) << "cd";
    auto p = process(b.text(), voices, SpeechPlayModeForward);
    ASSERT_TRUE(p);
    Range range{99, 99};
    // The {99,99} starting value shows that a call overwrites the range. In forward mode the rate
    // at 0 is 360, or 180 when the third argument is true; its range {0,2} is "ab", before the tag
    // at 2.
    EXPECT_EQ(p->rateForOriginalTextLocation(0, &range), 360.0);
    EXPECT_EQ(range, (Range{0, 2}));
    EXPECT_EQ(p->rateForOriginalTextLocation(0, &range, true), 180.0);
    // After the tag the rate is 250 over {2,3}, which runs from the tag's character through "cd"
    // to the end at 5.
    EXPECT_EQ(p->rateForOriginalTextLocation(3, &range, true), 250.0);
    EXPECT_EQ(range, (Range{2, 3}));
    EXPECT_EQ(p->languageCodeForOriginalTextLocation(4, &range), QStringLiteral("en"));
    // With no language tag, "en" holds over the whole text, 0+5.
    EXPECT_EQ(range, (Range{0, 5}));

    // At the text's length: the defaults, and the range is left as it was.
    range = Range{7, 7};
    // Location 5 is the text's length, so each query answers its default and leaves the {7,7}
    // range untouched.
    EXPECT_EQ(p->rateForOriginalTextLocation(5, &range), 360.0);
    EXPECT_EQ(p->rateForOriginalTextLocation(5, &range, true), 180.0);
    EXPECT_EQ(p->volumeForOriginalTextLocation(5, &range), 0.75);
    EXPECT_EQ(p->languageCodeForOriginalTextLocation(5, &range), QStringLiteral("en"));
    EXPECT_EQ(p->voiceIDForOriginalTextLocation(5, &range)->voiceName(), QStringLiteral("Alex"));
    EXPECT_FALSE(p->isCharacterByCharacterModeForOriginalTextLocation(5, &range));
    EXPECT_EQ(range, (Range{7, 7}));
}
