#pragma once
// How both property-list writers lay out a dictionary. A key a file cannot hold
// as it is (a lone surrogate, written as U+FFFD) reads back as another key, which
// may sort elsewhere: the entries are written in the order their keys have when
// read back, so that writing again what was read gives the same bytes.
#include "PropertyList.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace orvane::platform {

/// `text` with each lone surrogate replaced by U+FFFD.
QString withoutLoneSurrogates(const QString &text);

/// True when `text` has no surrogate at all, so it is written as it is held
/// (a cheaper test than withoutLoneSurrogates for the many short texts).
inline bool hasNoSurrogate(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    char16_t seen = 0;
    for (qsizetype i = 0; i < n; ++i)
        seen |= char16_t((units[i] & 0xF800) == 0xD800);
    return !seen;
}

/// Puts `entries` (a key as held and what goes under it, in the order of those
/// keys) into the order of their keys as written, keeping the first of keys that
/// become equal; each key then points at the key as written, kept in
/// `changedKeys` (which must outlive the entries) when it differs.
template <class T>
void orderAsWritten(std::vector<std::pair<const QString *, T>> &entries, std::deque<QString> &changedKeys)
{
    bool changed = false;
    for (auto &entry : entries) {
        if (hasNoSurrogate(*entry.first))
            continue;
        QString written = withoutLoneSurrogates(*entry.first);
        if (!written.isSharedWith(*entry.first)) {
            changedKeys.push_back(std::move(written));
            entry.first = &changedKeys.back();
            changed = true;
        }
    }
    if (!changed)
        return;
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return *a.first < *b.first; });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const auto &a, const auto &b) { return *a.first == *b.first; }),
                  entries.end());
}

/// The entries of `dictionary` under the keys as written, in the order of those
/// keys; of keys that become equal, the first stays. Keys that change are kept in
/// `changedKeys`, which must outlive the result.
std::vector<std::pair<const QString *, const PropertyList *>>
entriesAsWritten(const PropertyList::Dictionary &dictionary, std::deque<QString> &changedKeys);

} // namespace orvane::platform
