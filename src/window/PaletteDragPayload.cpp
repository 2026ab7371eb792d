#include "window/PaletteDragPayload.h"

#include "platform/foundation/Log.h"
#include "tags/ControlTag.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/OVTagsUtilities.h"
#include "tags/TagEntity.h"
#include "tags/TagsContainer.h"

namespace orvane {

namespace {

const QStringList &insertableClassNames()
{
    static const QStringList names{
        QStringLiteral("ChapterTag"), QStringLiteral("SilenceTag"), QStringLiteral("RateTag"),
        QStringLiteral("VolumeTag"), QStringLiteral("VoiceTag"), QStringLiteral("LanguageTag"),
        QStringLiteral("TextModeTag"), QStringLiteral("CustomTag"), QStringLiteral("SkipTextTag")};
    return names;
}

// The template a custom tag entry stands for: the entry itself, or the template its value names.
std::shared_ptr<CustomTagTemplate> templateOfEntry(const std::shared_ptr<TagEntity> &entry)
{
    if (auto tagTemplate = std::dynamic_pointer_cast<CustomTagTemplate>(entry))
        return tagTemplate;
    const TagValue value = entry->tagValue();
    return value.isDictionary() ? value.toDictionary().value(CustomTag::TagTemplateKey).objectAs<CustomTagTemplate>()
                                : nullptr;
}

// The library's template standing for `tagTemplate` (an equal one, or the copy added).
std::shared_ptr<TagEntity> mergedTemplate(const std::shared_ptr<CustomTagTemplate> &tagTemplate,
                                          TagsContainer *container)
{
    if (!container)
        return nullptr;
    QList<std::shared_ptr<CustomTagTemplate>> library;
    OVTagsUtilities::appendToTagsContainerLibrary(*container, {tagTemplate}, &library);
    return library.value(0);
}

bool refuse(const char *why)
{
    OV_LOG(QStringLiteral("palette drop refused: %1").arg(QLatin1String(why)));
    return false;
}

// Whether an entry that came out of an archive may be inserted.
bool isInsertable(const TagEntity &entry)
{
    const ControlTagClass *tagClass = entry.controlTagClass();
    if (!tagClass || !insertableClassNames().contains(tagClass->name()))
        return refuse("the entry names no tag class that can be inserted");
    const std::shared_ptr<ControlTag> probe = tagClass->create();
    if (!probe || !probe->canUseTagValue(entry.tagValue()))
        return refuse("the entry's value does not fit its tag class");
    return true;
}

} // namespace

std::shared_ptr<TagEntity> PaletteDragPayload::entryToInsert(const QByteArray &data, TagsContainer *container)
{
    const auto payload = TagEntity::dragPayload(data);
    if (!payload) {
        refuse("the data is not a palette drag payload");
        return nullptr;
    }
    // A reference that names no live template (another process, a template that is
    // gone) counts as absent.
    if (const auto live = CustomTagTemplate::liveTemplateOfDragPayload(*payload))
        return mergedTemplate(live, container);

    TagEntity::registerCodingClass();
    CustomTagTemplate::registerCodingClass();
    const std::shared_ptr<TagEntity> entry = TagEntity::entryOfDragPayload(*payload);
    if (!entry) {
        refuse("the payload holds no readable palette entry");
        return nullptr;
    }
    if (!isInsertable(*entry))
        return nullptr;
    if (entry->controlTagClass()->name() != CustomTag::staticTagClass().name())
        return entry;
    // A custom tag must refer to a template of its owner's library.
    const auto tagTemplate = templateOfEntry(entry);
    if (!tagTemplate) {
        refuse("the custom tag entry has no template");
        return nullptr;
    }
    return mergedTemplate(tagTemplate, container);
}

} // namespace orvane
