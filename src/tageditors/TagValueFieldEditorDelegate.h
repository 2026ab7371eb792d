#pragma once

namespace orvane {

class TagValueFieldEditor;

/// Who closes the popover when Return is pressed in a tag value field.
class TagValueFieldEditorDelegate {
public:
    virtual ~TagValueFieldEditorDelegate() = default;
    /// Return ended the field's editing: close the popover.
    virtual void popoverShouldBeClosedForTagValueFieldEditor(TagValueFieldEditor &fieldEditor) = 0;
};

} // namespace orvane
