#pragma once
// The tag edits of one palette field: a palette entry inserted at the caret, the
// tags of some ids removed, a global tag turned into an empty local pair and
// back. Each change is asked of the field first and made only when it agrees, so
// the field records it with the palette's undo manager. Main thread only.
#include "platform/foundation/AttributedString.h"

#include <QSet>
#include <QString>

#include <memory>

namespace orvane {

class ControlTag;
class TagEntity;
class TagsStateDirector;
class TagsTextView;

class FindReplaceFieldEdits {
public:
    /// Works on `field`'s text; new tags are bound to `director`.
    FindReplaceFieldEdits(TagsTextView &field, std::shared_ptr<TagsStateDirector> director);

    /// A global tag of the entry's class holding the entry's value, at the caret
    /// (a selection is not replaced). An entry whose value does not fit its class
    /// (it may come from another program) is refused: nothing is inserted and
    /// null returned.
    std::shared_ptr<ControlTag> insertEntity(const TagEntity &entity);
    /// Removes every tag with one of the ids, in one change per tag.
    void removeTagsWithIds(const QSet<QString> &tagIds);
    /// `toGlobal`: the pair of the id becomes one global tag at its first place.
    /// Otherwise the global tag of the id becomes an empty pair, the caret between.
    void convertTagScope(bool toGlobal, const QString &tagId);

private:
    bool change(platform::Range range, const platform::AttributedString &replacement);
    const platform::AttributedString &text() const;
    platform::Attributes attributesAt(uint64_t location) const;

    TagsTextView &m_field;
    std::shared_ptr<TagsStateDirector> m_director;
};

} // namespace orvane
