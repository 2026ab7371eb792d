#pragma once
// Custom-pronunciation matching for the text runs of one processing pass.
//
// A run that lies between attachment characters (or the ends of the text) has
// exactly the words the whole text has there: an attachment character is a word
// break on both sides. Such runs are matched against their words with the
// entries indexed once per list; the matches are those PronunciationsUtils gives
// for the run's own string. Any other run (one cut by a detected language run)
// is matched on its own string by PronunciationsUtils.
//
// The words of a run of Latin-1 text are found without ICU (appendLatin1Words);
// for other runs one word cursor over the whole text is moved to the run.
#include "AppliedPronunciation.h"
#include "Pronunciation.h"
#include "platform/foundation/Range.h"
#include "platform/text/WordCursor.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvane {

class PronunciationRunMatcher {
public:
    /// A matcher over `text`, which must outlive it.
    explicit PronunciationRunMatcher(const QString &text);
    ~PronunciationRunMatcher();

    /// Non-overlapping matches of `entries` in the run, with ranges relative to
    /// the run's start: the set PronunciationsUtils accepts, in no set order.
    /// `entries` must stay the same list (the same shared data) for the
    /// matcher's life; it is indexed on first use.
    AppliedPronunciationList match(const PronunciationList &entries, platform::Range run);
    /// The same matches appended to `matches`, in text order: a pass keeps the
    /// matches of all its runs in one array.
    void match(const PronunciationList &entries, platform::Range run, std::vector<AppliedPronunciation> &matches);

private:
    /// The entries of a list by the lower-cased first word of their original
    /// text, in an open-addressing table (a lookup for every word of the text
    /// must be cheap), and those without a first word.
    struct Index {
        QStringList keys;
        std::vector<PronunciationList> lists;
        /// The key's number + 1 (0 for a free slot) and 32 bits of its hash, so
        /// that a word is told apart from most keys without reading them.
        struct Slot {
            uint32_t key = 0;
            uint32_t check = 0;
        };
        /// A power of two of slots.
        std::vector<Slot> table;
        /// A word's first slot is the top bits of its hash: 64 - log2(table size).
        int shift = 64;
        uint64_t seed = 0;
        /// A bit per (first letter, last letter, length) signature of the keys:
        /// most words of a text are turned away here without hashing them.
        std::vector<uint64_t> signatures;
        PronunciationList unkeyed;
        /// The entries whose first word is `word` (already lower case); null when none.
        const PronunciationList *find(QStringView word) const;
    };
    /// Word hash ignoring ASCII case.
    static uint64_t wordHash(QStringView word, uint64_t seed);
    /// The bit of a word's signature, ASCII capitals folded.
    static size_t signatureBit(QStringView word);
    /// Appends the entries that match at `location`, end on a word boundary and
    /// stay inside `run`, with ranges relative to the run.
    void tryEntries(const PronunciationList &entries, uint64_t location, size_t wordIndex, platform::Range run,
                    std::vector<AppliedPronunciation> &matches) const;
    /// Whether a match ending at `end` ends at a word's end or between words:
    /// the first word of the run from the `wordIndex`th on that ends after `end`
    /// must not start before it.
    bool endsOnWordBoundary(uint64_t end, size_t wordIndex) const;
    /// Puts the words of `run` (one bounded by attachments) into m_words.
    void collectWords(platform::Range run);
    const Index &indexFor(const PronunciationList &entries);
    bool isBoundedByAttachments(platform::Range run) const;

    const QString &m_text;
    std::optional<platform::WordCursor> m_cursor;
    /// The words of the run being matched, in text order.
    std::vector<platform::Range> m_words;
    std::unordered_map<const void *, Index> m_indexes;
    QString m_lowerWord;
};

} // namespace orvane
