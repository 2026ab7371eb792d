#pragma once
// How the window's tag commands change a document's text: each change asks the
// editor (shouldChangeTextInRange), changes the document's TextStorage inside one
// editing batch only when the editor agrees, then announces it (didChangeText).
// The editor thereby records undo and redo, and every observer of the text hears
// of the change.
//
// One object stands for one command: it opens an undo group when made and, when
// it goes, names the step after the command (when anything changed) and closes
// the group, so that the command is one undo step under its own name.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Range.h"

#include <QString>

namespace orvane {

class DocumentEditingTextView;
class TextStorage;

class EditorTextChanges {
public:
    /// `actionNameKey`: the string-table key of the undo step's name; empty leaves
    /// the name to the changes themselves.
    EditorTextChanges(TextStorage &storage, DocumentEditingTextView &view, QString actionNameKey);
    ~EditorTextChanges();
    EditorTextChanges(const EditorTextChanges &) = delete;
    EditorTextChanges &operator=(const EditorTextChanges &) = delete;

    /// Replaces `range` with `replacement`; false, with nothing changed or
    /// announced, when the editor refuses.
    bool replace(platform::Range range, const platform::AttributedString &replacement);
    /// Replaces `range` when the editor agrees, and announces the change either way.
    bool replaceAnnouncingAlways(platform::Range range, const platform::AttributedString &replacement);
    bool insert(uint64_t location, const platform::AttributedString &text)
    {
        return replace(platform::Range{location, 0}, text);
    }
    bool remove(platform::Range range) { return replace(range, platform::AttributedString()); }

    /// Tells the editor that the attributes of `range` are about to change (a
    /// tag's look, not its character); the answer is the editor's.
    bool noteAttributesChange(platform::Range range);
    /// Counts a change made outside the text (a tag's scope) for the step's name.
    void noteChange() { m_changed = true; }
    bool hasChanged() const { return m_changed; }

    /// The attributes of the character at `index` without the attachment; the
    /// last character stands for the end of the text; none for an empty text.
    platform::Attributes characterAttributes(uint64_t index) const;
    /// The editor's typing attributes without the attachment.
    platform::Attributes typingAttributes() const;

private:
    bool change(platform::Range range, const platform::AttributedString &replacement, bool announceRefused);

    TextStorage &m_storage;
    DocumentEditingTextView &m_view;
    QString m_actionNameKey;
    bool m_changed = false;
};

} // namespace orvane
