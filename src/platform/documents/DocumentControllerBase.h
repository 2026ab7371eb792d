#pragma once
// The application's list of open documents: making new ones, opening files (type
// detection, the document class by type, reading, possibly on a worker thread),
// finding a document by its file, closing them all, and the recent-documents list.
// Main thread only.
#include "platform/documents/DocumentBase.h"
#include "platform/documents/DocumentTypeRegistry.h"
#include "platform/foundation/Error.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace orvane::platform {

class DocumentControllerBase : public QObject {
    Q_OBJECT
public:
    using DocumentPtr = std::shared_ptr<DocumentBase>;
    /// Makes an empty document for `type`.
    using DocumentFactory = std::function<std::unique_ptr<DocumentBase>(const QString &type)>;
    /// The end of an opening, on the main thread: the document (none on failure),
    /// whether it was open already, and the error.
    using OpenCompletion = std::function<void(const DocumentPtr &document, bool wasAlreadyOpen, const Error &error)>;

    /// How a file of some type becomes a document.
    enum class OpenPolicy {
        InPlace,          ///< the document stands for the file and saves back to it
        ImportAsUntitled, ///< the document is a new, edited draft of defaultType()
    };

    explicit DocumentControllerBase(std::shared_ptr<const DocumentTypeRegistry> types = {},
                                    QObject *parent = nullptr);
    ~DocumentControllerBase() override;

    /// The shared document controller: the first one made that is still alive.
    static DocumentControllerBase *sharedDocumentController();

    std::shared_ptr<const DocumentTypeRegistry> typeRegistry() const { return m_types; }

    // ---- Document classes

    /// Documents of `type` and of the types conforming to it are made by `factory`
    /// (the most recent registration wins).
    void registerDocumentFactory(const QString &type, DocumentFactory factory);
    /// Used for types no registered factory covers.
    void setDefaultDocumentFactory(DocumentFactory factory);
    /// The type of new documents and of imports; the first writable type unless set.
    virtual QString defaultType() const;
    void setDefaultType(const QString &type) { m_defaultType = type; }
    /// InPlace for the types written in place (Editor role), ImportAsUntitled for
    /// the other readable ones. The application overrides this for its own rule.
    virtual OpenPolicy openPolicyForType(const QString &type) const;
    /// The readable type of the file at `url`, or a null string with `error` set.
    virtual QString typeForContentsOfUrl(const QUrl &url, Error *error) const;

    // ---- Making documents (not added to the list)

    /// A new empty document of `type`, without a file.
    DocumentPtr makeUntitledDocumentOfType(const QString &type, Error *error);
    /// A document read from `url` as `type`, on this thread, bound to the file or
    /// imported as openPolicyForType says.
    DocumentPtr makeDocumentWithContentsOfUrl(const QUrl &url, const QString &type, Error *error);

    // ---- Opening (added to the list)

    /// A new untitled document of defaultType(), added, with windows when `display`.
    DocumentPtr openUntitledDocument(bool display, Error *error);
    /// Opens the file at `url`: the document already open for it, or a new one. The
    /// file is read on a worker when the document class allows it; `completion`
    /// runs on the main thread (at once when nothing had to wait).
    void openDocument(const QUrl &url, bool display, OpenCompletion completion);

    // ---- The list

    const std::vector<DocumentPtr> &documents() const { return m_documents; }
    /// Adds `document` (once); a draft without a name of its own gets a free draft name.
    void addDocument(const DocumentPtr &document);
    void removeDocument(const DocumentBase *document);
    /// The listed document whose file is `url` (compared as canonical local paths).
    DocumentPtr documentForUrl(const QUrl &url) const;
    bool hasEditedDocuments() const;
    /// Asks each document whether it may close (canClose) and closes it; stops at
    /// the first refusal. `completion` hears whether every document closed.
    void closeAllDocuments(std::function<void(bool allClosed)> completion);
    /// `base`, or "base 2", "base 3", … : the first that no listed document shows.
    QString uniqueDraftName(const QString &base) const;

    // ---- Recent documents

    QList<QUrl> recentDocumentUrls() const { return m_recent; }
    /// Puts `url` first in the recent list (no duplicates, at most maximumRecentDocumentCount).
    void noteNewRecentDocumentUrl(const QUrl &url);
    void clearRecentDocuments();
    /// Restores a stored list (without persisting it again).
    void setRecentDocumentUrls(const QList<QUrl> &urls);
    int maximumRecentDocumentCount() const { return m_maximumRecent; }
    void setMaximumRecentDocumentCount(int count);

    // ---- Errors

    /// The error to show for `error`; unchanged by default.
    virtual Error willPresentError(const Error &error) const { return error; }

signals:
    void documentAdded(orvane::platform::DocumentBase *document);
    void documentRemoved(orvane::platform::DocumentBase *document);
    void recentDocumentsChanged();

protected:
    /// Stores the recent list; called after each change. Default: nothing.
    virtual void persistRecentDocumentUrls(const QList<QUrl> &urls) {}

private:
    struct PendingOpen {
        bool display = false;
        std::vector<OpenCompletion> completions;
    };

    DocumentPtr makeDocumentForType(const QString &type, Error *error);
    /// Reads `document` on this thread and binds or imports it.
    bool readDocument(const DocumentPtr &document, const QUrl &url, const QString &type, Error *error);
    /// Binds or imports a document whose reading ended (`ok`), on the main thread.
    bool finishReading(const DocumentPtr &document, const QUrl &url, const QString &type, bool ok, Error *error);
    void finishOpening(const QString &key, const DocumentPtr &document, const QUrl &url, const Error &error);
    void recentDidChange();
    static QString pathKey(const QUrl &url);

    std::shared_ptr<const DocumentTypeRegistry> m_types;
    std::vector<std::pair<QString, DocumentFactory>> m_factories;
    DocumentFactory m_defaultFactory;
    QString m_defaultType;
    std::vector<DocumentPtr> m_documents;
    QHash<QString, PendingOpen> m_pendingOpens;
    QList<QUrl> m_recent;
    int m_maximumRecent = 10;
};

} // namespace orvane::platform
