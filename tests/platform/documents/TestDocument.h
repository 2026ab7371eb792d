#pragma once
// A small document for the framework's tests: its content is a text and a note.
// "test.bundle" writes them as a folder of two files, "test.note" as one UTF-8
// file; plain text is imported. Switches make it fail, read or write on workers.
#include "platform/documents/DocumentBase.h"
#include "platform/documents/DocumentTypeRegistry.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace orvane::test {

inline const QString BundleType = QStringLiteral("test.bundle");
inline const QString NoteType = QStringLiteral("test.note");
inline const QString ExportType = QStringLiteral("test.export");

/// Runs the event loop until `done` holds (or a generous deadline passes, so a
/// fault fails the test instead of hanging it).
bool waitUntil(const std::function<bool()> &done);

/// Writes `contents` to a new file at `path`.
void writeFile(const QString &path, const QByteArray &contents);

/// Bundle and note (written in place), plain text (imported), an export type.
std::shared_ptr<const platform::DocumentTypeRegistry> testTypes();

class TestDocument : public platform::DocumentBase {
    Q_OBJECT
public:
    enum class WriteFailure { None, AfterFirstFile, WithoutError, NothingWritten, BadEntryName };

    TestDocument();

    QString text;
    QString note;

    /// Replaces the text as an undoable change.
    void setTextUndoably(const QString &newText);

    bool autosaves = true;
    bool concurrentReading = false;
    bool asynchronousWriting = false;
    WriteFailure writeFailure = WriteFailure::None;

    // What happened, for the tests to check. The writer records into a shared
    // record, so that it never reaches the document from a worker.
    struct WriteRecord {
        QString path;
        std::atomic<QThread *> thread{nullptr};
    };
    std::shared_ptr<WriteRecord> writes = std::make_shared<WriteRecord>();
    std::atomic<QThread *> readThread{nullptr};
    bool mainThreadHookRan = false;
    /// Called by the writer on the worker before it writes (asynchronous saves).
    std::function<void()> beforeWorkerWrite;

    bool autosavesInPlace() const override { return autosaves; }
    bool canConcurrentlyReadDocumentsOfType(const QString &) const override { return concurrentReading; }
    bool canAsynchronouslyWriteToUrl(const QUrl &, const QString &, platform::SaveOperation) const override
    {
        return asynchronousWriting;
    }

    bool readFromFileWrapper(const platform::FileWrapperPtr &wrapper, const QString &type,
                             platform::Error *error) override;
    bool readFromData(const QByteArray &data, const QString &type, platform::Error *error) override;
    platform::FileWrapperPtr fileWrapperOfType(const QString &type, platform::Error *error) override;
    std::optional<QByteArray> dataOfType(const QString &type, platform::Error *error) override;
    bool writeToUrl(const QUrl &url, const QString &type, platform::Error *error) override;
    Writer prepareWriter(const QString &type, platform::SaveOperation operation, platform::Error *error) override;

private:
    /// The writer over a snapshot of the content; runs on any thread.
    Writer makeWriter(const QString &type, platform::Error *error);
};

} // namespace orvane::test
