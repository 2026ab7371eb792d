/*
 * Decodes document text without any tag class: the first decoder made registers the text attribute
 * classes and turns every application tag class into a placeholder, and decodeText unarchives the
 * root attributed string, then strips the placeholders.
 */
#include "model/TaglessTextDecoder.h"

#include "model/TagPlaceholder.h"
#include "platform/foundation/AttributedStringCoding.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/TextAttributeCoding.h"

#include <mutex>

namespace orvane::plugins {

TaglessTextDecoder::TaglessTextDecoder()
{
    // The registry calls are static, so registration runs once per process however many decoders
    // are made.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::TextAttributeCoding::registerClasses();
        TagPlaceholder::standInForClasses(TagPlaceholder::applicationTagClassNames());
    });
}

std::optional<platform::AttributedString> TaglessTextDecoder::decodeText(const QByteArray &data) const
{
    platform::KeyedUnarchiver unarchiver(data);
    const std::optional<platform::AttributedString> text = platform::AttributedStringCoding::fromArchiveValue(
        unarchiver.decodeRootObjectOfClasses(platform::AttributedStringCoding::acceptedClasses()));
    unarchiver.finishDecoding();
    if (!text)
        return std::nullopt;
    return TagPlaceholder::removingPlaceholders(*text);
}

} // namespace orvane::plugins
