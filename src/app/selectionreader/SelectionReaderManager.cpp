/*
 * Runs the selection reader through one shared manager. displayAndReadAloudText opens the reader
 * document on first use, replaces its whole text with the given text, puts the caret at the start
 * and starts speech in its window. The manager keeps that document in m_document, together with
 * the signal connections and the save observer set up for it. Switching the document to editing,
 * saving it or closing it all end in releaseCurrentSelectionReaderDocument, which drops those
 * links and the reference, so the next text opens a fresh reader. Editing and saving also hand the
 * document to the document controller's list.
 */
#include "SelectionReaderManager.h"

#include "app/SettingsController.h"
#include "app/controller/AppController.h"
#include "document/DocumentController.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "speech/SpeechController.h"
#include "window/DocumentEditingTextView.h"
#include "window/MainWindowController.h"
#include "window/WindowReadingController.h"

#include <QCoreApplication>

namespace orvane {

namespace {

platform::NotificationCenter &center()
{
    return platform::NotificationCenter::defaultCenter();
}

} // namespace

SelectionReaderManager::SelectionReaderManager(QObject *parent) : QObject(parent)
{
    // The reader is in no document list: it closes itself before the program ends.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // The pointer is copied first because closing can reach
        // releaseCurrentSelectionReaderDocument through the closed connection, which resets
        // m_document; the local copy keeps the document alive until close returns.
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (const std::shared_ptr<Document> document = m_document)
                document->close();
        });
    }
}

SelectionReaderManager::~SelectionReaderManager()
{
    // Removes the save observer and the signal connections before the object goes, so neither can
    // call back into a destroyed manager.
    releaseCurrentSelectionReaderDocument();
}

SelectionReaderManager *SelectionReaderManager::sharedManager()
{
    // Made once (thread-safe), it goes with the application.
    static SelectionReaderManager *const manager = new SelectionReaderManager(QCoreApplication::instance());
    return manager;
}

MainWindowController *SelectionReaderManager::currentMainWindowController() const
{
    // Null when there is no reader, when no controller was made, or when the controller is not a
    // MainWindowController.
    return m_document ? qobject_cast<MainWindowController *>(m_document->mainWindowController()) : nullptr;
}

QString SelectionReaderManager::displayNameForNewDocument(const Document &document)
{
    const QString base = document.defaultDraftName();
    // Without a shared controller the plain default name is returned. With one, a name already
    // held by an open document gets " 2", " 3" and so on.
    if (auto *controller = platform::DocumentControllerBase::sharedDocumentController())
        return controller->uniqueDraftName(base);
    return base;
}

void SelectionReaderManager::openReaderDocument()
{
    AppController *app = AppController::appController();
    DocumentController *controller = app ? app->documentController() : nullptr;
    // Without a controller nothing is made, m_document stays null, and displayAndReadAloudText
    // returns at its second check.
    if (!controller)
        return;
    platform::Error error;
    auto document = std::dynamic_pointer_cast<Document>(
        controller->makeUntitledDocumentOfType(platform::DocumentTypeIds::Native, &error));
    // A null result covers both a failed make and a made document that is not a Document; either
    // way m_document stays null.
    if (!document) {
        OV_LOG(QStringLiteral("The selection reader cannot make its document: %1").arg(error.toString()));
        return;
    }
    m_document = document;
    // Set before the editingChanged connection exists. A new Document starts in edit mode, so this
    // false is a real change, but it cannot trigger documentDidSwitchToEditing.
    document->setEditing(false);
    // Only a switch to true hands the reader over; switching back to false does nothing here.
    m_connections << connect(document.get(), &Document::editingChanged, this, [this](bool editing) {
        if (editing)
            documentDidSwitchToEditing();
    });
    // If no window factory is set, no controller is made, and the title and text-view steps below
    // are skipped.
    document->makeWindowControllers();
    if (MainWindowController *window = currentMainWindowController())
        window->setOverriddenDocumentWindowTitle(platform::localized(QStringLiteral("Selection Reader")));
    document->showWindows();
    // The window closes with its document.
    m_connections << connect(document.get(), &platform::DocumentBase::closed, this,
                             &SelectionReaderManager::releaseCurrentSelectionReaderDocument);
    // The document is passed as the sender filter, so saves of other documents do not reach
    // documentDidSaved.
    center().addObserver(this, Document::DidSaveNotification, document.get(),
                         [this](const platform::Notification &) { documentDidSaved(); });
}

void SelectionReaderManager::displayAndReadAloudText(const QString &text)
{
    if (!m_document)
        openReaderDocument();
    // Still null when openReaderDocument could not make the document; nothing is shown or read.
    if (!m_document)
        return;
    AppController *app = AppController::appController();
    const platform::AttributedString attributed(text, app->settingsController()->defaultDocumentTypingAttributes());
    TextStorage &storage = m_document->textStorage();
    storage.beginEditing();
    // Replaces everything from 0 to the current length; on the first call that range is empty, so
    // this only inserts. It goes straight to the storage rather than through
    // Document::setTextStorage, which registers an undo.
    storage.replaceCharacters(platform::Range{0, storage.length()}, attributed);
    storage.endEditing();

    MainWindowController *window = currentMainWindowController();
    if (!window || !window->textView())
        return;
    // Empty range at 0 puts the caret at the start and scrolls to the top.
    window->textView()->setSelectedRange(platform::Range{0, 0});
    window->textView()->scrollRangeToVisible(platform::Range{0, 0});
    // Reading, rewinding or fast-forwarding stops first; a silent step goes on
    // and the play command below acts on it.
    if (SpeechController *speech = app->existingSpeechController()) {
        const auto state = speech->state();
        if (state == SpeechControllerStatePlaying || state == SpeechControllerStateRewind ||
            state == SpeechControllerStateForward)
            speech->stop();
    }
    window->readingController()->playOrStopSpeech(this);
}

void SelectionReaderManager::documentDidSwitchToEditing()
{
    // Held locally because releaseCurrentSelectionReaderDocument at the end resets m_document.
    const std::shared_ptr<Document> document = m_document;
    MainWindowController *window = currentMainWindowController();
    auto *controller = platform::DocumentControllerBase::sharedDocumentController();
    if (!document || !controller)
        return;
    // The text goes out and comes back as the user's own edit: undoable, and the
    // document counts as changed.
    const platform::AttributedString text = document->textStorage().realStorage();
    TextStorage &storage = document->textStorage();
    storage.beginEditing();
    storage.replaceCharacters(platform::Range{0, storage.length()}, QString());
    storage.endEditing();
    // Named before addDocument, for example with " 2" when another open document already has the
    // default draft name.
    document->setDisplayName(displayNameForNewDocument(*document));
    controller->addDocument(document);
    if (window && window->textView()) {
        platform::TextView *view = window->textView();
        view->setEditable(true);
        // If the view refuses the change, the text is not inserted again and the handed-over
        // document stays empty.
        if (view->shouldChangeTextInRange(platform::Range{0, 0}, text.string())) {
            storage.beginEditing();
            storage.insert(text, 0);
            storage.endEditing();
            view->didChangeText();
        }
        // An empty override replaces the "Selection Reader" title set in openReaderDocument.
        window->setOverriddenDocumentWindowTitle(QString());
    }
    // The document now belongs to the controller's list; the manager drops its links, so the next
    // text opens a new reader.
    releaseCurrentSelectionReaderDocument();
}

void SelectionReaderManager::documentDidSaved()
{
    const std::shared_ptr<Document> document = m_document;
    if (auto *controller = platform::DocumentControllerBase::sharedDocumentController())
        controller->addDocument(document);
    if (MainWindowController *window = currentMainWindowController())
        window->setOverriddenDocumentWindowTitle(QString());
    releaseCurrentSelectionReaderDocument();
}

void SelectionReaderManager::releaseCurrentSelectionReaderDocument()
{
    // Removes every observation this manager registered. The document reference is dropped last,
    // after the connections that capture this.
    center().removeObserver(this);
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_document.reset();
}

} // namespace orvane
