/*
 * Checks the edits that TextStorage reports to its observers, such as range, change in length and
 * mask, for whole-text replacement, inserts, deletes and layout invalidation. It also checks how
 * attributed replacement treats the real-attributes switch.
 */
#include "document/TextStorage.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::AttributedString;
using platform::Range;

// The observer lambda keeps a pointer to this Recorder, so the Recorder must stay alive for as
// long as the storage reports edits; edits are kept in the order they are reported.
struct Recorder {
    std::vector<platform::TextStorage::Edit> edits;
    void attach(TextStorage &storage)
    {
        storage.addObserver([this](platform::TextStorage &, const platform::TextStorage::Edit &edit) {
            edits.push_back(edit);
        });
    }
};

TEST(TextStorageTest, NewStorageHasEmptyRealText)
{
    TextStorage storage;
    EXPECT_TRUE(storage.realStorage().isEmpty());
    EXPECT_FALSE(storage.shouldUseRealAttributes());
    EXPECT_FALSE(storage.defaultTextAttributes().has_value());
}

// The recorder is attached after the first fill, so only the replacement counts. "old text" (8)
// becomes "new" (3): the range is the new {0, 3} and the change is 3 - 8 = -5.
TEST(TextStorageTest, ReplacingTheWholeTextReportsOneEdit)
{
    TextStorage storage;
    storage.replaceCharacters(Range{0, 0}, QStringLiteral("old text"));
    Recorder recorder;
    recorder.attach(storage);
    storage.replaceRealStorageWithAttributedString(AttributedString(QStringLiteral("new")));
    ASSERT_EQ(recorder.edits.size(), 1u);
    EXPECT_EQ(recorder.edits[0].range, (Range{0, 3}));
    EXPECT_EQ(recorder.edits[0].changeInLength, -5);
    EXPECT_TRUE(recorder.edits[0].mask & platform::TextStorage::EditedCharacters);
    EXPECT_EQ(storage.realStorage().string(), QStringLiteral("new"));
}

// Inserting "abcd" adds 4; removing range {1, 2} takes out "bc" for -2, leaving "ad".
TEST(TextStorageTest, InsertAndDeleteReportTheChangeInLength)
{
    TextStorage storage;
    Recorder recorder;
    recorder.attach(storage);
    storage.replaceCharacters(Range{0, 0}, QStringLiteral("abcd"));
    storage.replaceCharacters(Range{1, 2}, QString());
    ASSERT_EQ(recorder.edits.size(), 2u);
    EXPECT_EQ(recorder.edits[0].changeInLength, 4);
    EXPECT_EQ(recorder.edits[1].changeInLength, -2);
    EXPECT_EQ(storage.realStorage().string(), QStringLiteral("ad"));
}

// A replacement with an attributed string does not switch the real attributes on by itself, and it
// keeps the switch on once it has been set.
TEST(TextStorageTest, AttributedReplacementRestoresTheRealAttributesSwitch)
{
    TextStorage storage;
    storage.replaceCharacters(Range{0, 0}, AttributedString(QStringLiteral("x")));
    EXPECT_FALSE(storage.shouldUseRealAttributes());
    storage.setShouldUseRealAttributes(true);
    storage.replaceCharacters(Range{0, 0}, AttributedString(QStringLiteral("y")));
    EXPECT_TRUE(storage.shouldUseRealAttributes());
}

// Invalidation reports an attribute-only edit over all 3 characters with no change in length, so
// observers redo layout without treating the text as changed.
TEST(TextStorageTest, InvalidatingLayoutReportsAttributesOverTheWholeText)
{
    TextStorage storage;
    storage.replaceCharacters(Range{0, 0}, QStringLiteral("abc"));
    Recorder recorder;
    recorder.attach(storage);
    storage.invalidateTextLayout();
    ASSERT_EQ(recorder.edits.size(), 1u);
    EXPECT_EQ(recorder.edits[0],
              (platform::TextStorage::Edit{platform::TextStorage::EditedAttributes, Range{0, 3}, 0}));
}

} // namespace
} // namespace orvane
