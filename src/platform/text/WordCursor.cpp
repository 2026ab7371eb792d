#include "WordCursor.h"

#include "platform/foundation/Log.h"

#include <unicode/brkiter.h>
#include <unicode/ubrk.h>
#include <unicode/unistr.h>

#include <limits>

namespace orvane::platform {

using icu::BreakIterator;

struct WordCursor::State {
    // A read-only alias of the text: ICU walks the string's own buffer.
    icu::UnicodeString alias;
    std::unique_ptr<BreakIterator> iterator;
    int32_t start = 0;
};

WordCursor::WordCursor(const QString &text) : d(std::make_unique<State>())
{
    // ICU works with 32-bit indexes; words past that are not walked.
    const qsizetype length = std::min<qsizetype>(text.size(), std::numeric_limits<int32_t>::max());
    d->alias.setTo(false, reinterpret_cast<const UChar *>(text.utf16()), static_cast<int32_t>(length));
    thread_local std::unique_ptr<BreakIterator> prototype;
    if (!prototype) {
        UErrorCode status = U_ZERO_ERROR;
        prototype.reset(BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            OV_LOG(QStringLiteral("Cannot create an ICU break iterator. Error = %1.")
                       .arg(QString::fromLatin1(u_errorName(status))));
            prototype.reset();
            return;
        }
    }
    d->iterator.reset(prototype->clone());
    d->iterator->setText(d->alias);
    d->start = d->iterator->first();
}

WordCursor::~WordCursor() = default;

std::optional<Range> WordCursor::next()
{
    if (!d->iterator)
        return std::nullopt;
    for (int32_t end = d->iterator->next(); end != BreakIterator::DONE; end = d->iterator->next()) {
        const int32_t start = d->start;
        d->start = end;
        // Word-like segments only: spaces, punctuation and symbols lie between words.
        if (d->iterator->getRuleStatus() >= UBRK_WORD_NONE_LIMIT)
            return Range{static_cast<uint64_t>(start), static_cast<uint64_t>(end - start)};
    }
    return std::nullopt;
}

void WordCursor::rewind()
{
    if (d->iterator)
        d->start = d->iterator->first();
}

} // namespace orvane::platform
