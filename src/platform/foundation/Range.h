#pragma once
// Text ranges: every location is a UTF-16 index, lengths are unsigned 64-bit.
#include <cstdint>
#include <optional>

namespace orvane::platform {

/// The location of something that was not found: the greatest signed 64-bit value.
inline constexpr uint64_t NotFound = 0x7FFFFFFFFFFFFFFFull;

struct Range {
    uint64_t location = 0;
    uint64_t length = 0;

    constexpr uint64_t end() const { return location + length; }
    constexpr bool contains(uint64_t index) const { return index >= location && index - location < length; }
    /// True when `other` lies completely inside this range (an empty range at an edge counts).
    constexpr bool contains(Range other) const
    {
        return other.location >= location && other.end() <= end();
    }
    constexpr bool isNotFound() const { return location == NotFound; }
    friend constexpr bool operator==(Range, Range) = default;
};

inline constexpr Range NotFoundRange{NotFound, 0};

constexpr Range makeRange(uint64_t location, uint64_t length) { return Range{location, length}; }

/// The smallest range that covers both.
constexpr Range unionRange(Range a, Range b)
{
    const uint64_t start = a.location < b.location ? a.location : b.location;
    const uint64_t stop = a.end() > b.end() ? a.end() : b.end();
    return Range{start, stop - start};
}

/// The overlap of two ranges; {0, 0} when they do not overlap (as the platform does).
constexpr Range intersectionRange(Range a, Range b)
{
    const uint64_t start = a.location > b.location ? a.location : b.location;
    const uint64_t stop = a.end() < b.end() ? a.end() : b.end();
    if (stop <= start)
        return Range{0, 0};
    return Range{start, stop - start};
}

/// True when `location` lies in [range.location, range.end()).
constexpr bool locationInRange(uint64_t location, Range range) { return range.contains(location); }

} // namespace orvane::platform
