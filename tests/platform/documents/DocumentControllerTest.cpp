/*
 * Tests the document controller's opening, naming, closing and recent-document handling over a
 * temporary directory. RecordingController gives every draft and opened file a TestDocument and
 * records each list of recent URLs it is asked to store. The fixture's SetUp writes a bundle
 * document and a plain text file before each test. The open helper starts openDocument and waits
 * until its completion callback has filled an Opened record. The last test uses a plain controller
 * built on a copy of the standard type registry to check how factories and open policies are
 * chosen.
 */
#include "TestDocument.h"

#include "platform/documents/DocumentControllerBase.h"
#include "platform/documents/DocumentError.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/foundation/UndoManager.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane::platform;
using namespace orvane::test;

namespace {

// The default factory reads concurrentReading when each document is made, so changing the flag
// affects only documents created afterwards. persisted gets one entry per store, so its size
// counts the stores.
class RecordingController : public DocumentControllerBase {
public:
    RecordingController() : DocumentControllerBase(testTypes())
    {
        setDefaultDocumentFactory([this](const QString &) {
            auto document = std::make_unique<TestDocument>();
            document->concurrentReading = concurrentReading;
            return document;
        });
    }
    bool concurrentReading = false;
    QList<QList<QUrl>> persisted;

protected:
    void persistRecentDocumentUrls(const QList<QUrl> &urls) override { persisted.append(urls); }
};

// called tells a callback that ran with a null document apart from one that never ran.
struct Opened {
    bool called = false;
    DocumentControllerBase::DocumentPtr document;
    bool wasAlreadyOpen = false;
    Error error;
};

// If waitUntil gives up, the expectation fails and the returned record still has called false and
// no document.
Opened open(DocumentControllerBase &controller, const QString &path)
{
    Opened opened;
    controller.openDocument(QUrl::fromLocalFile(path), true,
                            [&opened](const DocumentControllerBase::DocumentPtr &d, bool already, const Error &e) {
                                opened = Opened{true, d, already, e};
                            });
    EXPECT_TRUE(waitUntil([&] { return opened.called; }));
    return opened;
}

// The cast holds only for documents made by the TestDocument factories in this file.
TestDocument *asTest(const DocumentControllerBase::DocumentPtr &document)
{
    return static_cast<TestDocument *>(document.get());
}

class Controller : public ::testing::Test {
protected:
    // The seed is written as a real bundle, so the open tests read one from disk. notes.txt is
    // plain text for the import path. An ASSERT in SetUp stops the test when seeding fails.
    void SetUp() override
    {
        TestDocument seed;
        seed.text = QStringLiteral("stored text");
        seed.note = QStringLiteral("stored note");
        Error error;
        ASSERT_TRUE(seed.writeSafelyToUrl(QUrl::fromLocalFile(path("doc.tbundle")), BundleType, SaveOperation::SaveAs,
                                          &error));
        writeFile(path("notes.txt"), "imported words");
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // dir is declared before controller, so it is built first and destroyed last. The directory
    // outlives the controller and every document it holds.
    QTemporaryDir dir;
    RecordingController controller;
};

// Listed drafts take "Untitled", then "Untitled 2" and "Untitled 3". After the second is closed,
// the next draft takes the lowest free number, 2.
TEST_F(Controller, draftsAreNamedUntitledThenNumberedByTheFirstFreeNumber)
{
    std::vector<DocumentControllerBase::DocumentPtr> drafts;
    for (int i = 0; i < 3; ++i)
        drafts.push_back(controller.openUntitledDocument(false, nullptr));
    EXPECT_EQ(drafts[0]->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(drafts[1]->displayName(), QStringLiteral("Untitled 2"));
    EXPECT_EQ(drafts[2]->displayName(), QStringLiteral("Untitled 3"));
    EXPECT_EQ(drafts[0]->fileType(), BundleType); // the first writable type

    drafts[1]->close();
    EXPECT_EQ(controller.documents().size(), 2u);
    EXPECT_EQ(controller.openUntitledDocument(false, nullptr)->displayName(), QStringLiteral("Untitled 2"));

    // An unlisted draft shows the default name; saved, a draft is named after its file.
    auto unlisted = controller.makeUntitledDocumentOfType(BundleType, nullptr);
    // makeUntitledDocumentOfType does not list its draft, so it keeps the default name.
    // uniqueDraftName checks against the listed drafts, which are Untitled, Untitled 2 and
    // Untitled 3, and so gives 4.
    EXPECT_EQ(unlisted->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(controller.uniqueDraftName(unlisted->defaultDraftName()), QStringLiteral("Untitled 4"));
    bool saved = false;
    drafts[0]->saveToUrl(QUrl::fromLocalFile(path("named.note")), NoteType, SaveOperation::SaveAs,
                         [&saved](const Error &e) { saved = e.isNull(); });
    // The result is checked right after saveToUrl with no waiting, so the save completes before
    // the call returns.
    EXPECT_TRUE(saved);
    EXPECT_EQ(drafts[0]->displayName(), QStringLiteral("named.note"));
}

TEST_F(Controller, openingAWritableTypeBindsTheDocumentWithoutMarkingItEdited)
{
    // Each mode uses a fresh controller, so the documents and recent list from one pass do not
    // affect the other.
    for (const bool concurrent : {false, true}) {
        SCOPED_TRACE(concurrent ? "read on a worker" : "read on the main thread");
        RecordingController local;
        local.concurrentReading = concurrent;
        const Opened opened = open(local, path("doc.tbundle"));
        ASSERT_TRUE(opened.document) << opened.error.toString().toStdString();
        TestDocument *document = asTest(opened.document);
        EXPECT_EQ(document->text, QStringLiteral("stored text"));
        EXPECT_EQ(document->note, QStringLiteral("stored note"));
        EXPECT_EQ(document->fileUrl(), QUrl::fromLocalFile(path("doc.tbundle")));
        EXPECT_EQ(document->fileType(), BundleType);
        EXPECT_FALSE(document->isDocumentEdited());
        EXPECT_FALSE(document->undoManager()->canUndo());
        // The main-thread hook runs in both modes. The read thread differs from the main thread
        // only when concurrent reading is on.
        EXPECT_TRUE(document->mainThreadHookRan);
        EXPECT_EQ(document->readThread.load() != QCoreApplication::instance()->thread(), concurrent);
        // Pumping events lets any undo group still open close. The document stays unedited, which
        // shows that reading registered no change.
        drainEvents(); // no late undo group either
        EXPECT_FALSE(document->isDocumentEdited());
        // A path with "/./" in it finds the same document, so URLs are matched after the path is
        // cleaned.
        EXPECT_EQ(local.documentForUrl(QUrl::fromLocalFile(dir.path() + QStringLiteral("/./doc.tbundle"))),
                  opened.document);
        EXPECT_EQ(local.recentDocumentUrls(), QList<QUrl>{QUrl::fromLocalFile(path("doc.tbundle"))});

        // Opening it again gives the same document.
        const Opened again = open(local, path("doc.tbundle"));
        EXPECT_EQ(again.document, opened.document);
        EXPECT_TRUE(again.wasAlreadyOpen);
        EXPECT_EQ(local.documents().size(), 1u);
    }
}

// A plain text file is not opened in place. It becomes an untitled draft of the first writable
// type, marked edited with nothing to undo, and it still carries the file's modification date.
TEST_F(Controller, openingAForeignTypeImportsItAsAnEditedDraft)
{
    const Opened opened = open(controller, path("notes.txt"));
    ASSERT_TRUE(opened.document) << opened.error.toString().toStdString();
    TestDocument *document = asTest(opened.document);
    EXPECT_EQ(document->text, QStringLiteral("imported words"));
    EXPECT_TRUE(document->isDraft());
    EXPECT_EQ(document->fileType(), BundleType);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_EQ(document->displayName(), QStringLiteral("Untitled"));
    EXPECT_TRUE(document->fileModificationDate().isValid());
}

TEST_F(Controller, filesThatCannotBeOpenedGiveAnErrorAndNoDocument)
{
    writeFile(path("data.bin"), QByteArray("\0\1\2\3", 4));
    // The folder has the bundle's extension but no content inside.
    QDir(dir.path()).mkdir(QStringLiteral("empty.tbundle")); // no text.txt inside

    const std::pair<const char *, DocumentErrorCode> rows[] = {
        {"data.bin", DocumentErrorCode::ReadUnknownType},
        {"missing.tbundle", DocumentErrorCode::ReadNoSuchFile},
        {"empty.tbundle", DocumentErrorCode::ReadCorruptFile},
    };
    // The same three errors are expected whether reading runs on a worker or on the main thread.
    // The factory reads the flag each time it makes a document.
    for (const bool concurrent : {false, true}) {
        controller.concurrentReading = concurrent;
        for (const auto &[name, code] : rows) {
            const Opened opened = open(controller, path(name));
            EXPECT_FALSE(opened.document) << name;
            EXPECT_TRUE(DocumentError::is(opened.error, code)) << name << ": " << opened.error.toString().toStdString();
        }
    }
    // A non-file URL is refused with ReadUnsupportedScheme. The check follows without waiting, so
    // this error is reported before openDocument returns.
    Opened remote;
    controller.openDocument(QUrl(QStringLiteral("https://example.com/a.tbundle")), false,
                            [&remote](auto, bool, const Error &e) { remote = Opened{true, nullptr, false, e}; });
    EXPECT_TRUE(DocumentError::is(remote.error, DocumentErrorCode::ReadUnsupportedScheme));
    // None of the failed opens left a document or a recent entry behind.
    EXPECT_TRUE(controller.documents().empty());
    EXPECT_TRUE(controller.recentDocumentUrls().isEmpty());
}

TEST_F(Controller, closeAllStopsAtTheFirstDocumentThatRefuses)
{
    class Stubborn : public TestDocument {
    public:
        bool agree = false;
        void canClose(std::function<void(bool)> answer) override { answer(agree); }
    };
    controller.openUntitledDocument(false, nullptr);
    // The deleter hands deletion to the event loop instead of deleting the QObject in place.
    auto stubborn = std::shared_ptr<Stubborn>(new Stubborn, [](Stubborn *s) { s->deleteLater(); });
    controller.addDocument(stubborn);
    controller.openUntitledDocument(false, nullptr);
    // The documents are, in order, a draft, the stubborn one and another draft. Only the first is
    // marked edited.
    controller.documents().front()->updateChangeCount(ChangeKind::Done);
    EXPECT_TRUE(controller.hasEditedDocuments());

    std::optional<bool> allClosed;
    // The first draft closes and the stubborn one refuses, so closing stops there and two
    // documents remain. The refusing document is now first. The callback has run by the time the
    // call returns.
    controller.closeAllDocuments([&allClosed](bool all) { allClosed = all; });
    ASSERT_TRUE(allClosed.has_value());
    EXPECT_FALSE(*allClosed);
    EXPECT_EQ(controller.documents().size(), 2u);
    EXPECT_EQ(controller.documents().front(), stubborn);

    stubborn->agree = true;
    controller.closeAllDocuments([&allClosed](bool all) { allClosed = all; });
    EXPECT_TRUE(*allClosed);
    EXPECT_TRUE(controller.documents().empty());
    EXPECT_FALSE(controller.hasEditedDocuments());
}

TEST_F(Controller, recentDocumentsAreUniqueNewestFirstBoundedAndPersisted)
{
    // With a limit of 2, a then b gives [b, a]. The "/./" form of a is the same file, so a moves
    // to the front and the list becomes [a, b]. Noting c gives [c, a]. Each of the four calls
    // stores the list once.
    controller.setMaximumRecentDocumentCount(2);
    const QUrl a = QUrl::fromLocalFile(path("doc.tbundle"));
    const QUrl b = QUrl::fromLocalFile(path("notes.txt"));
    const QUrl c = QUrl::fromLocalFile(path("c.note"));
    controller.noteNewRecentDocumentUrl(a);
    controller.noteNewRecentDocumentUrl(b);
    controller.noteNewRecentDocumentUrl(QUrl::fromLocalFile(dir.path() + QStringLiteral("/./doc.tbundle")));
    EXPECT_EQ(controller.recentDocumentUrls().size(), 2);
    EXPECT_EQ(controller.recentDocumentUrls().back(), b);
    controller.noteNewRecentDocumentUrl(c);
    EXPECT_EQ(controller.recentDocumentUrls().front(), c);
    EXPECT_EQ(controller.recentDocumentUrls().size(), 2);
    EXPECT_EQ(controller.persisted.size(), 4);
    EXPECT_EQ(controller.persisted.back(), controller.recentDocumentUrls());

    // Restoring drops the https URL and keeps the first two local URLs. Clearing stores an empty
    // list.
    controller.setRecentDocumentUrls({a, QUrl(QStringLiteral("https://example.com/x")), b, c});
    EXPECT_EQ(controller.recentDocumentUrls(), (QList<QUrl>{a, b}));
    EXPECT_EQ(controller.persisted.size(), 4); // restoring does not store again
    controller.clearRecentDocuments();
    EXPECT_TRUE(controller.recentDocumentUrls().isEmpty());
    EXPECT_TRUE(controller.persisted.back().isEmpty());
}

// A factory registered for Text also serves Rtf, which conforms to it. Pdf has no conforming
// factory, so it fails with ReadUnknownType. Penlark opens in place, while Rtfd is imported as an
// untitled draft.
TEST_F(Controller, factoriesAreChosenByTypeConformance)
{
    auto types = std::make_shared<DocumentTypeRegistry>(*DocumentTypeRegistry::standard());
    DocumentControllerBase standard(types);
    int made = 0;
    standard.registerDocumentFactory(DocumentTypeIds::Text, [&made](const QString &) {
        ++made;
        return std::make_unique<TestDocument>();
    });
    Error error;
    EXPECT_TRUE(standard.makeUntitledDocumentOfType(DocumentTypeIds::Rtf, &error));
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(standard.makeUntitledDocumentOfType(DocumentTypeIds::Pdf, &error));
    EXPECT_TRUE(DocumentError::is(error, DocumentErrorCode::ReadUnknownType));
    EXPECT_EQ(standard.defaultType(), DocumentTypeIds::Native);
    EXPECT_EQ(standard.openPolicyForType(DocumentTypeIds::Penlark), DocumentControllerBase::OpenPolicy::InPlace);
    EXPECT_EQ(standard.openPolicyForType(DocumentTypeIds::Rtfd),
              DocumentControllerBase::OpenPolicy::ImportAsUntitled);
}

} // namespace
