#pragma once
// The working list of a dictionary-file import: the stored entries of a language
// followed by the imported ones taken in, with an index that finds the first
// entry of a given original text and voice without walking the list, so that a
// file of many entries sharing one text cannot make the import quadratic.
#include "Pronunciation.h"

#include <QHash>
#include <QString>

#include <set>
#include <utility>

namespace orvane {

class PronunciationImportMerge {
public:
    explicit PronunciationImportMerge(const PronunciationList &stored);

    /// Index of the first entry with the same original text and the same voice
    /// (both none, or equal identifiers) as `entry`; -1 when there is none.
    qsizetype indexOfSameVoiceEntry(const Pronunciation &entry) const;
    void append(const PronunciationPtr &entry);
    /// Puts `entry` in place of the entry at `index`.
    void replace(qsizetype index, const PronunciationPtr &entry);

    const PronunciationList &list() const { return m_list; }

private:
    using Positions = std::set<qsizetype>;
    // The positions of the entries of one original text, by the voice fields that
    // voice equality looks at.
    struct TextPositions {
        Positions withoutVoice;
        QHash<QString, Positions> byVoiceId;
        QHash<std::pair<QString, quint64>, Positions> bySynthesizerVoice;
        QHash<const void *, Positions> byVoiceObject; // voices naming neither id
    };
    void index(qsizetype position, bool add);

    PronunciationList m_list;
    QHash<QString, TextPositions> m_positions;
};

} // namespace orvane
