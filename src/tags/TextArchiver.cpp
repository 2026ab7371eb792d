/*
 * Writes the document text and the values of its tags as two separate keyed archives. archivedText
 * encodes the attributed text as the root object of a fresh TextArchiver. tagValuesDictionary
 * gathers the value boxes of the ControlTag attachments in a text, and archivedTagValues writes
 * such a dictionary with its keys in a fixed order. Both archiving calls register the built-in tag
 * classes before they encode anything.
 */
#include "tags/TextArchiver.h"

#include "platform/foundation/AttributedStringCoding.h"
#include "tags/ControlTag.h"
#include "tags/ControlTagClass.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace orvane {

using platform::ArchiveValue;

QByteArray TextArchiver::archivedText(const platform::AttributedString &text)
{
    // This comes first so that the tag attachments inside the text belong to registered classes
    // when they are encoded.
    ControlTagClass::registerBuiltInClasses();
    TextArchiver archiver;
    archiver.encodeRootObject(platform::AttributedStringCoding::archiveValue(text, true));
    return archiver.finishEncoding();
}

TagValuesDictionary TextArchiver::tagValuesDictionary(const platform::AttributedString &text)
{
    TagValuesDictionary dictionary;
    text.enumerateAttribute(platform::AttributeName::Attachment, platform::Range{0, text.length()}, 0,
                            [&](const platform::AttributeValue &value, platform::Range, bool &) {
                                // Attachments that are not ControlTags cast to null and are
                                // skipped. When two tags share an id, the box of the one met later
                                // replaces the earlier box in the dictionary.
                                const auto tag = std::dynamic_pointer_cast<ControlTag>(value.attachment());
                                if (tag && tag->existingTagValueContainer())
                                    dictionary.insert(tag->tagId(), tag->existingTagValueContainer());
                            });
    return dictionary;
}

QByteArray TextArchiver::archivedTagValues(const TagValuesDictionary &dictionary)
{
    ControlTagClass::registerBuiltInClasses();
    // The keys sorted once, then each entry added at the end without a search.
    std::vector<QHash<QString, std::shared_ptr<TagValueContainer>>::const_iterator> entries;
    entries.reserve(size_t(dictionary.size()));
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        if (it.value())
            entries.push_back(it);
    // By UTF-16 code units, the order of QString's operator< (as QMap keeps them).
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        // For example "B" (0x0042) sorts before "a" (0x0061), so the written order depends neither
        // on locale nor on the hash order of the dictionary.
        return std::u16string_view(reinterpret_cast<const char16_t *>(a.key().constData()), size_t(a.key().size()))
            < std::u16string_view(reinterpret_cast<const char16_t *>(b.key().constData()), size_t(b.key().size()));
    });
    ArchiveValue::Dictionary values;
    for (const auto &it : entries)
        values.insert(values.cend(), it.key(), ArchiveValue::fromObject(it.value()));
    return KeyedArchiver::archivedData(ArchiveValue::fromDictionary(values));
}

} // namespace orvane
