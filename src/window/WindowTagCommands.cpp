#include "window/WindowTagCommands.h"

#include "document/Document.h"
#include "platform/foundation/Log.h"
#include "tags/ControlTag.h"
#include "tags/ControlTagClass.h"
#include "tags/TagEntity.h"
#include "tags/TagsAnalysis.h"
#include "window/DocumentEditingTextView.h"

namespace orvane {

using platform::AttributedString;
using platform::Range;

WindowTagCommands::WindowTagCommands(Document &document, DocumentEditingTextView &textView)
    : m_document(document), m_textView(textView)
{
}

void WindowTagCommands::removeTagsWithIds(const QSet<QString> &tagIds)
{
    if (tagIds.isEmpty())
        return;
    TextStorage &storage = m_document.textStorage();
    const std::vector<uint64_t> locations =
        TagsAnalysis::locationsOfTagsWithIDs(storage.realStorage(), tagIds).indexes();
    if (locations.empty())
        return;
    // From the last to the first, so that each location is still where it was
    // found and each recorded change undoes in its own place.
    storage.beginEditing();
    bool changed = false;
    for (auto it = locations.rbegin(); it != locations.rend(); ++it) {
        const Range range{*it, 1};
        // An empty replacement (not a null one, which would mean attributes only).
        if (!m_textView.shouldChangeTextInRange(range, QStringLiteral("")))
            continue;
        storage.deleteCharacters(range);
        changed = true;
    }
    storage.endEditing();
    if (changed)
        m_textView.didChangeText();
}

void WindowTagCommands::beginCollectingDeletedTags()
{
    m_textCharactersWillBeDeleted = true;
    m_deletedTagsIds.clear();
}

void WindowTagCommands::collectDeletedTags(Range range)
{
    if (!m_textCharactersWillBeDeleted)
        return;
    const QStringList ids = TagsAnalysis::tagsIDsWithLocalScopeFromRange(m_document.textStorage().realStorage(), range);
    for (const QString &id : ids)
        m_deletedTagsIds.insert(id);
}

void WindowTagCommands::endCollectingDeletedTags()
{
    m_textCharactersWillBeDeleted = false;
    const QSet<QString> ids = std::exchange(m_deletedTagsIds, {});
    // A pair deleted whole leaves nothing to remove.
    removeTagsWithIds(ids);
}

std::shared_ptr<ControlTag> WindowTagCommands::addControlTagEntity(const TagEntity &entity)
{
    const ControlTagClass *tagClass = entity.controlTagClass();
    if (!tagClass)
        return nullptr;
    std::shared_ptr<ControlTag> tag = tagClass->create();
    const TagValue value = entity.tagValue();
    if (!tag || !tag->canUseTagValue(value)) {
        // A palette entry from elsewhere whose value does not fit its class.
        OV_LOG(QStringLiteral("A dropped %1 entry holds a value its tags cannot use; nothing inserted.")
                   .arg(tagClass->name()));
        return nullptr;
    }
    tag->setControlTagValue(value);
    tag->setTagsStateDirector(m_document.tagsStateDirector());
    platform::Attributes attributes = m_textView.typingAttributes();
    attributes.remove(platform::AttributeName::Attachment);
    const uint64_t location = m_textView.selectedRange().location;
    if (!m_textView.replaceCharacters(Range{location, 0}, AttributedString::withAttachment(tag, attributes)))
        return nullptr;
    m_textView.scrollRangeToVisible(Range{location, 1});
    return tag;
}

void WindowTagCommands::updateTagImages(const AttributedString &text)
{
    TagsAnalysis::enumerateControlTags(text, Range{0, text.length()}, false,
                                       [](const std::shared_ptr<ControlTag> &tag, uint64_t, bool &) { tag->updateImage(); });
}

void WindowTagCommands::updateTagsInDocument()
{
    TextStorage &storage = m_document.textStorage();
    updateTagImages(storage.realStorage());
    storage.invalidateTextLayout();
}

} // namespace orvane
