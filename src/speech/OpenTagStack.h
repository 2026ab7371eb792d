#pragma once
// An open-tag stack of a processing pass: entries pushed in text order by global
// and opening tags, removed by their closing tags wherever they stand.
//
// Every operation the handlers need is constant time (amortized), whatever the
// text holds: a closing tag finds its opener through an index by tag id, removed
// entries are marked and dropped once they reach the top, and the innermost
// entry carrying a flag (a custom tag with its rate enabled, a language entry
// that detection did not make) is kept in a list per flag. So a document of a
// million unmatched or crossed tags is processed in linear time.
#include "OpenedTagInfo.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

template <class Value, size_t FlagCount = 0>
class OpenTagStack {
public:
    using Entry = OpenedTagInfo<Value>;

    void clear()
    {
        m_entries.clear();
        m_ids.clear();
        for (auto &list : m_flagged)
            list.clear();
        m_live = 0;
    }

    /// Pushes an entry carrying the flags of `flags` (bit i for flag i).
    void push(Entry entry, uint32_t flags = 0)
    {
        const size_t index = m_entries.size();
        const uint64_t serial = ++m_serial;
        m_ids[entry.tagID].push_back(index);
        for (size_t flag = 0; flag < FlagCount; ++flag) {
            if (flags & (1u << flag))
                m_flagged[flag].push_back({index, serial});
        }
        m_entries.push_back({std::move(entry), serial, true});
        ++m_live;
    }

    bool empty() const { return m_live == 0; }

    /// The innermost entry; null when the stack is empty.
    const Entry *top() const { return m_live == 0 ? nullptr : &m_entries.back().info; }

    /// The innermost entry with the tag id (the opener of a closing tag).
    std::optional<size_t> findOpener(const QString &tagID) const
    {
        const auto it = m_ids.constFind(tagID);
        if (it == m_ids.constEnd() || it->empty())
            return std::nullopt;
        return it->back();
    }

    bool isTop(size_t index) const { return index + 1 == m_entries.size(); }

    const Entry &at(size_t index) const { return m_entries[index].info; }

    /// Removes an entry found by findOpener.
    void remove(size_t index)
    {
        Slot &slot = m_entries[index];
        slot.live = false;
        --m_live;
        auto ids = m_ids.find(slot.info.tagID);
        if (ids != m_ids.end()) {
            ids->pop_back();
            if (ids->empty())
                m_ids.erase(ids);
        }
        while (!m_entries.empty() && !m_entries.back().live)
            m_entries.pop_back();
    }

    /// The innermost entry carrying the flag; null when none.
    const Entry *lastWithFlag(size_t flag) const
    {
        auto &list = m_flagged[flag];
        while (!list.empty()) {
            const auto [index, serial] = list.back();
            if (index < m_entries.size() && m_entries[index].serial == serial && m_entries[index].live)
                return &m_entries[index].info;
            list.pop_back();
        }
        return nullptr;
    }

private:
    struct Slot {
        Entry info;
        uint64_t serial;
        bool live;
    };
    std::vector<Slot> m_entries;
    /// Indexes of the live entries of each tag id, in push order.
    QHash<QString, std::vector<size_t>> m_ids;
    /// (index, serial) of the entries pushed with each flag, in push order; dead
    /// ones are dropped when they come to the end.
    mutable std::array<std::vector<std::pair<size_t, uint64_t>>, FlagCount> m_flagged;
    size_t m_live = 0;
    uint64_t m_serial = 0;
};

} // namespace orvane
