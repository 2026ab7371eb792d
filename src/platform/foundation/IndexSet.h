#pragma once
// A sorted set of unsigned 64-bit indexes, kept as disjoint, non-adjacent ranges.
// Valid indexes are 0 … NotFound - 1; anything reaching NotFound is ignored.
#include "platform/foundation/Range.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace orvane::platform {

class IndexSet {
public:
    enum class Direction { Forward, Reverse };
    /// Return `stop = true` to end an enumeration early.
    using IndexVisitor = std::function<void(uint64_t index, bool &stop)>;
    using RangeVisitor = std::function<void(Range range, bool &stop)>;

    IndexSet() = default;
    explicit IndexSet(uint64_t index);
    explicit IndexSet(Range range);
    IndexSet(std::initializer_list<uint64_t> indexes);

    bool isEmpty() const { return m_ranges.empty(); }
    /// Number of indexes (not of ranges).
    uint64_t count() const;
    /// Number of indexes that lie inside `range`.
    uint64_t countInRange(Range range) const;
    bool contains(uint64_t index) const;
    /// True when every index of a non-empty `range` is in the set.
    bool contains(Range range) const;
    bool contains(const IndexSet &other) const;
    /// True when some index of `range` is in the set.
    bool intersects(Range range) const;

    /// NotFound when the set is empty.
    uint64_t firstIndex() const;
    uint64_t lastIndex() const;

    /// The ranges in ascending order.
    const std::vector<Range> &ranges() const { return m_ranges; }
    /// Every index in ascending order (beware of sets holding huge ranges).
    std::vector<uint64_t> indexes() const;

    void enumerateIndexes(const IndexVisitor &visitor, Direction direction = Direction::Forward) const;
    void enumerateRanges(const RangeVisitor &visitor, Direction direction = Direction::Forward) const;

    void addIndex(uint64_t index) { addIndexes(Range{index, 1}); }
    void addIndexes(Range range);
    void addIndexes(const IndexSet &other);
    void removeIndex(uint64_t index) { removeIndexes(Range{index, 1}); }
    void removeIndexes(Range range);
    void removeIndexes(const IndexSet &other);
    void removeAllIndexes() { m_ranges.clear(); }

    /// Moves every index >= `index` by `delta`. Moving down removes the indexes in
    /// [index + delta, index) that the moved ones land on; indexes moved below 0 or
    /// up to NotFound are dropped.
    void shiftIndexesStartingAtIndex(uint64_t index, int64_t delta);

    /// "[number of indexes: 3 (in 2 ranges), indexes: (1-2 5)]"
    QString description() const;

    friend bool operator==(const IndexSet &, const IndexSet &) = default;

private:
    /// Clips a range to the valid index space; empty when nothing is left.
    static Range clipped(Range range);
    /// Position of the first range whose end is >= location.
    std::size_t lowerRange(uint64_t location) const;

    std::vector<Range> m_ranges;
};

} // namespace orvane::platform

Q_DECLARE_METATYPE(orvane::platform::IndexSet)
