/*
 * Tests how TestDocument saves: save as, save, save-to copies, autosave in place, revert, failed
 * writes, where the new version is written, asynchronous saves on a worker, and saves that queue
 * behind one another. The save helper starts saveToUrl with a completion that records the error
 * and the calling thread into a SaveResult. It then pumps events through waitUntil until that
 * completion has run. Each Saving test works in its own temporary folder, so entries() of that
 * folder shows anything a save left behind.
 */
#include "TestDocument.h"

#include "platform/documents/DocumentError.h"
#include "platform/documents/SafeFileWriter.h"
#include "platform/foundation/UndoManager.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orvane::platform;
using namespace orvane::test;

namespace {

// What a save completion reported: whether it ran, its error, and the thread it ran on.
struct SaveResult {
    bool called = false;
    Error error;
    QThread *thread = nullptr;
};

// Captures result by reference, so result must outlive the save's completion.
DocumentBase::SaveCompletion recordInto(SaveResult &result)
{
    return [&result](const Error &error) {
        result.called = true;
        result.error = error;
        result.thread = QThread::currentThread();
    };
}

SaveResult save(DocumentBase &document, const QString &path, const QString &type, SaveOperation operation)
{
    SaveResult result;
    document.saveToUrl(QUrl::fromLocalFile(path), type, operation, recordInto(result));
    // If the completion has not run within waitUntil's 20 s, the expectation fails but the
    // unfilled result is still returned.
    EXPECT_TRUE(waitUntil([&] { return result.called; }));
    return result;
}

QStringList entries(const QString &folder)
{
    // Unlike the listing in the interrupted-save tests, this one leaves out special files such as
    // pipes.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Gives each test a fresh temporary folder and builds paths inside it by name.
class Saving : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(Saving, saveAsSaveAndSaveACopyKeepTheirOwnSemantics)
{
    TestDocument document;
    document.setTextUndoably(QStringLiteral("first"));
    // Lets work posted by the undoable change run before the save starts.
    drainEvents();

    SaveResult result;
    // A draft has no URL yet, so this completion has already run with NoLocation by the time the
    // next line reads it.
    document.saveDocument(recordInto(result));
    EXPECT_TRUE(DocumentError::is(result.error, DocumentErrorCode::NoLocation)); // a draft has no file yet

    result = save(document, path("story.note"), NoteType, SaveOperation::SaveAs);
    ASSERT_TRUE(result.error.isNull()) << result.error.toString().toStdString();
    EXPECT_EQ(document.fileUrl(), QUrl::fromLocalFile(path("story.note")));
    EXPECT_EQ(document.fileType(), NoteType);
    EXPECT_EQ(document.displayName(), QStringLiteral("story.note"));
    EXPECT_FALSE(document.isDocumentEdited());
    // After writing, the document records the file's modification time as it is on disk.
    EXPECT_EQ(document.fileModificationDate(), QFileInfo(path("story.note")).lastModified());
    EXPECT_EQ(readFile(path("story.note")), "first");

    // A copy: written, but the document stays bound to its file and edited.
    document.setTextUndoably(QStringLiteral("second"));
    drainEvents();
    // SaveTo with the export type writes dataOfType's "export:" form without rebinding the
    // document.
    result = save(document, path("copy.exp"), ExportType, SaveOperation::SaveTo);
    ASSERT_TRUE(result.error.isNull());
    EXPECT_EQ(readFile(path("copy.exp")), "export:second");
    EXPECT_EQ(document.fileUrl(), QUrl::fromLocalFile(path("story.note")));
    EXPECT_EQ(document.fileType(), NoteType);
    EXPECT_TRUE(document.isDocumentEdited());

    // Export types are for copies only; other operations refuse them, and nothing is written.
    EXPECT_FALSE(document.writableTypesForSaveOperation(SaveOperation::SaveAs).contains(ExportType));
    // SaveAs with a type outside its writable types is refused before any file is created.
    result = save(document, path("other.exp"), ExportType, SaveOperation::SaveAs);
    EXPECT_TRUE(DocumentError::is(result.error, DocumentErrorCode::WriteInapplicableType));
    EXPECT_FALSE(QFile::exists(path("other.exp")));

    // Reset so that this check sees only this save; the completion has already run when
    // saveDocument returns, so there is no wait.
    result = SaveResult{};
    document.saveDocument(recordInto(result));
    ASSERT_TRUE(result.called && result.error.isNull());
    EXPECT_EQ(readFile(path("story.note")), "second");
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST_F(Saving, autosaveInPlaceWritesButLeavesTheDocumentEdited)
{
    TestDocument document;
    ASSERT_TRUE(save(document, path("a.note"), NoteType, SaveOperation::SaveAs).error.isNull());
    document.setTextUndoably(QStringLiteral("draft"));
    drainEvents();
    ASSERT_TRUE(document.hasUnautosavedChanges());

    SaveResult result;
    // Autosaving in place writes to the document's own file but clears only the unautosaved flag,
    // not the edited flag.
    document.autosave(recordInto(result));
    ASSERT_TRUE(waitUntil([&] { return result.called; }));
    EXPECT_TRUE(result.error.isNull());
    EXPECT_EQ(readFile(path("a.note")), "draft");
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_FALSE(document.hasUnautosavedChanges());

    // Nothing new: autosave succeeds without writing; a document that does not autosave never writes.
    QFile::remove(path("a.note"));
    document.autosave(recordInto(result));
    document.setTextUndoably(QStringLiteral("more"));
    drainEvents();
    document.autosaves = false;
    document.autosave(recordInto(result));
    EXPECT_FALSE(QFile::exists(path("a.note")));
}

TEST_F(Saving, revertingReadsTheFileAgainAndForgetsTheChanges)
{
    TestDocument document;
    document.text = QStringLiteral("saved");
    // Saving as BundleType writes a folder holding text.txt and note.txt.
    ASSERT_TRUE(save(document, path("a.tbundle"), BundleType, SaveOperation::SaveAs).error.isNull());
    document.setTextUndoably(QStringLiteral("changed"));
    drainEvents();
    Error error;
    // Reverting reads the bundle again. Its setTextUndoably call must leave no undo step, so
    // canUndo is false afterwards.
    ASSERT_TRUE(document.revertToContentsOfUrl(document.fileUrl(), document.fileType(), &error));
    EXPECT_EQ(document.text, QStringLiteral("saved"));
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_FALSE(document.undoManager()->canUndo());
    // Draining posted events checks that no delayed work marks the document edited again.
    drainEvents();
    EXPECT_FALSE(document.isDocumentEdited());

    // With the bundle gone, revert fails with ReadNoSuchFile instead of keeping the text.
    QDir(path("a.tbundle")).removeRecursively();
    EXPECT_FALSE(document.revertToContentsOfUrl(document.fileUrl(), document.fileType(), &error));
    EXPECT_TRUE(DocumentError::is(error, DocumentErrorCode::ReadNoSuchFile));
}

TEST_F(Saving, aFailedWriteLeavesTheTargetIntactAndNoTemporaryBehind)
{
    TestDocument document;
    document.text = QStringLiteral("good");
    document.note = QStringLiteral("kept");
    ASSERT_TRUE(save(document, path("doc.tbundle"), BundleType, SaveOperation::SaveAs).error.isNull());
    document.setTextUndoably(QStringLiteral("bad"));
    drainEvents();

    // Each row gives a failure mode and the expected error. The writer's own error passes through,
    // false without an error becomes WriteUnknown, and both a false claim of success and a failed
    // entry write become WriteIncomplete.
    struct Row {
        const char *name;
        TestDocument::WriteFailure failure;
        QString domain;
        int64_t code;
    } rows[] = {
        {"fails midway with its own error", TestDocument::WriteFailure::AfterFirstFile, QStringLiteral("TestErrorDomain"), 7},
        {"fails without an error", TestDocument::WriteFailure::WithoutError, DocumentErrorDomain,
         int64_t(DocumentErrorCode::WriteUnknown)},
        {"claims success, writes nothing", TestDocument::WriteFailure::NothingWritten, DocumentErrorDomain,
         int64_t(DocumentErrorCode::WriteIncomplete)},
        {"package entry cannot be written", TestDocument::WriteFailure::BadEntryName, DocumentErrorDomain,
         int64_t(DocumentErrorCode::WriteIncomplete)},
    };
    for (const Row &row : rows) {
        // Every failure is tried once on the calling thread and once on a worker.
        for (const bool asynchronous : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (asynchronous ? " (asynchronous)" : ""));
            document.writeFailure = row.failure;
            document.asynchronousWriting = asynchronous;
            const SaveResult result = save(document, path("doc.tbundle"), BundleType, SaveOperation::Save);
            EXPECT_EQ(result.error.domain, row.domain);
            EXPECT_EQ(result.error.code, row.code);
            // Both old files are still intact, and the folder holds only the target, so no partial
            // version or temporary folder remains.
            EXPECT_EQ(readFile(path("doc.tbundle/text.txt")), "good");
            EXPECT_EQ(readFile(path("doc.tbundle/note.txt")), "kept");
            EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("doc.tbundle")});
            EXPECT_TRUE(document.isDocumentEdited());
        }
    }
}

TEST_F(Saving, theNewVersionIsWrittenBesideTheTargetAndReplacesIt)
{
    TestDocument document;
    document.text = QStringLiteral("v1");
    ASSERT_TRUE(save(document, path("doc.tbundle"), BundleType, SaveOperation::SaveAs).error.isNull());
    // writes->path is the path the writer was actually given. It has the target's file name and
    // sits in a hidden folder, with SafeFileWriter's prefix, directly inside the target's folder.
    const QFileInfo temporary(document.writes->path);
    EXPECT_EQ(temporary.fileName(), QStringLiteral("doc.tbundle"));
    EXPECT_TRUE(temporary.dir().dirName().startsWith(SafeFileWriter::temporaryFolderPrefix()));
    EXPECT_TRUE(temporary.dir().dirName().startsWith(QLatin1Char('.')));
    EXPECT_EQ(QFileInfo(temporary.dir().absolutePath()).dir().absolutePath(), QDir(dir.path()).absolutePath());

    // Replacing an existing folder, then a file that keeps its permissions.
    document.text = QStringLiteral("v2");
    ASSERT_TRUE(save(document, path("doc.tbundle"), BundleType, SaveOperation::Save).error.isNull());
    EXPECT_EQ(readFile(path("doc.tbundle/text.txt")), "v2");
    ASSERT_TRUE(save(document, path("doc.note"), NoteType, SaveOperation::SaveAs).error.isNull());
    // Mode 0600 is set on the old file; the check after the save below shows the replacement keeps
    // it.
    QFile::setPermissions(path("doc.note"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    document.text = QStringLiteral("v3");
    ASSERT_TRUE(save(document, path("doc.note"), NoteType, SaveOperation::Save).error.isNull());
    EXPECT_EQ(readFile(path("doc.note")), "v3");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path("doc.note")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("doc.note"), QStringLiteral("doc.tbundle")}));

    // Saving through a link replaces the file it points to.
    ASSERT_TRUE(QFile::link(path("doc.note"), path("link.note")));
    document.text = QStringLiteral("v4");
    // The link stays a link, and the file it points to receives the new text.
    ASSERT_TRUE(save(document, path("link.note"), NoteType, SaveOperation::SaveTo).error.isNull());
    EXPECT_TRUE(QFileInfo(path("link.note")).isSymLink());
    EXPECT_EQ(readFile(path("doc.note")), "v4");
}

TEST_F(Saving, asynchronousSaveWritesOnAWorkerAndCompletesOnTheMainThread)
{
    TestDocument document;
    document.asynchronousWriting = true;
    document.text = QStringLiteral("captured");
    // The undoable call leaves an undo step with the same text, so the document counts as edited.
    document.setTextUndoably(QStringLiteral("captured"));
    drainEvents();
    ASSERT_TRUE(document.isDocumentEdited());

    // The worker waits until the document has changed after the capture.
    auto release = std::make_shared<QSemaphore>();
    // The writer runs this hook before it writes, so the worker blocks until the semaphore is
    // released. The text was already captured when the save started.
    document.beforeWorkerWrite = [release] { release->acquire(); };
    SaveResult result;
    document.saveToUrl(QUrl::fromLocalFile(path("a.note")), NoteType, SaveOperation::SaveAs, recordInto(result));
    // The save returns at once while its worker is blocked, and the completion has not run yet.
    EXPECT_TRUE(document.isSaving());
    EXPECT_FALSE(result.called);
    document.setTextUndoably(QStringLiteral("after capture"));
    drainEvents();
    // A second save waits for the first.
    SaveResult second;
    // This second save queues behind the first. release(2) covers the acquire of both writers.
    document.saveToUrl(QUrl::fromLocalFile(path("b.note")), NoteType, SaveOperation::SaveTo, recordInto(second));
    release->release(2);

    ASSERT_TRUE(waitUntil([&] { return result.called && second.called; }));
    EXPECT_TRUE(result.error.isNull());
    EXPECT_EQ(result.thread, QCoreApplication::instance()->thread());
    // writes->thread records the thread of the last writer to run, which is not the main thread.
    EXPECT_NE(document.writes->thread.load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(readFile(path("a.note")), "captured");
    // The second writer was prepared after the edit made during the first write, so b.note holds
    // the later text.
    EXPECT_EQ(readFile(path("b.note")), "after capture");
    EXPECT_EQ(document.fileUrl(), QUrl::fromLocalFile(path("a.note")));
    // The change made while writing is not in the file, so the document stays edited,
    // and undoing it returns to what was saved.
    EXPECT_TRUE(document.isDocumentEdited());
    // Undoing the change made during the write returns the document to the saved text, so it is no
    // longer edited.
    document.undoManager()->undo();
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST_F(Saving, aDocumentGoneBeforeItsAsynchronousSaveEndsIsNotTouched)
{
    auto release = std::make_shared<QSemaphore>();
    bool called = false;
    // Keeping the shared record lets the writer still use it after the document is destroyed.
    std::shared_ptr<TestDocument::WriteRecord> writes;
    {
        TestDocument document;
        document.asynchronousWriting = true;
        document.text = QStringLiteral("last words");
        document.beforeWorkerWrite = [release] { release->acquire(); };
        writes = document.writes;
        document.saveToUrl(QUrl::fromLocalFile(path("a.note")), NoteType, SaveOperation::SaveAs,
                           [&called](const Error &) { called = true; });
    }
    release->release();
    // Waits until the file exists and is the only entry, so the temporary folder is gone as well.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path("a.note")) && entries(dir.path()).size() == 1; }));
    drainEvents();
    // The write still finished, but the completion of a destroyed document never runs.
    EXPECT_FALSE(called);
    EXPECT_EQ(readFile(path("a.note")), "last words");
}

} // namespace

namespace {

/// Wraps every save's completion, as a document that announces its saves does.
class AnnouncingDocument : public TestDocument {
public:
    // Counts only saves that succeeded, after their own completion has run.
    int announcements = 0;
    void saveToUrl(const QUrl &url, const QString &type, SaveOperation operation, SaveCompletion completion) override
    {
        // The caller's completion runs first, then the successful save is counted.
        TestDocument::saveToUrl(url, type, operation, [this, completion](const Error &error) {
            if (completion)
                completion(error);
            if (error.isNull())
                ++announcements;
        });
    }
};

TEST_F(Saving, aSaveThatWaitsForAnotherIsAnnouncedOnce)
{
    AnnouncingDocument document;
    document.asynchronousWriting = true;
    ASSERT_TRUE(save(document, path("a.note"), NoteType, SaveOperation::SaveAs).error.isNull());
    document.setTextUndoably(QStringLiteral("edit"));
    drainEvents();
    int finished = 0;
    document.saveDocument([&finished](const Error &) { ++finished; });
    document.saveDocument([&finished](const Error &) { ++finished; }); // waits for the first
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
    // Three saves succeeded: the first save as and the two saveDocument calls. The one that waited
    // for the other is counted once, not once per attempt.
    EXPECT_EQ(document.announcements, 3);
    EXPECT_FALSE(document.isDocumentEdited());
}

} // namespace
