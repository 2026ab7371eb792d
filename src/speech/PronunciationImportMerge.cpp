/*
 * Keeps the working list and a per-text index of its positions in step: every change goes through
 * append() or replace(), which file each position by its voice fields. A lookup takes the smallest
 * position among the fields the searched voice has.
 */
#include "PronunciationImportMerge.h"

namespace orvane {

namespace {

// Adding inserts the position; removing erases it and drops an emptied set, so firstPosition only
// sees sets that still name an entry.
template <typename Map, typename Key>
void update(Map &map, const Key &key, qsizetype position, bool add)
{
    if (add) {
        map[key].insert(position);
        return;
    }
    const auto it = map.find(key);
    if (it == map.end())
        return;
    it->erase(position);
    if (it->empty())
        map.erase(it);
}

template <typename Map, typename Key>
qsizetype firstPosition(const Map &map, const Key &key)
{
    const auto it = map.constFind(key);
    // A std::set is ordered, so its first element is the earliest list position.
    return it == map.constEnd() || it->empty() ? -1 : *it->begin();
}

// -1 stands for not found: earlier(-1, 4) is 4 and earlier(7, 4) is 4.
qsizetype earlier(qsizetype a, qsizetype b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

} // namespace

PronunciationImportMerge::PronunciationImportMerge(const PronunciationList &stored)
{
    m_list.reserve(stored.size());
    // Null stored entries are skipped, so positions count only the kept ones.
    for (const PronunciationPtr &entry : stored) {
        if (entry)
            append(entry);
    }
}

void PronunciationImportMerge::index(qsizetype position, bool add)
{
    const Pronunciation &entry = *m_list.at(position);
    TextPositions &positions = m_positions[entry.originalText()];
    const OVVoiceIdentifierPtr &voice = entry.voiceIdentifier();
    if (!voice) {
        if (add)
            positions.withoutVoice.insert(position);
        else
            positions.withoutVoice.erase(position);
        return;
    }
    // Voice equality: equal voice ids, or equal synthesizer ids and voice numbers;
    // an empty field never matches. A voice naming neither is equal to itself only.
    const bool hasVoiceId = !voice->cocoaVoiceId().isEmpty();
    const bool hasSynthesizer = !voice->synthesizerId().isEmpty();
    // A voice with both identifiers is filed in both maps, so a search by either field finds it.
    if (hasVoiceId)
        update(positions.byVoiceId, voice->cocoaVoiceId(), position, add);
    if (hasSynthesizer)
        update(positions.bySynthesizerVoice, std::make_pair(voice->synthesizerId(), voice->synthesizerVoiceId()),
               position, add);
    // Keyed by address: only an entry sharing the very same voice object finds it.
    if (!hasVoiceId && !hasSynthesizer)
        update(positions.byVoiceObject, static_cast<const void *>(voice.get()), position, add);
}

qsizetype PronunciationImportMerge::indexOfSameVoiceEntry(const Pronunciation &entry) const
{
    const auto it = m_positions.constFind(entry.originalText());
    if (it == m_positions.constEnd())
        return -1;
    const TextPositions &positions = *it;
    const OVVoiceIdentifierPtr &voice = entry.voiceIdentifier();
    if (!voice)
        return positions.withoutVoice.empty() ? -1 : *positions.withoutVoice.begin();
    qsizetype found = firstPosition(positions.byVoiceObject, static_cast<const void *>(voice.get()));
    if (!voice->cocoaVoiceId().isEmpty())
        found = earlier(found, firstPosition(positions.byVoiceId, voice->cocoaVoiceId()));
    if (!voice->synthesizerId().isEmpty())
        found = earlier(found, firstPosition(positions.bySynthesizerVoice,
                                             std::make_pair(voice->synthesizerId(), voice->synthesizerVoiceId())));
    return found;
}

void PronunciationImportMerge::append(const PronunciationPtr &entry)
{
    m_list.append(entry);
    index(m_list.size() - 1, true);
}

void PronunciationImportMerge::replace(qsizetype index, const PronunciationPtr &entry)
{
    // The old entry is unfiled first because the new one may have another text or voice; both are
    // filed under the same position.
    this->index(index, false);
    m_list[index] = entry;
    this->index(index, true);
}

} // namespace orvane
