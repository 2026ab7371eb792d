/*
 * Counts what one archive read holds and produces. Once any check fails, m_exceeded stays set and
 * every later produce fails.
 */
#include "ZipReadBudget.h"

#include <algorithm>

namespace orvane {

bool ZipReadBudget::fitsInMemory(uint64_t size) const
{
    // With the default limit of 256 MiB, the entries in memory may total 32 MiB. The subtraction
    // form keeps m_heldInMemory plus size from overflowing.
    const uint64_t share = m_limit / 8;
    return size <= share && m_heldInMemory <= share - size;
}

bool ZipReadBudget::admit(uint64_t declared)
{
    if (declared > remaining())
        m_exceeded = true;
    return !m_exceeded;
}

bool ZipReadBudget::produce(uint64_t bytes, Place place)
{
    if (m_exceeded)
        return false;
    // Both checks compare differences, so no sum can overflow. held and produced both grow here,
    // but release lowers only held.
    if (bytes > m_limit - m_held || bytes > 2 * m_limit - m_produced) {
        m_exceeded = true;
        return false;
    }
    m_held += bytes;
    m_produced += bytes;
    if (place == Place::Memory)
        m_heldInMemory += bytes;
    return true;
}

void ZipReadBudget::release(uint64_t bytes, Place place)
{
    m_held -= std::min(bytes, m_held);
    if (place == Place::Memory)
        m_heldInMemory -= std::min(bytes, m_heldInMemory);
}

} // namespace orvane
