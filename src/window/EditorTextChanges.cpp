/*
 * Groups one command's text changes into one undo step: the constructor opens a group on the
 * view's undo manager and the destructor names and closes it. Each change goes through the view's
 * shouldChangeTextInRange, then one editing batch on the storage, then didChangeText. m_changed
 * records whether any change was accepted.
 */
#include "window/EditorTextChanges.h"

#include "document/TextStorage.h"
#include "platform/foundation/UndoManager.h"
#include "window/DocumentEditingTextView.h"

#include <algorithm>

namespace orvane {

using platform::AttributedString;
using platform::Attributes;
using platform::Range;

EditorTextChanges::EditorTextChanges(TextStorage &storage, DocumentEditingTextView &view, QString actionNameKey)
    : m_storage(storage), m_view(view), m_actionNameKey(std::move(actionNameKey))
{
    if (platform::UndoManager *manager = m_view.undoManager())
        manager->beginUndoGrouping();
}

EditorTextChanges::~EditorTextChanges()
{
    platform::UndoManager *manager = m_view.undoManager();
    if (!manager)
        return;
    // With nothing changed, the group is closed without a name.
    if (m_changed)
        manager->setActionNameKey(m_actionNameKey);
    manager->endUndoGrouping();
}

bool EditorTextChanges::change(Range range, const AttributedString &replacement, bool announceRefused)
{
    // The plain text of the change: an empty string (not a null one, which would
    // mean that only attributes change) for a deletion.
    const QString string = replacement.string().isNull() ? QStringLiteral("") : replacement.string();
    // A refused change leaves m_changed as it was, so a command made only of refusals gets no
    // name.
    if (!m_view.shouldChangeTextInRange(range, string)) {
        if (announceRefused)
            m_view.didChangeText();
        return false;
    }
    m_storage.beginEditing();
    m_storage.replaceCharacters(range, replacement);
    m_storage.endEditing();
    m_changed = true;
    m_view.didChangeText();
    return true;
}

bool EditorTextChanges::replace(Range range, const AttributedString &replacement)
{
    return change(range, replacement, false);
}

bool EditorTextChanges::replaceAnnouncingAlways(Range range, const AttributedString &replacement)
{
    return change(range, replacement, true);
}

bool EditorTextChanges::noteAttributesChange(Range range)
{
    // The null string tells the view that only attributes change, unlike the empty string that
    // change passes for a deletion.
    const bool agreed = m_view.shouldChangeTextInRange(range, QString());
    m_changed = m_changed || agreed;
    return agreed;
}

Attributes EditorTextChanges::characterAttributes(uint64_t index) const
{
    const AttributedString &text = m_storage.realStorage();
    if (text.length() == 0)
        return {};
    // The index is clamped to the last character: in a 5-character text, index 5 or more reads
    // character 4.
    Attributes attributes = text.attributesAt(std::min<uint64_t>(index, text.length() - 1));
    attributes.remove(platform::AttributeName::Attachment);
    return attributes;
}

Attributes EditorTextChanges::typingAttributes() const
{
    Attributes attributes = m_view.typingAttributes();
    attributes.remove(platform::AttributeName::Attachment);
    return attributes;
}

} // namespace orvane
