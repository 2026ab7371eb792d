/*
 * Ties a DocumentControllerBase to the application's windows. It opens documents and reports their
 * failures. It installs the close reviewer that sends DocumentBase closes through
 * DocumentActions::canClose, and drops a document's saved version when the controller removes it.
 * It mirrors the recent-documents list into UserDefaults. Errors are queued, and each alert opens
 * only after the previous one was dismissed.
 */
#include "DocumentCoordinator.h"

#include "DocumentActions.h"
#include "DocumentAlerts.h"
#include "DocumentPanels.h"
#include "WindowController.h"

#include "platform/documents/DocumentControllerBase.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QMainWindow>

namespace orvane::platform {

namespace {

QPointer<DocumentCoordinator> &sharedCoordinator()
{
    // A QPointer, so shared() gives null once the coordinator is destroyed.
    static QPointer<DocumentCoordinator> coordinator;
    return coordinator;
}

} // namespace

DocumentCoordinator::DocumentCoordinator(DocumentControllerBase &controller, UserDefaults *recentStore,
                                         const QString &savedVersionsFolder, QObject *parent)
    : QObject(parent), m_controller(controller), m_recentStore(recentStore), m_versions(savedVersionsFolder),
      m_autosave(std::make_unique<AutosaveScheduler>(controller, m_versions))
{
    // Only the first coordinator registers as shared; a later one does not replace it.
    if (!sharedCoordinator())
        sharedCoordinator() = this;
    // The reviewer captures nothing, so it stays valid whichever coordinator installed it.
    DocumentBase::setCloseReviewer([](DocumentBase &document, std::function<void(bool)> answer) {
        DocumentActions::canClose(document, windowForDocument(&document), std::move(answer));
    });
    // A document that went away takes its saved version with it (the close
    // prompt has put the file back or the user saved).
    connect(&controller, &DocumentControllerBase::documentRemoved, this,
            [this](DocumentBase *document) { m_versions.discard(document); });
    // Loaded before the connection below, so any recentDocumentsChanged emitted by this initial
    // load does not trigger storeRecentDocuments.
    loadRecentDocuments();
    connect(&controller, &DocumentControllerBase::recentDocumentsChanged, this,
            &DocumentCoordinator::storeRecentDocuments);
}

DocumentCoordinator::~DocumentCoordinator()
{
    // Only the registered coordinator clears the shared slot and the close reviewer.
    if (sharedCoordinator() == this) {
        sharedCoordinator() = nullptr;
        DocumentBase::setCloseReviewer({});
    }
}

DocumentCoordinator *DocumentCoordinator::shared()
{
    return sharedCoordinator();
}

// ---- Opening

void DocumentCoordinator::newDocument()
{
    Error error;
    if (!m_controller.openUntitledDocument(true, &error))
        presentError(frontDocumentWindow(), error);
}

void DocumentCoordinator::openDocumentWithPanel(QWidget *window)
{
    QPointer<DocumentCoordinator> guard(this);
    // The result is dropped if the coordinator was destroyed while the panel was open; an empty
    // list means the panel was cancelled.
    DocumentPanels::runOpenPanel(window, *m_controller.typeRegistry(), [guard](const QList<QUrl> &urls) {
        if (guard && !urls.isEmpty())
            guard->openUrls(urls);
    });
}

void DocumentCoordinator::openUrls(const QList<QUrl> &urls, std::function<void(int)> done)
{
    // State shared by one batch: pending counts opens not yet answered, opened counts successes,
    // and errors wait until every open has answered.
    struct Run {
        int pending = 0;
        int opened = 0;
        std::vector<Error> errors;
        std::function<void(int)> done;
    };
    // Shared by every per-URL callback; whichever answers last finishes the batch.
    auto run = std::make_shared<Run>();
    run->pending = int(urls.size());
    run->done = std::move(done);
    QPointer<DocumentCoordinator> guard(this);
    // The caller hears first (it may open a window), then the errors show over
    // the front document window.
    auto finish = [guard](const std::shared_ptr<Run> &r) {
        // done gets the number opened. For three URLs with one failure it gets 2, and then one
        // error is queued.
        if (r->done)
            r->done(r->opened);
        if (!guard)
            return;
        for (const Error &error : r->errors)
            guard->presentError(guard->frontDocumentWindow(), error);
    };
    // With no URLs no callback would ever run, so the batch finishes at once with 0.
    if (urls.isEmpty()) {
        finish(run);
        return;
    }
    for (const QUrl &url : urls) {
        m_controller.openDocument(url, true,
                                  [run, finish](const DocumentControllerBase::DocumentPtr &document, bool,
                                                const Error &error) {
                                      if (document)
                                          ++run->opened;
                                      else
                                          run->errors.push_back(error);
                                      if (--run->pending == 0)
                                          finish(run);
                                  });
    }
}

QWidget *DocumentCoordinator::frontDocumentWindow() const
{
    // The active window is used when a WindowController owns it. Otherwise the search runs from
    // the end of the documents list for one with a loaded window.
    if (WindowController::controllerForWidget(QApplication::activeWindow()))
        return QApplication::activeWindow();
    const auto &documents = m_controller.documents();
    for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
        if (QWidget *window = windowForDocument(it->get()))
            return window;
    }
    return nullptr;
}

// ---- Closing

void DocumentCoordinator::closeAllDocuments(std::function<void(bool)> done)
{
    m_controller.closeAllDocuments(std::move(done));
}

QWidget *DocumentCoordinator::windowForDocument(const DocumentBase *document)
{
    // Uses the first of the document's controllers whose window is loaded; null when none has one.
    for (WindowController *controller : WindowController::controllersForDocument(document)) {
        if (controller->isWindowLoaded())
            return controller->window();
    }
    return nullptr;
}

// ---- Errors

void DocumentCoordinator::presentError(QWidget *window, const Error &error, std::function<void()> done)
{
    // willPresentError lets the controller adjust the error before it is queued. hadWindow records
    // whether a window was given, so a window destroyed later can be told apart from none.
    m_errors.push_back(PendingError{window, window != nullptr, m_controller.willPresentError(error), std::move(done)});
    // While an alert is showing, the error waits; showNextError picks it up when that alert is
    // dismissed.
    if (!m_showingError)
        showNextError();
}

void DocumentCoordinator::showNextError()
{
    if (m_errors.empty()) {
        // Clearing the flag lets the next presentError show at once.
        m_showingError = false;
        return;
    }
    PendingError next = std::move(m_errors.front());
    m_errors.pop_front();
    m_showingError = true;
    // A window that went away meanwhile: the alert shows on its own.
    QWidget *window = next.hadWindow && next.window ? next.window.data() : QApplication::activeWindow();
    // Emitted as each alert opens, not when the error is queued.
    emit errorPresented(next.error);
    QPointer<DocumentCoordinator> guard(this);
    // The caller's done runs before the next queued error opens; the guard stops the chain if the
    // coordinator was destroyed.
    DocumentAlerts::presentError(window, next.error, [guard, done = std::move(next.done)] {
        if (done)
            done();
        if (guard)
            guard->showNextError();
    });
}

// ---- Recent documents

void DocumentCoordinator::loadRecentDocuments()
{
    if (!m_recentStore)
        return;
    QList<QUrl> urls;
    // Entries are local paths and empty ones are skipped: ["/a/x.txt", ""] gives one URL.
    const QVariantList stored = m_recentStore->arrayForKey(RecentDocumentsKey);
    for (const QVariant &entry : stored) {
        const QString path = entry.toString();
        if (!path.isEmpty())
            urls << QUrl::fromLocalFile(path);
    }
    m_controller.setRecentDocumentUrls(urls);
}

void DocumentCoordinator::storeRecentDocuments()
{
    if (!m_recentStore)
        return;
    QVariantList paths;
    for (const QUrl &url : m_controller.recentDocumentUrls())
        paths << url.toLocalFile();
    m_recentStore->setObject(RecentDocumentsKey, paths);
}

void DocumentCoordinator::clearRecentDocuments()
{
    // The store changes through the recentDocumentsChanged connection when the controller emits
    // it.
    m_controller.clearRecentDocuments();
}

} // namespace orvane::platform
