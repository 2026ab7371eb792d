#pragma once
// What the document editor asks of and tells its owner (the document window):
// the document background colour chosen from a colour control, whether font and
// colour panel changes may apply, and the default typing font and colour. Only
// the first operation is required; the others answer as an absent operation
// would (allow, none). Main thread only.
#include "platform/foundation/Color.h"
#include "platform/foundation/FontDescriptor.h"

#include <optional>

namespace orvane {

class DocumentEditingTextView;

class DocumentEditingTextViewDelegete {
public:
    virtual ~DocumentEditingTextViewDelegete() = default;

    /// The document background colour was changed from a colour control.
    virtual void documentEditingTextViewDidChangeDocumentBackgroundColor(DocumentEditingTextView &view,
                                                                         const platform::Color &color) = 0;
    /// False refuses a font-panel change.
    virtual bool documentEditingTextViewShouldChangeFont(DocumentEditingTextView &) { return true; }
    /// False refuses a colour-panel change of the text colour.
    virtual bool documentEditingTextViewShouldChangeColor(DocumentEditingTextView &) { return true; }
    /// The font of text without one.
    virtual std::optional<platform::FontDescriptor> documentEditingTextViewDefaultTypingFont(DocumentEditingTextView &)
    {
        return std::nullopt;
    }
    /// The default text colour.
    virtual std::optional<platform::Color> documentEditingTextViewDefaultTypingForegroundColor(DocumentEditingTextView &)
    {
        return std::nullopt;
    }
};

} // namespace orvane
