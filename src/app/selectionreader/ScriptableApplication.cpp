/*
 * Makes a new untitled document for text handed in by a script or the session bus. It fetches the
 * document controller, makes a native document and registers it, then makes its window
 * controllers. When a text view exists, it inserts the text with the default typing attributes at
 * the start. The window is shown at the end.
 */
#include "ScriptableApplication.h"

#include "app/SettingsController.h"
#include "app/controller/AppController.h"
#include "document/Document.h"
#include "document/DocumentController.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/foundation/Log.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"

namespace orvane {

void ScriptableApplication::handleMakeUntitledDocumentWithTextScriptCommand(const QVariantMap &evaluatedArguments)
{
    AppController *app = AppController::appController();
    DocumentController *controller = app ? app->documentController() : nullptr;
    // Without an application or a document controller, the text is dropped silently.
    if (!controller)
        return;
    const QString text = evaluatedArguments.value(TextContentKey).toString();
    platform::Error error;
    const auto made = controller->makeUntitledDocumentOfType(platform::DocumentTypeIds::Native, &error);
    // Anything that is not a Document is logged with the controller's error and discarded.
    auto *document = dynamic_cast<Document *>(made.get());
    if (!document) {
        OV_LOG(QStringLiteral("No document for the script's text: %1").arg(error.toString()));
        return;
    }
    controller->addDocument(made);
    document->makeWindowControllers();
    if (auto *window = qobject_cast<MainWindowController *>(document->mainWindowController())) {
        // The returned window is not used; the text view is asked for only after this call.
        window->window();
        platform::TextView *view = window->textView();
        if (view && !text.isEmpty()) {
            const platform::AttributedString attributed(text,
                                                        app->settingsController()->defaultDocumentTypingAttributes());
            // Makes the view editable for the insert so that shouldChangeTextInRange can accept it
            // even when the view is read-only; the previous state is restored afterwards.
            const bool wasEditable = view->isEditable();
            view->setEditable(true);
            // When the view refuses the change, nothing is inserted, but the window is still
            // shown.
            if (view->shouldChangeTextInRange(platform::Range{0, 0}, text)) {
                TextStorage &storage = document->textStorage();
                storage.beginEditing();
                storage.insert(attributed, 0);
                storage.endEditing();
                view->didChangeText();
            }
            view->setEditable(wasEditable);
        }
        if (view) {
            // Places the caret at the start and scrolls to the top, even when the text is empty.
            view->setSelectedRange(platform::Range{0, 0});
            view->scrollRangeToVisible(platform::Range{0, 0});
        }
    }
    document->showWindows();
}

} // namespace orvane
