#pragma once
// The text storage of a document: the attributed text with its control tags that
// the window edits, the print view lays out, the speech engine reads and the
// package stores. Every change goes through the storage's operations, which
// report it to the attached observers (the editor's layout, a print view).
//
// realStorage() hands out the text itself for reading (the package writer, the
// exports, the speech engine, the find/replace palette); it is read-only so that
// no change can bypass the edit reports.
//
// Main thread, except that a document being read fills its storage before anyone
// else sees it, and an asynchronous save reads it before the user may go on.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/TextStorage.h"

#include <optional>

namespace orvane {

class TextStorage : public platform::TextStorage {
public:
    /// An empty text, with the layout invalidated (nobody is attached yet).
    TextStorage();

    /// The real text itself, not a copy.
    const platform::AttributedString &realStorage() const { return attributedString(); }

    /// Replaces the characters keeping the given text's attributes, with
    /// shouldUseRealAttributes set during the call (restored afterwards).
    bool replaceCharacters(platform::Range range, const platform::AttributedString &string) override;
    using platform::TextStorage::replaceCharacters;

    /// Replaces the whole text inside one editing batch: one edit report.
    void replaceRealStorageWithAttributedString(const platform::AttributedString &string);

    /// Set by the editing text view around its edit checks.
    bool shouldUseRealAttributes() const { return m_shouldUseRealAttributes; }
    void setShouldUseRealAttributes(bool flag) { m_shouldUseRealAttributes = flag; }

    /// The default typing attributes given by the document window; none until set.
    const std::optional<platform::Attributes> &defaultTextAttributes() const { return m_defaultTextAttributes; }
    void setDefaultTextAttributes(const std::optional<platform::Attributes> &attributes)
    {
        m_defaultTextAttributes = attributes;
    }

    /// Tells every attached observer that the attributes of the whole text changed
    /// (an attributes edit over the whole text, no change in length), so that each
    /// lays the whole text out again.
    void invalidateTextLayout();

private:
    bool m_shouldUseRealAttributes = false;
    std::optional<platform::Attributes> m_defaultTextAttributes;
};

} // namespace orvane
