/*
 * Adapts a document window's text view to the replace-all's editor interface, forwarding the
 * ask-before and tell-after calls to that view.
 */
#include "findreplace/palette/DocumentTextEditor.h"

#include "document/Document.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"

namespace orvane {

DocumentTextEditor::DocumentTextEditor(platform::TextView *view) : m_view(view) {}

std::unique_ptr<FindReplaceTextEditor> DocumentTextEditor::forDocument(Document &document)
{
    auto *controller = qobject_cast<MainWindowController *>(document.mainWindowController());
    platform::TextView *view = controller ? controller->textView() : nullptr;
    // Refused when the window's view shows some other storage, so edits are only recorded on the
    // view of the document being changed.
    if (!view || view->textStorage() != &document.textStorage())
        return nullptr;
    return std::make_unique<DocumentTextEditor>(view);
}

bool DocumentTextEditor::shouldChangeTextInRange(platform::Range range, const QString &replacement)
{
    return m_view && m_view->shouldChangeTextInRange(range, replacement);
}

void DocumentTextEditor::didChangeText()
{
    if (m_view)
        m_view->didChangeText();
}

} // namespace orvane
