#include "tags/TagValueContainer.h"

#include "platform/foundation/CodingRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tags/OVVoiceIdentifier.h"

#include <mutex>

namespace orvane {

using platform::ArchiveValue;

std::shared_ptr<TagValueContainer> TagValueContainer::copy() const
{
    // A mutable copy where the value has one: later changes of the copy's
    // dictionary or string never reach the source's value.
    switch (m_value.type()) {
    case ArchiveValue::Type::String:
        return std::make_shared<TagValueContainer>(
            ArchiveValue::fromString(m_value.toString(), QStringLiteral("NSMutableString")));
    case ArchiveValue::Type::Dictionary:
        return std::make_shared<TagValueContainer>(
            ArchiveValue::fromDictionary(m_value.toDictionary(), QStringLiteral("NSMutableDictionary")));
    default:
        return std::make_shared<TagValueContainer>(m_value);
    }
}

QStringList TagValueContainer::acceptedValueClasses()
{
    // One list for every call: the unarchiver remembers its answer for the list it was last asked with.
    static const QStringList classes{QStringLiteral("NSNumber"),     QStringLiteral("NSString"),
                                     QStringLiteral("NSMutableString"), QStringLiteral("NSDictionary"),
                                     QStringLiteral("NSMutableDictionary"), OVVoiceIdentifier::ClassName,
                                     QStringLiteral("TagEntity")};
    return classes;
}

void TagValueContainer::registerCodingClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OVVoiceIdentifier::registerCodingClass();
        platform::CodingRegistry::registerClass<TagValueContainer>({ClassName, QStringLiteral("NSObject")});
    });
}

void TagValueContainer::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    if (!m_value.isNull())
        coder.encodeObject(m_value, TagValueKey);
}

bool TagValueContainer::initWithCoder(platform::KeyedUnarchiver &coder)
{
    // A value of a class no tag uses reads as no value; the tag then decides.
    m_value = coder.decodeObjectOfClasses(TagValueKey, acceptedValueClasses());
    return true;
}

} // namespace orvane
