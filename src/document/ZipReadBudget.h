#pragma once
// What one read of an archive may spend, so that a small hostile archive cannot
// make the reader hold gigabytes or work for minutes: the entry contents it holds,
// in memory and in temporary files together, stay within one limit sized for
// real documents, and the bytes it produces (also for entries that turn out
// damaged and are dropped) within twice that. Past either the read fails.
#include <cstdint>

namespace orvane {

class ZipReadBudget {
public:
    /// The largest plausible package holds tens of MB of text plus tag values.
    static constexpr uint64_t DefaultLimit = uint64_t(256) << 20;

    enum class Place { Memory, File };

    explicit ZipReadBudget(uint64_t limit = DefaultLimit) : m_limit(limit) {}

    uint64_t limit() const { return m_limit; }
    /// What may still be held.
    uint64_t remaining() const { return m_limit - m_held; }
    /// Whether an entry of `size` bytes may still be kept in memory: entries in
    /// memory together stay within an eighth of the limit, later ones go to
    /// temporary files, so that the read's peak memory stays small.
    bool fitsInMemory(uint64_t size) const;

    /// An archive or entry that says it unpacks to `declared` bytes: false, and the
    /// read is over, when that is more than the read may still hold.
    bool admit(uint64_t declared);
    /// Counts `bytes` more of an entry being produced into `place`; false, and the
    /// read is over, once the read would hold more than the limit or has produced
    /// more than twice it.
    bool produce(uint64_t bytes, Place place);
    /// Bytes no longer held: the entry was dropped or replaced.
    void release(uint64_t bytes, Place place);
    /// The read went past the budget.
    bool exceeded() const { return m_exceeded; }

private:
    uint64_t m_limit;
    uint64_t m_held = 0;
    uint64_t m_heldInMemory = 0;
    uint64_t m_produced = 0;
    bool m_exceeded = false;
};

} // namespace orvane
