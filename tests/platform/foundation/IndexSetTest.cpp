/*
 * Checks IndexSet, a set of unsigned 64-bit indexes kept as sorted, merged ranges of location and
 * length. Tests cover merging on add and splitting on remove, and membership, containment and
 * counting queries. They also cover forward and reverse enumeration with an early stop, shifting
 * indexes from a start point, the top of the index space just below NotFound, equality, and
 * carrying a set inside a QVariant.
 */
#include <gtest/gtest.h>

#include "platform/foundation/IndexSet.h"

#include <QVariant>

using namespace orvane::platform;

namespace {

// Returns the ranges in order, so expectations compare against a vector of {location, length}
// pairs.
std::vector<Range> rangesOf(const IndexSet &set)
{
    return set.ranges();
}

} // namespace

TEST(IndexSet, addAndRemoveKeepMergedRanges)
{
    IndexSet set;
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(set.firstIndex(), NotFound);
    EXPECT_EQ(set.lastIndex(), NotFound);

    set.addIndex(5);
    set.addIndex(3);
    // 3, 4 and 5 now form the single range {3, 3}.
    set.addIndex(4); // bridges 3 and 5
    set.addIndexes(Range{10, 3});
    // {10, 3} covers 10 to 12, so {13, 2} starts right after it and the two join as {10, 5}.
    set.addIndexes(Range{13, 2}); // adjacent: merges
    EXPECT_EQ(rangesOf(set), (std::vector<Range>{{3, 3}, {10, 5}}));
    // The count sums the range lengths: 3 + 5 = 8.
    EXPECT_EQ(set.count(), 8u);
    EXPECT_EQ(set.firstIndex(), 3u);
    EXPECT_EQ(set.lastIndex(), 14u);

    set.addIndexes(Range{0, 20}); // swallows everything
    EXPECT_EQ(rangesOf(set), (std::vector<Range>{{0, 20}}));

    set.removeIndexes(Range{5, 3});
    set.removeIndex(0);
    set.removeIndex(19);
    set.removeIndex(100); // absent: no effect
    // From {0, 20}, removing 5 to 7, 0 and 19 leaves 1 to 4 and 8 to 18.
    EXPECT_EQ(rangesOf(set), (std::vector<Range>{{1, 4}, {8, 11}}));

    set.removeIndexes(IndexSet(Range{2, 8}));
    // Removing 2 to 9 leaves 1 from the first range and 10 to 18 from the second.
    EXPECT_EQ(rangesOf(set), (std::vector<Range>{{1, 1}, {10, 9}}));
    set.removeAllIndexes();
    EXPECT_TRUE(set.isEmpty());
}

TEST(IndexSet, containsAndCounts)
{
    const IndexSet set{1, 2, 3, 7, 9, 10};
    struct Row { uint64_t index; bool in; };
    // NotFound and the all-ones index are never members.
    for (const Row row : {Row{0, false}, Row{1, true}, Row{3, true}, Row{4, false}, Row{7, true}, Row{8, false},
                          Row{10, true}, Row{11, false}, Row{NotFound, false}, Row{~uint64_t(0), false}}) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(set.contains(row.index), row.in);
    }
    EXPECT_TRUE(set.contains(Range{1, 3}));
    EXPECT_FALSE(set.contains(Range{1, 4}));
    // A zero-length range counts as not contained.
    EXPECT_FALSE(set.contains(Range{2, 0}));
    EXPECT_TRUE(set.contains(IndexSet{2, 9}));
    EXPECT_FALSE(set.contains(IndexSet{2, 8}));
    EXPECT_TRUE(set.intersects(Range{4, 4}));
    // {4, 4} covers 4 to 7 and so reaches 7; {4, 3} covers only 4 to 6, none of which is in the
    // set.
    EXPECT_FALSE(set.intersects(Range{4, 3}));
    // 2 to 9 holds 2, 3, 7 and 9, which is four indexes.
    EXPECT_EQ(set.countInRange(Range{2, 8}), 4u);
}

TEST(IndexSet, enumeratesBothWaysAndStops)
{
    const IndexSet set{1, 2, 5, 8, 9};
    std::vector<uint64_t> seen;
    set.enumerateIndexes([&](uint64_t i, bool &) { seen.push_back(i); });
    EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2, 5, 8, 9}));
    seen.clear();
    // Setting stop at 5 ends the reverse walk after 9, 8 and 5.
    set.enumerateIndexes([&](uint64_t i, bool &stop) { seen.push_back(i); stop = i == 5; },
                         IndexSet::Direction::Reverse);
    EXPECT_EQ(seen, (std::vector<uint64_t>{9, 8, 5}));

    std::vector<Range> ranges;
    set.enumerateRanges([&](Range r, bool &) { ranges.push_back(r); }, IndexSet::Direction::Reverse);
    EXPECT_EQ(ranges, (std::vector<Range>{{8, 2}, {5, 1}, {1, 2}}));
    EXPECT_EQ(set.indexes(), (std::vector<uint64_t>{1, 2, 5, 8, 9}));
}

TEST(IndexSet, shiftIndexesStartingAtIndex)
{
    struct Row {
        const char *name;
        IndexSet before;
        uint64_t start;
        int64_t delta;
        IndexSet after;
    };
    // Shifting down by d first clears the d indexes just below start, down to zero, and then moves
    // the rest. {1 to 7} from 5 by -2 therefore gives 1 to 5, and with INT64_MIN even index 1 is
    // cleared. Indexes pushed below zero or past the index space are dropped.
    const Row rows[] = {
        {"nominal: up, the lower part stays", IndexSet{1, 5, 6}, 5, 3, IndexSet{1, 8, 9}},
        {"nominal: up splits a range at the start", IndexSet(Range{3, 5}), 5, 2, IndexSet{3, 4, 7, 8, 9}},
        {"nominal: down removes the indexes it lands on", IndexSet(Range{1, 7}), 5, -2, IndexSet(Range{1, 5})},
        {"nominal: down closes a gap", IndexSet{1, 2, 3, 5, 6}, 5, -2, IndexSet{1, 2, 3, 4}},
        {"edge: down below zero drops indexes", IndexSet{0, 2, 3, 6}, 2, -3, IndexSet{0, 3}},
        {"edge: start after every index", IndexSet{1, 2}, 10, 5, IndexSet{1, 2}},
        {"edge: zero delta", IndexSet{1, 2}, 0, 0, IndexSet{1, 2}},
        {"edge: up past the index space drops indexes", IndexSet{1, NotFound - 2}, 5, 10, IndexSet{1}},
        {"edge: the most negative delta", IndexSet{1, 2}, 2, INT64_MIN, IndexSet{}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        IndexSet set = row.before;
        set.shiftIndexesStartingAtIndex(row.start, row.delta);
        EXPECT_EQ(set, row.after) << set.description().toStdString();
    }
}

TEST(IndexSet, indexSpaceEndsBeforeNotFound)
{
    IndexSet set;
    // NotFound is not a storable index, so adding it leaves the set empty.
    set.addIndex(NotFound);
    EXPECT_TRUE(set.isEmpty());
    // The range is clipped where the index space ends, keeping only NotFound - 2 and NotFound - 1.
    set.addIndexes(Range{NotFound - 2, 100});
    EXPECT_EQ(set.count(), 2u);
    EXPECT_EQ(set.lastIndex(), NotFound - 1);
    // A removal range whose length reaches past the index space still clears every index.
    set.removeIndexes(Range{0, ~uint64_t(0)});
    EXPECT_TRUE(set.isEmpty());
}

TEST(IndexSet, equalityAndVariant)
{
    IndexSet a{1, 2, 3};
    IndexSet b(Range{1, 3});
    EXPECT_EQ(a, b);
    b.addIndex(4);
    EXPECT_NE(a, b);
    // User info dictionaries carry index sets.
    const QVariant v = QVariant::fromValue(a);
    EXPECT_EQ(v.value<IndexSet>(), a);
    // Adding {4, 7} joins 4 onto 1 to 3 and adds 7 as its own range.
    a.addIndexes(IndexSet{7, 4});
    EXPECT_EQ(a, (IndexSet{1, 2, 3, 4, 7}));
}
