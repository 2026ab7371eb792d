#pragma once
// A small cache that keeps at most `capacity` entries and drops the least
// recently used one when a new entry would exceed it. Not locked: its owner
// keeps it on one thread or under its own lock.
#include <QHash>

#include <cstdint>
#include <optional>

namespace orvane {

template <class Key, class Value> class BoundedCache {
public:
    explicit BoundedCache(qsizetype capacity) : m_capacity(capacity > 0 ? capacity : 1) {}

    /// The value under key (and marks it as used), or none.
    std::optional<Value> find(const Key &key)
    {
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return std::nullopt;
        it->lastUse = ++m_clock;
        return it->value;
    }

    void insert(const Key &key, const Value &value)
    {
        if (!m_entries.contains(key) && m_entries.size() >= m_capacity)
            evictOldest();
        m_entries.insert(key, Entry{value, ++m_clock});
    }

    qsizetype size() const { return m_entries.size(); }
    qsizetype capacity() const { return m_capacity; }
    bool contains(const Key &key) const { return m_entries.contains(key); }
    void clear() { m_entries.clear(); }

private:
    struct Entry {
        Value value;
        uint64_t lastUse = 0;
    };

    void evictOldest()
    {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (oldest == m_entries.end() || it->lastUse < oldest->lastUse)
                oldest = it;
        if (oldest != m_entries.end())
            m_entries.erase(oldest);
    }

    qsizetype m_capacity;
    uint64_t m_clock = 0;
    QHash<Key, Entry> m_entries;
};

} // namespace orvane
