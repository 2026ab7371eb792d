#include "PropertyListKeys.h"

#include <algorithm>

namespace orvane::platform {

QString withoutLoneSurrogates(const QString &text)
{
    QString out = text; // shares the characters until the first replacement
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        else if (QChar::isSurrogate(unit))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

std::vector<std::pair<const QString *, const PropertyList *>>
entriesAsWritten(const PropertyList::Dictionary &dictionary, std::deque<QString> &changedKeys)
{
    std::vector<std::pair<const QString *, const PropertyList *>> entries;
    entries.reserve(size_t(dictionary.size()));
    bool changed = false;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        QString written = withoutLoneSurrogates(it.key());
        if (!written.isSharedWith(it.key())) {
            changedKeys.push_back(std::move(written));
            entries.emplace_back(&changedKeys.back(), &it.value());
            changed = true;
        } else {
            entries.emplace_back(&it.key(), &it.value());
        }
    }
    if (changed) {
        std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return *a.first < *b.first; });
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const auto &a, const auto &b) { return *a.first == *b.first; }),
                      entries.end());
    }
    return entries;
}

} // namespace orvane::platform
