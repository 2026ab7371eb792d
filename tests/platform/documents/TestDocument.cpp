/*
 * Provides shared test helpers and the TestDocument behaviour the document tests drive. waitUntil
 * pumps the event loop, testTypes registers the four test types, and writeFile writes bytes to a
 * path. TestDocument reads a bundle folder or note data into text through setTextUndoably. It
 * saves through makeWriter, which builds the file wrapper and copies settings when the writer is
 * prepared, so a writer that runs later on a worker uses that captured state. writeFailure selects
 * how the writer fails. Each writer stores the path and thread it ran with in the shared writes
 * record, which tests read afterwards.
 */
#include "TestDocument.h"

#include "platform/documents/DocumentError.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/foundation/UndoManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace orvane::test {

using namespace platform;

// Polls done for up to 20 s. Each round delivers posted events, processes events for up to 10 ms
// and sleeps 1 ms. It returns false only on timeout.
bool waitUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// BundleType is the only folder type, PlainText is only a viewer that is recognised from text
// content, and ExportType has the exporter role used for copies.
std::shared_ptr<const DocumentTypeRegistry> testTypes()
{
    auto registry = std::make_shared<DocumentTypeRegistry>();
    const struct {
        QString id, extension;
        DocumentRole role;
        bool isFolder, sniffsAsText;
    } rows[] = {
        {BundleType, QStringLiteral("tbundle"), DocumentRole::Editor, true, false},
        {NoteType, QStringLiteral("note"), DocumentRole::Editor, false, false},
        {DocumentTypeIds::PlainText, QStringLiteral("txt"), DocumentRole::Viewer, false, true},
        {ExportType, QStringLiteral("exp"), DocumentRole::Exporter, false, false},
    };
    for (const auto &row : rows) {
        DocumentType type;
        type.identifier = row.id;
        type.extensions = {row.extension};
        type.role = row.role;
        type.isFolder = row.isFolder;
        type.sniffsAsText = row.sniffsAsText;
        registry->registerType(type);
    }
    return registry;
}

// A file that cannot be opened is silently left unwritten.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
}

TestDocument::TestDocument()
{
    // Every TestDocument uses the four test types instead of any other registry.
    setTypeRegistry(testTypes());
}

// The undo action calls this method again with the old text, so undoing restores the text through
// the same path.
void TestDocument::setTextUndoably(const QString &newText)
{
    const QString old = text;
    undoManager()->registerUndo(this, [this, old] { setTextUndoably(old); });
    text = newText;
}

bool TestDocument::readFromFileWrapper(const FileWrapperPtr &wrapper, const QString &type, Error *error)
{
    // Every type other than BundleType is left to the base class.
    if (type != BundleType)
        return DocumentBase::readFromFileWrapper(wrapper, type, error);
    const auto &children = wrapper->fileWrappers();
    const auto textNode = children.find(QStringLiteral("text.txt"));
    // A bundle must be a folder with a regular text.txt; anything else fails as ReadCorruptFile,
    // named after the wrapper.
    if (!wrapper->isDirectory() || textNode == children.end() || !textNode->second->isRegularFile()) {
        setError(error, DocumentError::reading(DocumentErrorCode::ReadCorruptFile, wrapper->filename()));
        return false;
    }
    // Records the thread that did the reading, for tests that check where reads run.
    readThread = QThread::currentThread();
    // Undoable on purpose: reading must not leave undo steps or "edited" behind.
    setTextUndoably(QString::fromUtf8(*textNode->second->regularFileContents()));
    // note.txt is optional; if its contents are unavailable, the note becomes empty.
    if (const auto noteNode = children.find(QStringLiteral("note.txt")); noteNode != children.end())
        note = QString::fromUtf8(noteNode->second->regularFileContents().value_or(QByteArray()));
    // Records whether this hook ran on the main thread.
    performOnMainThread([this] {
        mainThreadHookRan = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    return true;
}

bool TestDocument::readFromData(const QByteArray &data, const QString &type, Error *error)
{
    // Only note and plain-text data are read here; every other type goes to the base class.
    if (type != NoteType && type != DocumentTypeIds::PlainText)
        return DocumentBase::readFromData(data, type, error);
    readThread = QThread::currentThread();
    setTextUndoably(QString::fromUtf8(data));
    return true;
}

FileWrapperPtr TestDocument::fileWrapperOfType(const QString &type, Error *error)
{
    if (type != BundleType)
        return DocumentBase::fileWrapperOfType(type, error);
    // The bundle always holds text.txt and note.txt, taken from the current fields.
    auto folder = FileWrapper::directoryWithFileWrappers();
    folder->addRegularFile(text.toUtf8(), QStringLiteral("text.txt"));
    folder->addRegularFile(note.toUtf8(), QStringLiteral("note.txt"));
    // Only in BadEntryName mode does the bundle gain a third entry whose name cannot be written.
    if (writeFailure == WriteFailure::BadEntryName) {
        auto bad = FileWrapper::regularFileWithContents("x");
        bad->setPreferredFilename(QStringLiteral("nested/.."));
        // addFileWrapper keeps the name as key; an unusable key fails the write.
        folder->addFileWrapper(bad);
    }
    return folder;
}

std::optional<QByteArray> TestDocument::dataOfType(const QString &type, Error *error)
{
    // Note data is the bare text, and export data adds an "export:" prefix; other types go to the
    // base class.
    if (type == NoteType)
        return text.toUtf8();
    if (type == ExportType)
        return QByteArrayLiteral("export:") + text.toUtf8();
    return DocumentBase::dataOfType(type, error);
}

DocumentBase::Writer TestDocument::makeWriter(const QString &type, Error *error)
{
    // The wrapper is built now, so later edits to text or note do not reach a writer that has
    // already been prepared.
    FileWrapperPtr wrapper = fileWrapperOfType(type, error);
    if (!wrapper)
        return {};
    // Copied now, so a writer that runs later on a worker uses the failure mode and text as they
    // were when it was prepared.
    const WriteFailure failure = writeFailure;
    const QString firstText = text;
    return [record = writes, wrapper, failure, firstText, before = beforeWorkerWrite](const QUrl &url,
                                                                                        Error *writeError) {
        const QString path = url.toLocalFile();
        // Path and thread are recorded before the hook and before any failure, so every mode
        // leaves a record.
        record->path = path;
        record->thread = QThread::currentThread();
        if (before)
            before();
        switch (failure) {
        case WriteFailure::None:
        case WriteFailure::BadEntryName:
            // If writing the wrapper fails, the writer reports WriteIncomplete for this path.
            return wrapper->writeToFile(path, false, false)
                || (setError(writeError, DocumentError::writing(DocumentErrorCode::WriteIncomplete, path)), false);
        case WriteFailure::AfterFirstFile: {
            // Leaves a partial version at the temporary path, text.txt alone for a folder or the
            // text's first character for a file, then fails with the test's own domain and code 7.
            if (wrapper->isDirectory()) {
                QDir().mkdir(path);
                QFile file(path + QStringLiteral("/text.txt"));
                file.open(QIODevice::WriteOnly);
                file.write(firstText.toUtf8());
            } else {
                QFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write(firstText.toUtf8().left(1));
            }
            setError(writeError, Error(QStringLiteral("TestErrorDomain"), 7, QStringLiteral("Disk on fire")));
            return false;
        }
        case WriteFailure::WithoutError:
            // Fails without setting an error.
            return false;
        case WriteFailure::NothingWritten:
            // Claims success although nothing was written at the path.
            return true;
        }
        return false;
    };
}

bool TestDocument::writeToUrl(const QUrl &url, const QString &type, Error *error)
{
    // The synchronous path builds the writer and runs it at once, failing if the writer could not
    // be built.
    const Writer writer = makeWriter(type, error);
    return writer && writer(url, error);
}

DocumentBase::Writer TestDocument::prepareWriter(const QString &type, SaveOperation, Error *error)
{
    // The save operation is ignored; every operation gets the same writer.
    return makeWriter(type, error);
}

} // namespace orvane::test
