#pragma once
// The document window's edits of the tags in its text, each made through the
// editor (ask, change the text storage, announce) so that undo, redo and every
// observer follow: removal of tags by id, removal of the partners of local tags
// caught in a deletion, insertion of a tag for a palette entry dropped on the
// text, and the redrawing of every tag. More tag commands (insertion at the
// selection, scope conversion, language tags, removing all tags, the repair
// before reading) join this class with the window's tag commands.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Range.h"

#include <QSet>
#include <QString>

#include <memory>

namespace orvane {

class ControlTag;
class Document;
class DocumentEditingTextView;
class TagEntity;

class WindowTagCommands {
public:
    /// Works on `document`'s text through `textView`; both outlive this object.
    WindowTagCommands(Document &document, DocumentEditingTextView &textView);

    /// Removes every tag whose id is in `tagIds`, in one announced change.
    void removeTagsWithIds(const QSet<QString> &tagIds);

    // Partners of deleted local tags: between the editor's will-delete and
    // did-delete reports, every range it is about to replace is searched for local
    // tags; afterwards the tags with those ids that are still in the text (the
    // partners) are removed.
    void beginCollectingDeletedTags();
    void collectDeletedTags(platform::Range range);
    void endCollectingDeletedTags();
    bool isCollectingDeletedTags() const { return m_textCharactersWillBeDeleted; }
    const QSet<QString> &deletedTagsIds() const { return m_deletedTagsIds; }

    /// Inserts, at the editor's selection, a global tag of the entry's class holding
    /// the entry's value, with the typing attributes. An entry whose value does not
    /// fit its class inserts nothing. The inserted tag, or null.
    std::shared_ptr<ControlTag> addControlTagEntity(const TagEntity &entity);

    /// Every tag redraws its image, and the whole text is laid out again.
    void updateTagsInDocument();
    /// Every tag of `text` redraws its image (nothing is laid out).
    static void updateTagImages(const platform::AttributedString &text);

private:
    Document &m_document;
    DocumentEditingTextView &m_textView;
    QSet<QString> m_deletedTagsIds;
    bool m_textCharactersWillBeDeleted = false;
};

} // namespace orvane
