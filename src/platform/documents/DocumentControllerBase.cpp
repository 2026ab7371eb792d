/*
 * Makes documents through factories matched to types, opens files, keeps the list of open
 * documents and closes them one by one, and keeps the recent-documents list. Documents are held
 * through shared pointers whose deleter defers deletion with deleteLater. Opening names each file
 * by its canonical path key: it returns an already open document, merges requests for a file still
 * being read, and reads on a worker thread when the document allows it, then binds the result on
 * the main thread. The first controller constructed becomes the shared one until it is destroyed.
 * Recent-list changes go through recentDidChange, which persists them before signalling.
 */
#include "DocumentControllerBase.h"

#include "DocumentError.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UndoManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace orvane::platform {

namespace {

/// Documents are QObjects of the main thread: whichever thread lets go of the
/// last reference, the object is deleted there, after the current event.
DocumentControllerBase::DocumentPtr share(std::unique_ptr<DocumentBase> document)
{
    // deleteLater defers deletion to the event loop of the document's thread. With no application
    // object there is no loop, so the document is deleted directly.
    return DocumentControllerBase::DocumentPtr(document.release(), [](DocumentBase *d) {
        if (QCoreApplication::instance())
            d->deleteLater();
        else
            delete d;
    });
}

QPointer<DocumentControllerBase> &sharedController()
{
    // The QPointer clears itself when the controller is destroyed, so a stale controller is never
    // returned.
    static QPointer<DocumentControllerBase> controller;
    return controller;
}

} // namespace

DocumentControllerBase::DocumentControllerBase(std::shared_ptr<const DocumentTypeRegistry> types, QObject *parent)
    : QObject(parent), m_types(types ? std::move(types) : DocumentTypeRegistry::standard())
{
    // Only the first controller becomes shared; later ones do not replace it.
    if (!sharedController())
        sharedController() = this;
}

DocumentControllerBase *DocumentControllerBase::sharedDocumentController()
{
    return sharedController();
}

DocumentControllerBase::~DocumentControllerBase()
{
    if (sharedController() == this)
        sharedController() = nullptr;
    // Documents may still be held elsewhere; disconnecting keeps their signals from reaching a
    // destroyed controller.
    for (const DocumentPtr &document : m_documents)
        disconnect(document.get(), nullptr, this, nullptr);
}

// ---- Document classes

void DocumentControllerBase::registerDocumentFactory(const QString &type, DocumentFactory factory)
{
    // Registrations are appended; makeDocumentForType searches from the newest, so later ones win.
    m_factories.emplace_back(type, std::move(factory));
}

void DocumentControllerBase::setDefaultDocumentFactory(DocumentFactory factory)
{
    m_defaultFactory = std::move(factory);
}

QString DocumentControllerBase::defaultType() const
{
    if (!m_defaultType.isEmpty())
        return m_defaultType;
    const QStringList writable = m_types->writableTypes();
    // With neither an explicit default nor any writable type, the result is empty.
    return writable.isEmpty() ? QString() : writable.first();
}

DocumentControllerBase::OpenPolicy DocumentControllerBase::openPolicyForType(const QString &type) const
{
    const DocumentType *t = m_types->type(type);
    // Only Editor types open in place; any other role, or an unknown type, is imported as an
    // untitled document.
    return t && t->role == DocumentRole::Editor ? OpenPolicy::InPlace : OpenPolicy::ImportAsUntitled;
}

QString DocumentControllerBase::typeForContentsOfUrl(const QUrl &url, Error *error) const
{
    if (!url.isLocalFile()) {
        setError(error, DocumentError::reading(DocumentErrorCode::ReadUnsupportedScheme, url.toString()));
        return {};
    }
    return m_types->readableTypeForFile(url.toLocalFile(), error);
}

DocumentControllerBase::DocumentPtr DocumentControllerBase::makeDocumentForType(const QString &type, Error *error)
{
    const DocumentFactory *factory = nullptr;
    // The newest factory whose type the requested type conforms to is chosen. With factories for
    // "text" and then "markdown", "markdown" gets the second, and a type conforming only to "text"
    // gets the first.
    for (auto it = m_factories.rbegin(); it != m_factories.rend() && !factory; ++it) {
        if (it->second && m_types->conformsTo(type, it->first))
            factory = &it->second;
    }
    if (!factory && m_defaultFactory)
        factory = &m_defaultFactory;
    // A factory that returns null counts as an unknown type, the same as having no factory.
    std::unique_ptr<DocumentBase> document = factory ? (*factory)(type) : nullptr;
    if (!document) {
        setError(error, DocumentError::reading(DocumentErrorCode::ReadUnknownType, QString()));
        return nullptr;
    }
    // The document gets the controller's registry, so both answer type questions alike.
    document->setTypeRegistry(m_types);
    return share(std::move(document));
}

// ---- Making documents

DocumentControllerBase::DocumentPtr DocumentControllerBase::makeUntitledDocumentOfType(const QString &type,
                                                                                      Error *error)
{
    DocumentPtr document = makeDocumentForType(type, error);
    if (document)
        document->setFileType(type);
    return document;
}

DocumentControllerBase::DocumentPtr DocumentControllerBase::makeDocumentWithContentsOfUrl(const QUrl &url,
                                                                                         const QString &type,
                                                                                         Error *error)
{
    DocumentPtr document = makeDocumentForType(type, error);
    if (!document)
        return nullptr;
    // The read error is collected separately and handed to the caller only on failure.
    Error readError;
    if (!readDocument(document, url, type, &readError)) {
        setError(error, readError);
        return nullptr;
    }
    return document;
}

bool DocumentControllerBase::readDocument(const DocumentPtr &document, const QUrl &url, const QString &type,
                                          Error *error)
{
    // Reading sets up the document; none of it is an undoable user change.
    document->undoManager()->disableUndoRegistration();
    const bool ok = document->readFromUrl(url, type, error);
    // Registration is enabled again before binding, so edits after opening are recorded.
    document->undoManager()->enableUndoRegistration();
    return finishReading(document, url, type, ok, error);
}

bool DocumentControllerBase::finishReading(const DocumentPtr &document, const QUrl &url, const QString &type, bool ok,
                                           Error *error)
{
    if (!ok) {
        if (error && error->isNull())
            *error = DocumentError::reading(DocumentErrorCode::ReadUnknown, url.toLocalFile());
        OV_LOG(QStringLiteral("Failed to open %1: %2").arg(url.toLocalFile(), error ? error->toString() : QString()));
        return false;
    }
    // An imported document takes the default writable type rather than the foreign type it was
    // read from.
    if (openPolicyForType(type) == OpenPolicy::InPlace)
        document->bindToOpenedFile(url, type);
    else
        document->becomeUntitledImport(defaultType());
    // Clears anything the reader pushed, so the new document starts with no undo history.
    document->undoManager()->removeAllActions();
    return true;
}

// ---- Opening

DocumentControllerBase::DocumentPtr DocumentControllerBase::openUntitledDocument(bool display, Error *error)
{
    DocumentPtr document = makeUntitledDocumentOfType(defaultType(), error);
    if (!document)
        return nullptr;
    // addDocument gives a draft left with the default name a unique one.
    addDocument(document);
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
    return document;
}

void DocumentControllerBase::openDocument(const QUrl &url, bool display, OpenCompletion completion)
{
    // fail is only called before the completion is moved into the pending entry.
    auto fail = [&](const Error &error) {
        if (completion)
            completion(nullptr, false, error);
    };
    if (!url.isLocalFile())
        return fail(DocumentError::reading(DocumentErrorCode::ReadUnsupportedScheme, url.toString()));
    // An already open file is not read again; its completion gets true as the second argument.
    if (DocumentPtr existing = documentForUrl(url)) {
        if (display)
            existing->showWindows();
        if (completion)
            completion(existing, true, Error{});
        return;
    }
    const QString key = pathKey(url);
    // A file still being read merges this request. display is ORed in, and every completion runs
    // when the read ends.
    if (auto pending = m_pendingOpens.find(key); pending != m_pendingOpens.end()) {
        pending->display = pending->display || display;
        pending->completions.push_back(std::move(completion));
        return;
    }
    Error error;
    const QString type = typeForContentsOfUrl(url, &error);
    if (type.isEmpty())
        return fail(error);
    DocumentPtr document = makeDocumentForType(type, &error);
    if (!document)
        return fail(error);
    // The entry is registered before reading, so requests arriving during a worker read join it.
    m_pendingOpens.insert(key, PendingOpen{display, {std::move(completion)}});

    if (!document->canConcurrentlyReadDocumentsOfType(type)) {
        const bool read = readDocument(document, url, type, &error);
        finishOpening(key, read ? document : nullptr, url, read ? Error{} : error);
        return;
    }
    // Registration is disabled here and enabled again in the queued lambda, so the undo manager is
    // touched only on the main thread.
    document->undoManager()->disableUndoRegistration();
    // Nobody sees the document until it is read, so the worker may fill it. The
    // last reference comes back to the main thread with the result.
    QPointer<DocumentControllerBase> guard(this);
    QThreadPool::globalInstance()->start([document = std::move(document), url, type, key, guard]() mutable {
        Error readError;
        const bool ok = document->readFromUrl(url, type, &readError);
        QCoreApplication *app = QCoreApplication::instance();
        // With no application the document is simply released on the worker; the deleter then
        // deletes it directly.
        if (!app)
            return;
        // The queued call runs on the main thread and takes the document with it, so its last
        // reference is released there.
        QMetaObject::invokeMethod(
            app,
            [document = std::move(document), url, type, key, guard, ok, readError]() mutable {
                document->undoManager()->enableUndoRegistration();
                // Registration is restored even when the controller is gone; its pending
                // completions then never run.
                if (!guard)
                    return;
                const bool bound = guard->finishReading(document, url, type, ok, &readError);
                guard->finishOpening(key, bound ? document : nullptr, url, bound ? Error{} : readError);
            },
            Qt::QueuedConnection);
    });
}

void DocumentControllerBase::finishOpening(const QString &key, const DocumentPtr &document, const QUrl &url,
                                           const Error &error)
{
    // take removes the entry; the document is added before the completions run, so documentForUrl
    // finds it from then on.
    PendingOpen pending = m_pendingOpens.take(key);
    if (document) {
        addDocument(document);
        noteNewRecentDocumentUrl(url);
        if (pending.display) {
            document->makeWindowControllers();
            document->showWindows();
        }
    }
    // The first requester gets false as the second argument and merged ones get true, so three
    // requests for one file give false, true, true. On failure each gets a null document, false
    // and the error.
    bool first = true;
    for (const OpenCompletion &completion : pending.completions) {
        if (completion)
            completion(document, document && !first, error);
        first = false;
    }
}

// ---- The list

void DocumentControllerBase::addDocument(const DocumentPtr &document)
{
    // Null or already listed documents are ignored, so each is connected once.
    if (!document || std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end())
        return;
    // A draft still carrying the default name is renamed, for example to "Untitled 2".
    if (document->isDraft() && document->displayName() == document->defaultDraftName())
        document->setDisplayName(uniqueDraftName(document->defaultDraftName()));
    m_documents.push_back(document);
    DocumentBase *raw = document.get();
    connect(raw, &DocumentBase::closed, this, [this, raw] { removeDocument(raw); });
    // A document that gets a file, as with SaveAs, enters the recent list.
    connect(raw, &DocumentBase::fileUrlChanged, this, [this](const QUrl &url) {
        if (!url.isEmpty())
            noteNewRecentDocumentUrl(url);
    });
    emit documentAdded(raw);
}

void DocumentControllerBase::removeDocument(const DocumentBase *document)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [document](const DocumentPtr &d) { return d.get() == document; });
    if (it == m_documents.end())
        return;
    // The copy keeps the document alive until the signal's receivers have run.
    const DocumentPtr keep = *it; // released after the signal; deletion is deferred anyway
    m_documents.erase(it);
    disconnect(keep.get(), nullptr, this, nullptr);
    emit documentRemoved(keep.get());
}

DocumentControllerBase::DocumentPtr DocumentControllerBase::documentForUrl(const QUrl &url) const
{
    if (!url.isLocalFile())
        return nullptr;
    const QString key = pathKey(url);
    for (const DocumentPtr &document : m_documents) {
        // Drafts are skipped; comparing path keys matches different spellings of the same file.
        if (!document->isDraft() && pathKey(document->fileUrl()) == key)
            return document;
    }
    return nullptr;
}

bool DocumentControllerBase::hasEditedDocuments() const
{
    return std::any_of(m_documents.begin(), m_documents.end(),
                       [](const DocumentPtr &d) { return d->isDocumentEdited(); });
}

void DocumentControllerBase::closeAllDocuments(std::function<void(bool allClosed)> completion)
{
    // One document at a time: each may answer later (after a prompt).
    struct Run {
        QPointer<DocumentControllerBase> controller;
        std::vector<std::weak_ptr<DocumentBase>> documents;
        std::size_t next = 0;
        std::function<void(bool)> completion;
    };
    auto run = std::make_shared<Run>();
    run->controller = this;
    // A weak snapshot: documents released during the run are skipped, and documents added later
    // are not included.
    run->documents.assign(m_documents.begin(), m_documents.end());
    run->completion = std::move(completion);
    auto finish = [](const std::shared_ptr<Run> &r, bool allClosed) {
        if (r->completion)
            r->completion(allClosed);
    };
    // A plain function object calling itself through the shared state; no cycle.
    struct Step {
        static void go(const std::shared_ptr<Run> &r, decltype(finish) done)
        {
            while (r->next < r->documents.size()) {
                DocumentPtr document = r->documents[r->next++].lock();
                if (!document || !r->controller)
                    continue;
                const auto &list = r->controller->m_documents;
                // A document closed by other means during the run is no longer listed and is
                // skipped.
                if (std::find(list.begin(), list.end(), document) == list.end())
                    continue;
                std::weak_ptr<DocumentBase> weak = document;
                document->canClose([r, weak, done](bool shouldClose) {
                    // One refusal ends the run; the remaining documents stay open and the
                    // completion gets false.
                    if (!shouldClose)
                        return done(r, false);
                    if (DocumentPtr d = weak.lock())
                        d->close();
                    go(r, done);
                });
                // Returns to wait for the answer; go resumes from r->next when it comes.
                return;
            }
            // Reached when every document has been closed or skipped.
            done(r, true);
        }
    };
    Step::go(run, finish);
}

QString DocumentControllerBase::uniqueDraftName(const QString &base) const
{
    auto taken = [this](const QString &name) {
        return std::any_of(m_documents.begin(), m_documents.end(),
                           [&name](const DocumentPtr &d) { return d->displayName() == name; });
    };
    if (!taken(base))
        return base;
    // Numbering starts at 2: "Untitled", "Untitled 2", "Untitled 3". There are finitely many
    // documents, so the loop ends.
    for (std::size_t n = 2;; ++n) {
        const QString name = base + QLatin1Char(' ') + QString::number(n);
        if (!taken(name))
            return name;
    }
}

// ---- Recent documents

void DocumentControllerBase::noteNewRecentDocumentUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return;
    const QString key = pathKey(url);
    // Removes the same file first, so it appears once, at the front. With [a, b, c], noting b
    // gives [b, a, c].
    m_recent.removeIf([&key](const QUrl &u) { return pathKey(u) == key; });
    m_recent.prepend(url);
    // Trims to the maximum; a maximum of 0 empties the list.
    while (m_recent.size() > m_maximumRecent)
        m_recent.removeLast();
    recentDidChange();
}

void DocumentControllerBase::clearRecentDocuments()
{
    if (m_recent.isEmpty())
        return;
    m_recent.clear();
    recentDidChange();
}

void DocumentControllerBase::setRecentDocumentUrls(const QList<QUrl> &urls)
{
    m_recent.clear();
    for (const QUrl &url : urls) {
        // Non-local URLs are skipped and the list is capped. The signal is emitted without calling
        // persistRecentDocumentUrls.
        if (url.isLocalFile() && m_recent.size() < m_maximumRecent)
            m_recent.append(url);
    }
    emit recentDocumentsChanged();
}

void DocumentControllerBase::setMaximumRecentDocumentCount(int count)
{
    // A negative count is clamped to 0.
    m_maximumRecent = std::max(0, count);
    if (m_recent.size() > m_maximumRecent) {
        m_recent.resize(m_maximumRecent);
        recentDidChange();
    }
}

void DocumentControllerBase::recentDidChange()
{
    persistRecentDocumentUrls(m_recent);
    emit recentDocumentsChanged();
}

QString DocumentControllerBase::pathKey(const QUrl &url)
{
    const QFileInfo info(url.toLocalFile());
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so the absolute path serves as
    // the key then.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace orvane::platform
