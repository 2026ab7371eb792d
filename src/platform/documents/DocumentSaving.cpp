// DocumentBase: writing and the save operations.
#include "DocumentBase.h"

#include "DocumentError.h"
#include "SafeFileWriter.h"

#include "platform/foundation/Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>

namespace orvane::platform {

namespace {

// Writes the whole wrapper tree to the url's local path. Whatever made writeToFile fail is
// reported as WriteIncomplete for that path.
bool writeWrapper(const FileWrapperPtr &wrapper, const QUrl &url, Error *error)
{
    // Names are not updated: the tree may be shared with the document.
    if (wrapper->writeToFile(url.toLocalFile(), false, false))
        return true;
    setError(error, DocumentError::writing(DocumentErrorCode::WriteIncomplete, url.toLocalFile()));
    return false;
}

} // namespace

// Default wrapper: a single regular file holding dataOfType's bytes. A null result passes
// dataOfType's error through unchanged.
FileWrapperPtr DocumentBase::fileWrapperOfType(const QString &type, Error *error)
{
    std::optional<QByteArray> data = dataOfType(type, error);
    if (!data)
        return nullptr;
    return FileWrapper::regularFileWithContents(std::move(*data));
}

// The base implementation writes nothing and always fails with WriteInapplicableType, so a
// subclass must override this or fileWrapperOfType before it can be saved.
std::optional<QByteArray> DocumentBase::dataOfType(const QString &type, Error *error)
{
    setError(error, DocumentError::writing(DocumentErrorCode::WriteInapplicableType, m_fileUrl.toLocalFile()));
    return std::nullopt;
}

bool DocumentBase::writeToUrl(const QUrl &url, const QString &type, Error *error)
{
    const FileWrapperPtr wrapper = fileWrapperOfType(type, error);
    return wrapper && writeWrapper(wrapper, url, error);
}

// The default ignores the operation and the original location and writes straight to url.
// writeSafelyToUrl calls it with a temporary path.
bool DocumentBase::writeForSaveOperation(const QUrl &url, const QString &type, SaveOperation operation,
                                         const QUrl &originalUrl, Error *error)
{
    return writeToUrl(url, type, error);
}

// The current file URL is captured before any writing so that writeForSaveOperation receives it as
// the original. SafeFileWriter::replace hands the writer a temporary path.
bool DocumentBase::writeSafelyToUrl(const QUrl &url, const QString &type, SaveOperation operation, Error *error)
{
    const QUrl original = m_fileUrl;
    return SafeFileWriter::replace(
        url.toLocalFile(),
        [&](const QString &temporaryPath, Error *writeError) {
            return writeForSaveOperation(QUrl::fromLocalFile(temporaryPath), type, operation, original, writeError);
        },
        error);
}

// Builds the wrapper now, on the calling thread, and returns a writer that holds only that
// wrapper, so the write can run on a worker without touching the document. An empty Writer means
// fileWrapperOfType failed and error is set.
DocumentBase::Writer DocumentBase::prepareWriter(const QString &type, SaveOperation operation, Error *error)
{
    FileWrapperPtr wrapper = fileWrapperOfType(type, error);
    if (!wrapper)
        return {};
    return [wrapper = std::move(wrapper)](const QUrl &url, Error *writeError) {
        return writeWrapper(wrapper, url, writeError);
    };
}

bool DocumentBase::checkSaveRequest(const QUrl &url, const QString &type, SaveOperation operation, Error *error) const
{
    if (!url.isLocalFile() || QFileInfo(url.toLocalFile()).fileName().isEmpty()) {
        setError(error, DocumentError::writing(DocumentErrorCode::WriteInvalidFileName, url.toString()));
        return false;
    }
    if (!writableTypesForSaveOperation(operation).contains(type)) {
        setError(error, DocumentError::writing(DocumentErrorCode::WriteInapplicableType, url.toLocalFile()));
        return false;
    }
    return true;
}

void DocumentBase::saveToUrl(const QUrl &url, const QString &type, SaveOperation operation, SaveCompletion completion)
{
    // Only one save runs at a time. A request made while one is in flight is queued, and
    // finishSave starts it after the current save completes.
    if (m_saving) {
        // Not the virtual entry again: an override has already wrapped `completion`.
        m_queuedSaves.push_back([this, url, type, operation, completion] {
            DocumentBase::saveToUrl(url, type, operation, completion);
        });
        return;
    }
    Error error;
    if (!checkSaveRequest(url, type, operation, &error)) {
        if (completion)
            completion(error);
        return;
    }
    m_saving = true;
    // Operations other than SaveTo start a fresh in-flight tracker, which finishSave copies into
    // the autosaved and saved state on success. SaveTo leaves it empty, so those states stay as
    // they were.
    if (operation != SaveOperation::SaveTo)
        m_inFlight = ChangeTracker{};

    // Documents that cannot write asynchronously are written on this thread, and finishSave runs
    // before saveToUrl returns.
    if (!canAsynchronouslyWriteToUrl(url, type, operation)) {
        const bool ok = writeSafelyToUrl(url, type, operation, &error);
        finishSave(url, type, operation, ok, error, completion);
        return;
    }

    Writer writer = prepareWriter(type, operation, &error);
    // A failed preparation still goes through finishSave, so m_saving is cleared and queued saves
    // go on.
    if (!writer) {
        finishSave(url, type, operation, false, error, completion);
        return;
    }
    // The worker holds only the captured state; the document is reached again on
    // the main thread through a guard, in case it is gone by then.
    QPointer<DocumentBase> guard(this);
    QThreadPool::globalInstance()->start([writer = std::move(writer), url, type, operation, guard,
                                          completion = std::move(completion)]() mutable {
        Error writeError;
        const bool ok = SafeFileWriter::replace(
            url.toLocalFile(),
            [&](const QString &temporaryPath, Error *e) { return writer(QUrl::fromLocalFile(temporaryPath), e); },
            &writeError);
        writer = nullptr; // the captured state goes now, on this thread
        // Without an application instance there is no main thread to return to, and the completion
        // is dropped.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [guard, url, type, operation, ok, writeError, completion = std::move(completion)] {
                // If the document was destroyed in the meantime, the result is discarded and the
                // completion never runs.
                if (guard)
                    guard->finishSave(url, type, operation, ok, writeError, completion);
            },
            Qt::QueuedConnection);
    });
}

void DocumentBase::finishSave(const QUrl &url, const QString &type, SaveOperation operation, bool ok, Error error,
                              const SaveCompletion &completion)
{
    // A successful Save or Save As rebinds the document to the new type and URL. Autosave in place
    // keeps both, and SaveTo changes nothing here.
    if (ok && operation != SaveOperation::SaveTo) {
        const bool wasEdited = isDocumentEdited();
        if (operation != SaveOperation::AutosaveInPlace) {
            setFileType(type);
            setFileUrl(url);
        }
        // The in-flight snapshot updates the autosaved state for every non-SaveTo operation, but
        // it updates the saved state only for operations other than AutosaveInPlace.
        if (m_inFlight) {
            m_autosaved = *m_inFlight;
            if (operation != SaveOperation::AutosaveInPlace)
                m_saved = *m_inFlight;
        }
        setFileModificationDate(QFileInfo(url.toLocalFile()).lastModified());
        announceChanges(wasEdited, displayName()); // setFileUrl announced the name
    }
    if (!ok) {
        // A failure that arrives with no error set gets a generic WriteUnknown error, so a failed
        // completion always receives a non-null error.
        if (error.isNull())
            error = DocumentError::writing(DocumentErrorCode::WriteUnknown, url.toLocalFile());
        OV_LOG(QStringLiteral("Failed to save %1: %2").arg(url.toLocalFile(), error.toString()));
    }
    m_inFlight.reset();
    // m_saving is cleared before the completion runs, so the completion may start another save.
    // The check below then leaves the queue for that save's finishSave to drain.
    m_saving = false;
    if (completion)
        completion(ok ? Error{} : error);
    if (!m_saving && !m_queuedSaves.empty()) {
        std::function<void()> next = std::move(m_queuedSaves.front());
        m_queuedSaves.pop_front();
        next();
    }
}

void DocumentBase::saveDocument(SaveCompletion completion)
{
    // A draft has no file to save to, so the completion receives NoLocation at once and nothing is
    // queued.
    if (isDraft()) {
        if (completion)
            completion(DocumentError::writing(DocumentErrorCode::NoLocation, QString()));
        return;
    }
    saveToUrl(m_fileUrl, m_fileType, SaveOperation::Save, std::move(completion));
}

void DocumentBase::autosave(SaveCompletion completion)
{
    // Having nothing to autosave counts as success: the completion gets an empty error when
    // autosave in place is off, when the document is a draft, when it has no unautosaved changes,
    // or when its type cannot be autosaved in place.
    if (!autosavesInPlace() || isDraft() || !hasUnautosavedChanges()
        || !writableTypesForSaveOperation(SaveOperation::AutosaveInPlace).contains(m_fileType)) {
        if (completion)
            completion(Error{});
        return;
    }
    saveToUrl(m_fileUrl, m_fileType, SaveOperation::AutosaveInPlace, std::move(completion));
}

} // namespace orvane::platform
