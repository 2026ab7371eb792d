/*
 * Checks intersection and union of Ranges through table rows, and pins the not-found sentinel.
 * SCOPED_TRACE tags each row so a failing expectation names its case.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Range.h"

using namespace orvane::platform;

TEST(Range, arithmetic)
{
    struct Row { const char *name; Range a, b, intersection, unite; };
    const Row rows[] = {
        {"nominal: overlap", {2, 5}, {4, 5}, {4, 3}, {2, 7}},
        {"nominal: inside", {0, 10}, {3, 2}, {3, 2}, {0, 10}},
        {"edge: touching ranges do not intersect", {0, 3}, {3, 3}, {0, 0}, {0, 6}},
        {"edge: disjoint", {0, 1}, {5, 1}, {0, 0}, {0, 6}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(intersectionRange(row.a, row.b), row.intersection);
        EXPECT_EQ(unionRange(row.a, row.b), row.unite);
    }
}

TEST(Range, notFound)
{
    EXPECT_EQ(NotFound, 9223372036854775807ull);
    EXPECT_TRUE(NotFoundRange.isNotFound());
    EXPECT_EQ(NotFoundRange.length, 0u);
    // An empty range contains no location, not even its own start.
    EXPECT_FALSE(locationInRange(3, Range{3, 0}));
    EXPECT_TRUE(locationInRange(3, Range{3, 1}));
}
