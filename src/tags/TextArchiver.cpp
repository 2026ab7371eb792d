#include "tags/TextArchiver.h"

#include "platform/foundation/AttributedStringCoding.h"
#include "tags/ControlTag.h"
#include "tags/ControlTagClass.h"

namespace orvane {

using platform::ArchiveValue;

QByteArray TextArchiver::archivedText(const platform::AttributedString &text)
{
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
                                const auto tag = std::dynamic_pointer_cast<ControlTag>(value.attachment());
                                if (tag && tag->existingTagValueContainer())
                                    dictionary.insert(tag->tagId(), tag->existingTagValueContainer());
                            });
    return dictionary;
}

QByteArray TextArchiver::archivedTagValues(const TagValuesDictionary &dictionary)
{
    ControlTagClass::registerBuiltInClasses();
    ArchiveValue::Dictionary values;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        if (it.value())
            values.insert(it.key(), ArchiveValue::fromObject(it.value()));
    return KeyedArchiver::archivedData(ArchiveValue::fromDictionary(values));
}

} // namespace orvane
