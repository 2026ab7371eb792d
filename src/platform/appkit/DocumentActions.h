#pragma once
// What the user does to one document from its window: save (asking for a place
// when it has none), save under another name or type, save a copy, revert to the
// saved version, and the question before an edited document closes. Failures are
// shown to the user over the window; a failed save leaves the document edited and
// its old file whole. Main thread only; the flows answer through callbacks
// because panels and alerts are window-modal.
#include <functional>

class QWidget;

namespace orvane::platform {

class DocumentBase;

class DocumentActions {
public:
    using Done = std::function<void(bool succeeded)>;

    /// Saves to the document's file; a document without one goes through saveAs.
    static void save(DocumentBase &document, QWidget *window, Done done = {});
    /// Asks for a place and a type (the save panel), then saves there; the
    /// document moves to the new file. The original file gets back its last
    /// deliberately saved content (changes autosaved into it go with the document).
    static void saveAs(DocumentBase &document, QWidget *window, Done done = {});
    /// Asks for a place and one of the copy types, then writes a copy; the
    /// document itself does not change.
    static void saveTo(DocumentBase &document, QWidget *window, Done done = {});
    /// After confirmation, reads the last deliberately saved content again.
    static void revertToSaved(DocumentBase &document, QWidget *window, Done done = {});
    /// Whether the document may close: yes when it is not edited; otherwise the
    /// user chooses Save (the document closes once saved), Don't Save (the file
    /// keeps its last deliberately saved content) or Cancel.
    static void canClose(DocumentBase &document, QWidget *window, std::function<void(bool shouldClose)> answer);
};

} // namespace orvane::platform
