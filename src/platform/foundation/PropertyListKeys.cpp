/*
 * Lays out dictionary keys as the files will hold them. withoutLoneSurrogates swaps each unpaired
 * surrogate for U+FFFD, and entriesAsWritten gathers key and value pointers for orderAsWritten to
 * reorder.
 */
#include "PropertyListKeys.h"

namespace orvane::platform {

QString withoutLoneSurrogates(const QString &text)
{
    // Most texts have no surrogate at all: find the first one in a tight loop
    // (a whole document's text passes here).
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype first = 0;
    // Masking with 0xF800 matches any unit from 0xD800 to 0xDFFF, high or low.
    while (first < n && (units[first] & 0xF800) != 0xD800)
        ++first;
    // Returning `text` itself keeps its data shared, which orderAsWritten takes to mean an
    // unchanged key.
    if (first == n)
        return text;
    QString out = text;
    for (qsizetype i = first; i < n; ++i) {
        const char16_t unit = units[i];
        // A valid pair is skipped whole, so its low half is never taken for a lone one.
        if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]))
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
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        entries.emplace_back(&it.key(), &it.value());
    orderAsWritten(entries, changedKeys);
    return entries;
}

} // namespace orvane::platform
