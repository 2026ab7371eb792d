#pragma once
// The base of every document: where its file is and of which type, how it is read
// and written, its change count (which follows its undo manager), and saving:
// safely (a temporary beside the target renamed over it), optionally on a worker
// thread after the state to write has been captured on the main thread.
//
// A subclass reads by overriding readFromData (regular files), readFromFileWrapper
// (folders) or readFromUrl (anything), and writes by overriding dataOfType,
// fileWrapperOfType or writeToUrl. A subclass that writes asynchronously
// (canAsynchronouslyWriteToUrl) also overrides prepareWriter unless it writes
// through fileWrapperOfType or dataOfType, which the default capture uses.
//
// Main thread only, except readFromUrl/readFromFileWrapper/readFromData, which the
// document controller may run on a worker for a document nobody else sees yet
// (canConcurrentlyReadDocumentsOfType); work that must happen on the main thread
// from there goes through performOnMainThread.
#include "platform/documents/ChangeTracker.h"
#include "platform/documents/DocumentTypeRegistry.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileWrapper.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace orvane::platform {

class UndoManager;

enum class SaveOperation {
    Save,            ///< to the document's own file; the document stays bound to it
    SaveAs,          ///< to a new place; the document moves there, possibly changing type
    SaveTo,          ///< a copy; the document's file, type and change count stay as they are
    AutosaveInPlace, ///< to the document's own file, without clearing "edited"
};

class DocumentBase : public QObject {
    Q_OBJECT
public:
    /// Called on the main thread when a save ends; a null error means success.
    using SaveCompletion = std::function<void(const Error &error)>;
    /// Writes a state captured beforehand to `url`. In asynchronous saves it runs
    /// on a worker thread and must not touch the document.
    using Writer = std::function<bool(const QUrl &url, Error *error)>;

    explicit DocumentBase(QObject *parent = nullptr);
    ~DocumentBase() override;

    // ---- Types

    /// The registry the document's types come from (the standard one unless set).
    std::shared_ptr<const DocumentTypeRegistry> typeRegistry() const { return m_types; }
    void setTypeRegistry(std::shared_ptr<const DocumentTypeRegistry> registry);

    /// False by default: autosaving writes only when this is true.
    virtual bool autosavesInPlace() const { return false; }
    /// Whether the controller may read a document of `type` on a worker thread.
    virtual bool canConcurrentlyReadDocumentsOfType(const QString &type) const { return false; }
    /// Whether a save may write on a worker thread (after prepareWriter on the main thread).
    virtual bool canAsynchronouslyWriteToUrl(const QUrl &url, const QString &type, SaveOperation operation) const
    {
        return false;
    }
    /// Types a save operation may write: the registry's writable (Editor) types;
    /// for SaveTo also its export types.
    virtual QStringList writableTypesForSaveOperation(SaveOperation operation) const;
    /// The preferred file-name extension of `type` (without the dot).
    QString fileNameExtensionForType(const QString &type) const;

    // ---- The file

    QUrl fileUrl() const { return m_fileUrl; }
    void setFileUrl(const QUrl &url);
    /// The type of the document's content; the type written by a plain Save.
    QString fileType() const { return m_fileType; }
    void setFileType(const QString &type) { m_fileType = type; }
    /// When the file was last read or written by this document (invalid when never).
    QDateTime fileModificationDate() const { return m_fileModificationDate; }
    void setFileModificationDate(const QDateTime &date) { m_fileModificationDate = date; }
    /// True while the document has no file (new, or imported from a foreign format).
    bool isDraft() const { return m_fileUrl.isEmpty(); }

    /// The name shown to the user: the one given by setDisplayName, else the file
    /// name, else the default draft name.
    QString displayName() const;
    /// Names the document; the name is forgotten when the document gets a file.
    void setDisplayName(const QString &name);
    /// The name of a document without a file: "Untitled" from the string table.
    virtual QString defaultDraftName() const;

    // ---- Reading (see the threading note above)

    /// Reads the file at `url` as `type`. Default: loads it (FileWrapperLoader)
    /// and hands it to readFromFileWrapper.
    virtual bool readFromUrl(const QUrl &url, const QString &type, Error *error);
    /// Default: a regular file goes to readFromData; a folder is refused.
    virtual bool readFromFileWrapper(const FileWrapperPtr &wrapper, const QString &type, Error *error);
    /// Default: refused (unknown type).
    virtual bool readFromData(const QByteArray &data, const QString &type, Error *error);
    /// Runs `work` on the main thread: at once when called there, otherwise
    /// waiting until the main thread has run it.
    static void performOnMainThread(const std::function<void()> &work);

    // ---- Writing (on the main thread, or inside a Writer as described)

    /// Default: a regular-file node with dataOfType.
    virtual FileWrapperPtr fileWrapperOfType(const QString &type, Error *error);
    /// Default: none (the type is not written by this document).
    virtual std::optional<QByteArray> dataOfType(const QString &type, Error *error);
    /// Writes the document to `url` as `type`; `url` is a fresh path in a temporary
    /// folder during saves. Default: writes fileWrapperOfType there.
    virtual bool writeToUrl(const QUrl &url, const QString &type, Error *error);
    /// What a save writes; `originalUrl` is the document's file before the save.
    /// Default: writeToUrl.
    virtual bool writeForSaveOperation(const QUrl &url, const QString &type, SaveOperation operation,
                                       const QUrl &originalUrl, Error *error);
    /// Writes beside `url` and renames over it (SafeFileWriter); the target is left
    /// intact when writing fails.
    virtual bool writeSafelyToUrl(const QUrl &url, const QString &type, SaveOperation operation, Error *error);
    /// Captures, on the main thread, everything an asynchronous save writes, and
    /// returns the writer that writes it on a worker thread; an empty writer with
    /// `error` set fails the save. Default: captures fileWrapperOfType (which must
    /// then be a tree the document does not change afterwards).
    virtual Writer prepareWriter(const QString &type, SaveOperation operation, Error *error);

    // ---- Saving

    /// Saves to `url` as `type`. Synchronous saves call `completion` before
    /// returning; asynchronous ones (canAsynchronouslyWriteToUrl) call it later on
    /// the main thread, and not at all when the document is gone by then. A save
    /// requested while another runs waits for it. On success Save and SaveAs bind
    /// the document to `url` and `type` and clear "edited" (changes made while an
    /// asynchronous save was writing stay counted); AutosaveInPlace clears only the
    /// unautosaved changes; SaveTo changes nothing in the document.
    virtual void saveToUrl(const QUrl &url, const QString &type, SaveOperation operation, SaveCompletion completion);
    /// Save to the document's own file; a document without a file fails with NoLocation.
    void saveDocument(SaveCompletion completion);
    /// When the document autosaves in place, has a file of a writable type and
    /// unautosaved changes: AutosaveInPlace to that file. Otherwise succeeds at once.
    void autosave(SaveCompletion completion);
    bool isSaving() const { return m_saving; }

    // ---- Changes

    /// Done, Undone, Redone and Cleared move the count of changes since the last
    /// save; Autosaved marks the current state as autosaved.
    void updateChangeCount(ChangeKind kind);
    /// True when the content differs from the file (or there is no file and changes were made).
    bool isDocumentEdited() const { return !m_saved.isClean(); }
    bool hasUnautosavedChanges() const { return !m_autosaved.isClean(); }

    /// The document's undo manager: its own unless another was given. Closed undo
    /// groups count as Done, undo as Undone, redo as Redone.
    UndoManager *undoManager() const;
    /// Uses `manager` (not owned; null: back to the document's own).
    void setUndoManager(UndoManager *manager);

    // ---- Opening (called by the document controller)

    /// The document now stands for the file it was read from.
    void bindToOpenedFile(const QUrl &url, const QString &type);
    /// The document was read from a foreign file: it gets no file, takes `type`
    /// and counts as edited, with "now" as its modification date.
    void becomeUntitledImport(const QString &type);

    /// Reads the document's file again (its own file and type unless given): the
    /// content is replaced, undo history is forgotten and the document is no longer
    /// edited. On failure the document keeps its state as the reader left it.
    bool revertToContentsOfUrl(const QUrl &url, const QString &type, Error *error);

    // ---- Window-side hooks

    virtual void makeWindowControllers() {}
    virtual void showWindows() {}
    /// Asks whether the document may close: the close reviewer when one is
    /// installed (the window side's close prompt), else yes.
    virtual void canClose(std::function<void(bool shouldClose)> answer);
    /// Decides, possibly after asking the user, whether a document may close.
    using CloseReviewer = std::function<void(DocumentBase &document, std::function<void(bool shouldClose)> answer)>;
    /// Installs the process's close reviewer (an empty one removes it).
    static void setCloseReviewer(CloseReviewer reviewer);
    /// Forgets undo history and announces `closed`; the controller then drops the document.
    virtual void close();

signals:
    void documentEditedChanged(bool edited);
    void fileUrlChanged(const QUrl &url);
    void displayNameChanged(const QString &name);
    void closed();

private:
    static CloseReviewer &closeReviewer();
    void connectUndoManager(UndoManager *manager);
    bool checkSaveRequest(const QUrl &url, const QString &type, SaveOperation operation, Error *error) const;
    void finishSave(const QUrl &url, const QString &type, SaveOperation operation, bool ok, Error error,
                    const SaveCompletion &completion);
    void announceChanges(bool wasEdited, const QString &oldName);

    std::shared_ptr<const DocumentTypeRegistry> m_types;
    QUrl m_fileUrl;
    QString m_fileType;
    QDateTime m_fileModificationDate;
    QString m_displayName;

    ChangeTracker m_saved;
    ChangeTracker m_autosaved;
    std::optional<ChangeTracker> m_inFlight; // counts from the state a running save captured

    UndoManager *m_ownUndoManager = nullptr;
    QPointer<UndoManager> m_undoManager;
    QList<QMetaObject::Connection> m_undoConnections;

    bool m_saving = false;
    std::deque<std::function<void()>> m_queuedSaves;
};

} // namespace orvane::platform
