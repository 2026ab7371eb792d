#include "PropertyListKeys.h"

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
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        entries.emplace_back(&it.key(), &it.value());
    orderAsWritten(entries, changedKeys);
    return entries;
}

} // namespace orvane::platform
