#pragma once
// What a tag-aware text view asks of and tells its owner (the document window, the
// fields of the insert-and-replace-tags palette). Main thread only.
#include <memory>

namespace orvane {

class TagEntity;
class TagsContainer;
class TagsTextView;

class TagsTextViewDelegate {
public:
    virtual ~TagsTextViewDelegate() = default;

    /// A palette entry was dropped on the view: insert a new tag of the entry's
    /// control-tag class, holding the entry's tag value, at the view's selection.
    virtual void tagsTextViewNeedsToAddControlTagEntity(TagsTextView &view, const std::shared_ptr<TagEntity> &entity) = 0;
    /// The owner of the view's tags: its director binds incoming and repaired tags,
    /// its template library receives incoming templates. Asked during each paste or
    /// drop of tagged text, each drop of a custom tag template and each repair.
    virtual TagsContainer *tagsTextViewTagsContainer(TagsTextView &view) = 0;

    // Optional: around every deletion command (delete forward and backward, by word,
    // to the beginning or end of the line or paragraph, cut, delete). Between the
    // two the view asks its text delegate about each range it deletes, so an owner
    // can collect the local tags that go and remove their partners afterwards.
    virtual void tagsTextViewWillDeleteCharacters(TagsTextView &view) {}
    virtual void tagsTextViewDidDeleteCharacters(TagsTextView &view) {}
};

} // namespace orvane
