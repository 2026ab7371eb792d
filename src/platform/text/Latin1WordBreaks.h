#pragma once
// The words of Latin-1 text found without ICU. ICU's root word rules cost
// several times more per character than the rest of a pronunciation pass; for
// text made of Latin-1 characters they come down to a few character classes,
// applied here with the very same results: letters (with "@", as ICU's root
// rules have it), digits and "_" join; "." and "'" join letters or digits on
// both sides, "·" letters, "," and ";" digits; a lone "_" is not a word.
#include "platform/foundation/Range.h"

#include <QStringView>

#include <vector>

namespace orvane::platform {

/// Appends the words of `text`, shifted by `offset`, to `words`: the ranges
/// WordCursor and TextBoundaries give for it. Returns false, leaving `words` as
/// it was, when `text` holds a character past U+00FF or a soft hyphen (U+00AD,
/// which attaches to its neighbours): such text is for ICU.
///
/// `text` is a whole text or a piece of one with a word break at each end (a
/// piece between U+FFFC characters, say): its words are then the text's own.
bool appendLatin1Words(QStringView text, uint64_t offset, std::vector<Range> &words);

} // namespace orvane::platform
