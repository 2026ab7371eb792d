#pragma once
// The words of a whole string, walked forward one at a time and only as far as
// asked: a reader that needs a few words of look-ahead keeps only those, not a
// list of every word of the text.
#include "platform/foundation/Range.h"

#include <QString>

#include <memory>
#include <optional>

namespace orvane::platform {

class WordCursor
{
public:
    /// A cursor before the first word of `text`, which must outlive it.
    explicit WordCursor(const QString &text);
    ~WordCursor();
    WordCursor(const WordCursor &) = delete;
    WordCursor &operator=(const WordCursor &) = delete;

    /// The next word: the same words, in the same order, as TextBoundaries
    /// enumerates forward over the whole text. None past the last word.
    std::optional<Range> next();
    /// Back to the start of the text.
    void rewind();
    /// On to (or back to) `location`: the next word is the first that starts
    /// at or after it.
    void seek(uint64_t location);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace orvane::platform
