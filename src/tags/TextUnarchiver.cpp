/*
 * Reads back the archives that TextArchiver writes. An instance keeps the tag-id dictionary it was
 * made with, plus a second dictionary of replacement boxes that decoding tags can fill in.
 * unarchiveText makes one instance, decodes the root as attributed text and then finishes
 * decoding. unarchiveTagValues reads a tag-value archive without such an instance.
 */
#include "tags/TextUnarchiver.h"

#include "platform/foundation/AttributedStringCoding.h"
#include "tags/ControlTagClass.h"

namespace orvane {

using platform::ArchiveValue;

TextUnarchiver::TextUnarchiver(TagValuesDictionary dictionary, const QByteArray &data)
    : KeyedUnarchiver(data), m_dictionary(std::move(dictionary))
{
}

std::shared_ptr<TagValueContainer> TextUnarchiver::replacementBox(const QString &tagId) const
{
    // QHash::value gives a null pointer for an id that has no replacement yet.
    return m_replacements.value(tagId);
}

void TextUnarchiver::setReplacementBox(const QString &tagId, std::shared_ptr<TagValueContainer> box)
{
    // A second call for the same id replaces the stored box.
    m_replacements.insert(tagId, std::move(box));
}

std::optional<platform::AttributedString> TextUnarchiver::decodeText()
{
    ControlTagClass::registerBuiltInClasses();
    return platform::AttributedStringCoding::fromArchiveValue(
        decodeRootObjectOfClasses(platform::AttributedStringCoding::acceptedClasses()));
}

std::optional<platform::AttributedString> TextUnarchiver::unarchiveText(const TagValuesDictionary &dictionary,
                                                                        const QByteArray &data)
{
    TextUnarchiver unarchiver(dictionary, data);
    auto text = unarchiver.decodeText();
    // Decoding is finished whether or not any text came back.
    unarchiver.finishDecoding();
    return text;
}

std::optional<TagValuesDictionary> TextUnarchiver::unarchiveTagValues(const QByteArray &data)
{
    ControlTagClass::registerBuiltInClasses();
    const ArchiveValue root = KeyedUnarchiver::unarchivedObjectOfClasses(
        {QStringLiteral("NSDictionary"), QStringLiteral("NSMutableDictionary"), TagValueContainer::ClassName}, data);
    if (!root.isDictionary())
        return std::nullopt;
    TagValuesDictionary dictionary;
    const ArchiveValue::Dictionary values = root.toDictionary();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (auto box = it.value().objectAs<TagValueContainer>())
            dictionary.insert(it.key(), box);
    return dictionary;
}

} // namespace orvane
