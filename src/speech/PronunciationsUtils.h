#pragma once
// Finds where custom pronunciations apply in a plain string: the places where an
// entry's original text occurs as whole words (or between words, for entries that
// begin with punctuation or a symbol), without overlaps.
//
// Matching is literal, anchored at word starts: an entry that begins with a word
// is tried only where a word of the string equals that first word ignoring case,
// so the cost per word depends only on the entries sharing its first word; an
// entry that does not begin with a word is tried at every character between two
// words that is not white space. An entry without upper-case letters matches
// ignoring case, any other entry matches exactly. A match must end at a word's
// end or between words.
//
// Reentrant: nothing is kept between calls, so any thread may call it.
#include "AppliedPronunciation.h"
#include "Pronunciation.h"
#include "platform/foundation/Range.h"

#include <QList>
#include <QString>

namespace orvane {

class PronunciationsUtils {
public:
    PronunciationsUtils() = delete;

    /// Non-overlapping matches of `pronunciations` in `string`, in priority order
    /// (not text order: callers sort by location). Empty when there are no
    /// entries or the string has no word.
    static AppliedPronunciationList appliedPronunciations(const PronunciationList &pronunciations,
                                                          const QString &string);

    /// Tries `pronunciations` at `location` and returns every accepted match
    /// there, in entry order. `tokensRanges` are the words of `string` in order;
    /// `currentTokensRangeIndex` is the word at or after `location`, where the
    /// check of the match's end begins.
    static AppliedPronunciationList appliedPronunciationForString(const QString &string, uint64_t location,
                                                                  const PronunciationList &pronunciations,
                                                                  const QList<platform::Range> &tokensRanges,
                                                                  qsizetype currentTokensRangeIndex);

    /// Reduces candidates to a non-overlapping set: highest priority first (longer
    /// original text, then earlier location, then an entry limited to a voice,
    /// then a case-sensitive entry; candidates equal in all four keep their given
    /// order), each accepted when it overlaps none accepted before.
    static AppliedPronunciationList nonOverlapedAppliedPronunciations(const AppliedPronunciationList &candidates);
};

} // namespace orvane
