/*
 * Makes tag edits in a palette field through one helper, change, which asks the field, brackets
 * the storage edit with beginEditing and endEditing, and announces it. Insertion builds a global
 * tag from a palette entry. Removal and scope conversion find tags by id in the field's text and
 * remove them one character at a time, shifting later locations by the number already removed. New
 * tags take the typing attributes or those of the text at the tag, with any attachment dropped.
 */
#include "findreplace/palette/FindReplaceFieldEdits.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/TextStorage.h"
#include "tags/ControlTag.h"
#include "tags/ControlTagClass.h"
#include "tags/TagEntity.h"
#include "tags/TagsAnalysis.h"
#include "window/TagsTextView.h"

#include <algorithm>
#include <vector>

namespace orvane {

using platform::AttributedString;
using platform::Range;

namespace {

void logBrokenPrecondition(const char *condition)
{
    OV_LOG(QStringLiteral("Invalid parameter not satisfying: %1").arg(QLatin1String(condition)));
}

} // namespace

FindReplaceFieldEdits::FindReplaceFieldEdits(TagsTextView &field, std::shared_ptr<TagsStateDirector> director)
    : m_field(field), m_director(std::move(director))
{
}

const AttributedString &FindReplaceFieldEdits::text() const
{
    // Shared empty text, returned when the field has no storage, so callers read a length of zero.
    static const AttributedString empty;
    return m_field.textStorage() ? m_field.textStorage()->attributedString() : empty;
}

platform::Attributes FindReplaceFieldEdits::attributesAt(uint64_t location) const
{
    if (text().isEmpty()) {
        platform::Attributes typing = m_field.typingAttributes();
        typing.remove(platform::AttributeName::Attachment);
        return typing;
    }
    // Clamped to the last character: with length 5, location 7 reads the attributes at 4. Empty
    // text falls back to the typing attributes above.
    platform::Attributes attributes = text().attributesAt(std::min(location, text().length() - 1));
    attributes.remove(platform::AttributeName::Attachment);
    return attributes;
}

bool FindReplaceFieldEdits::change(Range range, const AttributedString &replacement)
{
    platform::TextStorage *storage = m_field.textStorage();
    // The field is asked with the plain characters; a null string is passed as an empty one, as
    // for a removal.
    const QString plain = replacement.string().isNull() ? QStringLiteral("") : replacement.string();
    if (!storage || !m_field.shouldChangeTextInRange(range, plain))
        return false;
    storage->beginEditing();
    const bool changed = storage->replaceCharacters(range, replacement);
    storage->endEditing();
    // didChangeText follows endEditing, once the storage edit is closed.
    m_field.didChangeText();
    return changed;
}

std::shared_ptr<ControlTag> FindReplaceFieldEdits::insertEntity(const TagEntity &entity)
{
    const ControlTagClass *tagClass = entity.controlTagClass();
    const std::shared_ptr<ControlTag> tag = tagClass ? tagClass->create() : nullptr;
    const TagValue value = entity.tagValue();
    if (!tag || !tag->canUseTagValue(value)) {
        // Checked, never assumed: the entry may come from another program.
        OV_LOG(QStringLiteral("A palette entry holds a value its tag class cannot use; nothing inserted."));
        return nullptr;
    }
    tag->setScopeType(ControlTagScopeGlobal);
    tag->setControlTagValue(value);
    tag->setTagsStateDirector(m_director);
    platform::Attributes typing = m_field.typingAttributes();
    typing.remove(platform::AttributeName::Attachment);
    // Only the selection's start is used, so the tag goes in before any selected text, which
    // stays.
    const uint64_t caret = m_field.selectedRange().location;
    if (!change(Range{caret, 0}, AttributedString::withAttachment(tag, typing)))
        return nullptr;
    // Covers the one attachment character just inserted at the caret.
    m_field.scrollRangeToVisible(Range{caret, 1});
    return tag;
}

void FindReplaceFieldEdits::removeTagsWithIds(const QSet<QString> &tagIds)
{
    if (tagIds.isEmpty())
        return;
    const std::vector<uint64_t> locations = TagsAnalysis::locationsOfTagsWithIDs(text(), tagIds).indexes();
    // Each removal moves the later tags back by one; a refused one moves nothing.
    uint64_t removed = 0;
    for (const uint64_t location : locations) {
        // Example: tags at 2, 5 and 9 are removed at 2, 4 and 7.
        if (change(Range{location - removed, 1}, AttributedString()))
            ++removed;
    }
}

void FindReplaceFieldEdits::convertTagScope(bool toGlobal, const QString &tagId)
{
    const std::vector<uint64_t> locations = TagsAnalysis::locationsOfTagsWithID(text(), tagId).indexes();
    if (locations.empty())
        return logBrokenPrecondition("tagsLocationsIndexSet.count > 0");
    // The first location holds the opening tag of a pair or the only global tag; its tag and
    // attributes are read before anything is removed.
    const uint64_t first = locations.front();
    const std::shared_ptr<ControlTag> tag = TagsAnalysis::controlTagAt(text(), first);
    const platform::Attributes attributes = attributesAt(first);
    if (toGlobal) {
        if (locations.size() > 2)
            return logBrokenPrecondition("tagsLocationsIndexSet.count <= 2");
        if (!tag)
            return logBrokenPrecondition("openingTag != nil");
        const std::shared_ptr<ControlTag> global = tag->copy();
        global->setScopeType(ControlTagScopeGlobal);
        global->setTagsStateDirector(m_director);
        uint64_t removed = 0;
        for (const uint64_t location : locations) {
            if (change(Range{location - removed, 1}, AttributedString()))
                ++removed;
        }
        // The global tag goes in only when every old tag went. Example: a pair at 3 and 7 is
        // removed at 3 and then 6, and the global tag goes in at 3.
        if (removed == locations.size())
            change(Range{first, 0}, AttributedString::withAttachment(global, attributes));
        return;
    }
    if (locations.size() != 1)
        return logBrokenPrecondition("tagsLocationsIndexSet.count == 1");
    if (!tag)
        return logBrokenPrecondition("globalTag != nil");
    // Only a tag whose class allows a local scope becomes a pair.
    if (!tag->tagClass().canBeLocal())
        return logBrokenPrecondition("globalTag.canBeLocal");
    const std::shared_ptr<ControlTag> opening = tag->copy();
    opening->setScopeType(ControlTagScopeLocalBegin);
    opening->setTagsStateDirector(m_director);
    const std::shared_ptr<ControlTag> closing = tag->copy();
    closing->setScopeType(ControlTagScopeLocalEnd);
    closing->setTagsStateDirector(m_director);
    closing->reuseValueFromTag(opening);
    // The global tag is removed first; if the field refuses, nothing is inserted.
    if (!change(Range{first, 1}, AttributedString()))
        return;
    // The closing tag first, then the opening tag before it: an empty pair.
    change(Range{first, 0}, AttributedString::withAttachment(closing, attributes));
    change(Range{first, 0}, AttributedString::withAttachment(opening, attributes));
    // The opening tag sits at first and the closing tag at first + 1, so the caret goes between
    // them.
    m_field.setSelectedRange(Range{first + 1, 0});
}

} // namespace orvane
