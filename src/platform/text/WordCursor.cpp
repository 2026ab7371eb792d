#include "WordCursor.h"

#include "platform/foundation/Log.h"

#include <unicode/brkiter.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <limits>

namespace orvane::platform {

using icu::BreakIterator;

struct WordCursor::State {
    // ICU walks the string's own buffer through a UText: given a UnicodeString,
    // even a read-only alias, a break iterator copies the whole text.
    UText text = UTEXT_INITIALIZER;
    int32_t length = 0;
    std::unique_ptr<BreakIterator> iterator;
    int32_t start = 0;

    ~State()
    {
        iterator.reset();
        utext_close(&text);
    }
};

WordCursor::WordCursor(const QString &text) : d(std::make_unique<State>())
{
    // ICU works with 32-bit indexes; words past that are not walked.
    d->length = static_cast<int32_t>(std::min<qsizetype>(text.size(), std::numeric_limits<int32_t>::max()));
    UErrorCode textStatus = U_ZERO_ERROR;
    utext_openUChars(&d->text, reinterpret_cast<const UChar *>(text.utf16()), d->length, &textStatus);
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
    UErrorCode status = U_ZERO_ERROR;
    d->iterator->setText(&d->text, status);
    if (U_FAILURE(textStatus) || U_FAILURE(status)) {
        OV_LOG(QStringLiteral("Cannot set the text of an ICU break iterator. Error = %1.")
                   .arg(QString::fromLatin1(u_errorName(U_FAILURE(textStatus) ? textStatus : status))));
        d->iterator.reset();
        return;
    }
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

void WordCursor::seek(uint64_t location)
{
    if (!d->iterator)
        return;
    if (location == 0) {
        d->start = d->iterator->first();
        return;
    }
    // The first boundary at or after the location; past the end, none (and
    // next() finds no word).
    const int32_t from = static_cast<int32_t>(std::min<uint64_t>(location, static_cast<uint64_t>(d->length)) - 1);
    d->start = location > static_cast<uint64_t>(d->length) ? d->iterator->last() : d->iterator->following(from);
}

} // namespace orvane::platform
