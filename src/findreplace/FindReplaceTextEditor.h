#pragma once
// The editor of a document as the replace-all uses it: asked once before the
// change (it records the change for undo, or refuses it) and told once after it.
// The window layer gives one for a document shown in a document window.
#include "platform/foundation/Range.h"

#include <QString>

namespace orvane {

class FindReplaceTextEditor {
public:
    virtual ~FindReplaceTextEditor() = default;
    /// Whether `range` of the document's text may be replaced by text whose plain
    /// characters are `replacement`; on yes the change is recorded for undo.
    virtual bool shouldChangeTextInRange(platform::Range range, const QString &replacement) = 0;
    /// The change has been made in the document's text storage.
    virtual void didChangeText() = 0;
};

} // namespace orvane
