/*
 * Implements a document's naming, its default reading path, change counting and opening, reverting
 * and closing. Reading goes from readFromUrl through readFromFileWrapper to readFromData, and each
 * default either hands on or refuses with a DocumentError. The undo manager's signals feed
 * updateChangeCount, which moves the saved, autosaved and in-flight ChangeTrackers together.
 * isDocumentEdited reads the saved tracker. Setters that can change the name or the edited state
 * compare the old and new values in announceChanges, so signals fire only on real transitions.
 */
#include "DocumentBase.h"

#include "DocumentError.h"
#include "FileWrapperLoader.h"

#include "platform/foundation/Localization.h"
#include "platform/foundation/UndoManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace orvane::platform {

DocumentBase::DocumentBase(QObject *parent)
    : QObject(parent), m_types(DocumentTypeRegistry::standard())
{
    // The own manager is a child of the document, so Qt deletes it with the document; it is
    // connected at once, so changes count from construction on.
    m_ownUndoManager = new UndoManager(this);
    connectUndoManager(m_ownUndoManager);
}

DocumentBase::~DocumentBase()
{
    // Dropping the connections here, before QObject's own teardown, keeps an undo signal from
    // reaching updateChangeCount while the document is half destroyed.
    for (const QMetaObject::Connection &connection : m_undoConnections)
        disconnect(connection);
}

void DocumentBase::setTypeRegistry(std::shared_ptr<const DocumentTypeRegistry> registry)
{
    // A null registry is ignored, so m_types is never null and the methods below use it without
    // checks.
    if (registry)
        m_types = std::move(registry);
}

QStringList DocumentBase::writableTypesForSaveOperation(SaveOperation operation) const
{
    QStringList types = m_types->writableTypes();
    // Only a SaveTo copy may use the export types; Save, SaveAs and autosave get just the writable
    // ones.
    if (operation == SaveOperation::SaveTo)
        types += m_types->exportTypes();
    return types;
}

QString DocumentBase::fileNameExtensionForType(const QString &type) const
{
    const DocumentType *t = m_types->type(type);
    // An unknown type gives an empty extension.
    return t ? t->preferredExtension() : QString();
}

void DocumentBase::setFileUrl(const QUrl &url)
{
    if (url == m_fileUrl)
        return;
    // The name is taken before the change so that announceChanges can tell whether it moved.
    const QString oldName = displayName();
    m_fileUrl = url;
    // A document with a file is named after it.
    if (!url.isEmpty())
        m_displayName.clear();
    emit fileUrlChanged(url);
    // The edited state does not change here, so in effect only displayNameChanged can follow.
    announceChanges(isDocumentEdited(), oldName);
}

QString DocumentBase::displayName() const
{
    if (!m_displayName.isEmpty())
        return m_displayName;
    if (!m_fileUrl.isEmpty())
        return QFileInfo(m_fileUrl.toLocalFile()).fileName();
    return defaultDraftName();
}

void DocumentBase::setDisplayName(const QString &name)
{
    const QString oldName = displayName();
    // An empty name falls back to the file name or the draft name.
    m_displayName = name;
    announceChanges(isDocumentEdited(), oldName);
}

QString DocumentBase::defaultDraftName() const
{
    return localized(QStringLiteral("Untitled"));
}

void DocumentBase::announceChanges(bool wasEdited, const QString &oldName)
{
    if (isDocumentEdited() != wasEdited)
        emit documentEditedChanged(isDocumentEdited());
    const QString name = displayName();
    if (name != oldName)
        emit displayNameChanged(name);
}

// ---- Reading

bool DocumentBase::readFromUrl(const QUrl &url, const QString &type, Error *error)
{
    // Non-local URLs are refused before anything is loaded, with the URL text in the error.
    if (!url.isLocalFile()) {
        setError(error, DocumentError::reading(DocumentErrorCode::ReadUnsupportedScheme, url.toString()));
        return false;
    }
    const FileWrapperPtr wrapper = FileWrapperLoader::load(url.toLocalFile(), error);
    return wrapper && readFromFileWrapper(wrapper, type, error);
}

bool DocumentBase::readFromFileWrapper(const FileWrapperPtr &wrapper, const QString &type, Error *error)
{
    // A folder, or a file whose contents cannot be had, ends in ReadUnknownType naming the file.
    if (wrapper && wrapper->isRegularFile()) {
        if (const std::optional<QByteArray> contents = wrapper->regularFileContents())
            return readFromData(*contents, type, error);
    }
    setError(error, DocumentError::reading(DocumentErrorCode::ReadUnknownType, wrapper ? wrapper->filename() : QString()));
    return false;
}

bool DocumentBase::readFromData(const QByteArray &data, const QString &type, Error *error)
{
    setError(error, DocumentError::reading(DocumentErrorCode::ReadUnknownType, QString()));
    return false;
}

void DocumentBase::performOnMainThread(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    // With no application object, or when already on the main thread, the work runs inline.
    // Otherwise the worker blocks until the main thread has run it.
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

// ---- Changes

void DocumentBase::updateChangeCount(ChangeKind kind)
{
    const bool wasEdited = isDocumentEdited();
    switch (kind) {
    case ChangeKind::Autosaved:
        // Autosaved resets only the autosave tracker, so the current state becomes its baseline
        // while m_saved keeps the document edited.
        m_autosaved = ChangeTracker{};
        break;
    case ChangeKind::Cleared:
        m_saved.apply(kind);
        m_autosaved.apply(kind);
        // The content now matches the old file, not the state a running save captured.
        if (m_inFlight)
            m_inFlight->invalidate();
        break;
    default:
        m_saved.apply(kind);
        m_autosaved.apply(kind);
        // The in-flight tracker follows the same steps. If a save captured count 0 and two changes
        // follow, it holds 2, so those changes stay counted after the save.
        if (m_inFlight)
            m_inFlight->apply(kind);
        break;
    }
    if (isDocumentEdited() != wasEdited)
        emit documentEditedChanged(isDocumentEdited());
}

UndoManager *DocumentBase::undoManager() const
{
    // The QPointer goes null when a given manager is destroyed; the document then falls back to
    // its own.
    return m_undoManager ? m_undoManager.data() : m_ownUndoManager;
}

void DocumentBase::setUndoManager(UndoManager *manager)
{
    connectUndoManager(manager ? manager : m_ownUndoManager);
}

void DocumentBase::connectUndoManager(UndoManager *manager)
{
    // Old connections are dropped first, so only one manager's signals feed the count.
    for (const QMetaObject::Connection &connection : m_undoConnections)
        disconnect(connection);
    m_undoConnections.clear();
    m_undoManager = manager;
    if (!manager)
        return;
    m_undoConnections << connect(manager, &UndoManager::didCloseUndoGroup, this, [this] {
        updateChangeCount(ChangeKind::Done);
    });
    m_undoConnections << connect(manager, &UndoManager::didUndo, this, [this] {
        updateChangeCount(ChangeKind::Undone);
    });
    m_undoConnections << connect(manager, &UndoManager::didRedo, this, [this] {
        updateChangeCount(ChangeKind::Redone);
    });
}

// ---- Opening

void DocumentBase::bindToOpenedFile(const QUrl &url, const QString &type)
{
    // Cleared comes last, after the URL and date are in place, so documentEditedChanged fires only
    // for the bound document.
    setFileType(type);
    setFileUrl(url);
    setFileModificationDate(QFileInfo(url.toLocalFile()).lastModified());
    updateChangeCount(ChangeKind::Cleared);
}

void DocumentBase::becomeUntitledImport(const QString &type)
{
    setFileType(type);
    setFileUrl(QUrl());
    setFileModificationDate(QDateTime::currentDateTime());
    // An import must count as edited; one Done is added only when not edited yet, taking a clean
    // count from 0 to 1.
    if (!isDocumentEdited())
        updateChangeCount(ChangeKind::Done);
}

bool DocumentBase::revertToContentsOfUrl(const QUrl &url, const QString &type, Error *error)
{
    UndoManager *manager = undoManager();
    // Registration is off while reading, so replacing the content is not recorded as undoable
    // changes.
    manager->disableUndoRegistration();
    const bool ok = readFromUrl(url, type, error);
    manager->enableUndoRegistration();
    if (!ok) {
        // A reader that fails without setting the error gets a generic ReadUnknown naming the
        // file.
        if (error && error->isNull())
            *error = DocumentError::reading(DocumentErrorCode::ReadUnknown, url.toLocalFile());
        return false;
    }
    // History is dropped only after a successful read; on failure the old undo steps stay.
    manager->removeAllActions();
    bindToOpenedFile(url, type);
    return true;
}

// ---- Closing

DocumentBase::CloseReviewer &DocumentBase::closeReviewer()
{
    // A function-local static: one reviewer for the whole process, created on first use.
    static CloseReviewer reviewer;
    return reviewer;
}

void DocumentBase::setCloseReviewer(CloseReviewer reviewer)
{
    closeReviewer() = std::move(reviewer);
}

void DocumentBase::canClose(std::function<void(bool shouldClose)> answer)
{
    // The reviewer is copied before the call, so setCloseReviewer during the call does not destroy
    // the running function object.
    if (const CloseReviewer reviewer = closeReviewer()) {
        reviewer(*this, std::move(answer));
        return;
    }
    if (answer)
        answer(true);
}

void DocumentBase::close()
{
    if (UndoManager *manager = undoManager())
        manager->removeAllActions();
    // The controller's addDocument connects this signal to removeDocument.
    emit closed();
}

} // namespace orvane::platform
