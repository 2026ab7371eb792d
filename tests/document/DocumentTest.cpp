/*
 * Tests Document behaviour: new-document defaults, undoable custom template edits and the
 * notifications they post, undoable background colour and text, window controller creation through
 * a factory, tag-free exports, the order of save callbacks, opening through DocumentController and
 * the wording of one error. record() subscribes this fixture to one notification from one document
 * and appends each one posted to notifications. TearDown removes those observers and clears the
 * window controller factory so the next test starts without either. waitFor spins the Qt event
 * loop because saves and opens report through handlers that run later.
 */
#include "DocumentTestSupport.h"

#include "document/DocumentController.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "support/TestSupport.h"
#include "tags/CustomTagTemplate.h"
#include "tags/TagsStateDirector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace orvane::test {
namespace {

using platform::AttributedString;
using platform::IndexSet;
using platform::Notification;
using platform::NotificationCenter;
using platform::SaveOperation;
using platform::DocumentTypeIds::Native;
using platform::DocumentTypeIds::RtfNoTags;
using platform::DocumentTypeIds::TxtNoTags;

class DocumentTest : public DocumentFixture {
protected:
    // Observers are removed and the factory cleared before the base TearDown releases the shared
    // image provider.
    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(this);
        Document::setWindowControllerFactory({});
        DocumentFixture::TearDown();
    }

    void record(const Document &document, const QString &name)
    {
        // Registered with this as owner, so TearDown's removeObserver(this) drops it; only
        // notifications sent by this document are recorded.
        NotificationCenter::defaultCenter().addObserver(this, name, &document,
                                                        [this](const Notification &n) { notifications.push_back(n); });
    }

    /// Spins the event loop until `done` or a few seconds have passed.
    static void waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        // Gives up after 10000 ms, processing events for up to 10 ms per round; it returns even if
        // done() is still false, so callers check the result themselves.
        while (!done() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Builds one template per label, in the order given.
    static CustomTagTemplateList templates(std::initializer_list<const char *> labels)
    {
        CustomTagTemplateList list;
        for (const char *label : labels) {
            list << std::make_shared<CustomTagTemplate>();
            list.last()->setLabel(label);
        }
        return list;
    }

    // Template labels in the document's order, used to check insert, move and undo results.
    static QStringList labels(const Document &document)
    {
        QStringList result;
        for (const auto &tagTemplate : document.customTagTemplates())
            result << tagTemplate->label();
        return result;
    }

    std::vector<Notification> notifications;
};

TEST_F(DocumentTest, NewDocumentDefaults)
{
    auto document = newDocument();
    EXPECT_EQ(document->fileType(), Native);
    EXPECT_TRUE(document->isEditing());
    EXPECT_TRUE(document->tagsPanelVisible());
    EXPECT_TRUE(document->customTagTemplates().isEmpty());
    EXPECT_EQ(document->windowSize(), QSizeF(0, 0));
    // The second call must return the same director object, and the director must share the
    // document's undo manager.
    const auto director = document->tagsStateDirector();
    EXPECT_TRUE(director->isTagsEnabled());
    EXPECT_EQ(director->scaleFactorType(), 125u);
    EXPECT_EQ(director->undoManager(), document->undoManager());
    EXPECT_EQ(document->tagsStateDirector(), director);
}

TEST_F(DocumentTest, InsertingTemplatesUndoesAndRedoes)
{
    auto document = newDocument();
    // The setup insert has an empty action name and runs before record(), so it is not counted
    // among the notifications.
    document->insertCustomTagTemplates(templates({"a", "b"}), IndexSet{0, 1}, QString());
    record(*document, Document::CustomTagTemplatesDidChangeNotification);

    const CustomTagTemplateList added = templates({"x", "y"});
    // The indexes are positions in the resulting list: x at 0, then a and b, then y at 3, giving x
    // a b y.
    document->insertCustomTagTemplates(added, IndexSet{0, 3}, QStringLiteral("AddingCustomTagTemplateUndoRedoActionName"));
    EXPECT_EQ(labels(*document), (QStringList{"x", "a", "b", "y"}));
    // Inserted templates are tied to the document's own tags state director.
    EXPECT_EQ(added[0]->tagsStateDirector(), document->tagsStateDirector());
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].userInfo.value(Document::NewCustomTagTemplatesKey).value<CustomTagTemplateList>(), added);
    EXPECT_EQ(notifications[0].userInfo.value(Document::IndexSetKey).value<IndexSet>(), (IndexSet{0, 3}));
    // The action name is passed as a localization key and comes back localized.
    EXPECT_EQ(document->undoManager()->undoActionName(),
              platform::localized(QStringLiteral("AddingCustomTagTemplateUndoRedoActionName")));

    document->undoManager()->undo();
    EXPECT_EQ(labels(*document), (QStringList{"a", "b"}));
    ASSERT_EQ(notifications.size(), 2u);
    // The notification for the undo, which removes the templates, carries only the index set, with
    // no new templates.
    EXPECT_EQ(notifications[1].userInfo.keys(), QStringList{Document::IndexSetKey});

    document->undoManager()->redo();
    EXPECT_EQ(labels(*document), (QStringList{"x", "a", "b", "y"}));
    EXPECT_EQ(notifications.size(), 3u);
}

TEST_F(DocumentTest, MovingATemplateUndoes)
{
    auto document = newDocument();
    document->insertCustomTagTemplates(templates({"a", "b", "c"}), IndexSet{0, 1, 2}, QString());
    record(*document, Document::CustomTagTemplatesDidChangeNotification);
    // Moving index 0 to 2 in a b c takes a out and puts it last, giving b c a.
    document->moveCustomTagTemplateAtIndex(0, 2, QString());
    EXPECT_EQ(labels(*document), (QStringList{"b", "c", "a"}));
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].userInfo.value(Document::OldIndexOfCustomTagTemplateKey).toULongLong(), 0u);
    EXPECT_EQ(notifications[0].userInfo.value(Document::NewIndexOfCustomTagTemplateKey).toULongLong(), 2u);
    document->undoManager()->undo();
    EXPECT_EQ(labels(*document), (QStringList{"a", "b", "c"}));
    // Out-of-range requests change nothing.
    document->moveCustomTagTemplateAtIndex(5, 0, QString());
    // With three templates, index 5 and index 7 are both out of range, so the list stays a b c.
    document->removeCustomTagTemplatesAtIndexes(IndexSet{7}, QString());
    EXPECT_EQ(labels(*document), (QStringList{"a", "b", "c"}));
}

TEST_F(DocumentTest, BackgroundColourIsUndoableOncePerObject)
{
    auto document = newDocument();
    int changes = 0;
    // Counts signal emissions to show that setting the same colour object again is ignored.
    QObject::connect(document.get(), &Document::backgroundColorChanged, [&] { ++changes; });
    const ColorPtr red = std::make_shared<const platform::Color>(platform::Color::rgb(1, 0, 0));
    document->setBackgroundColor(red);
    document->setBackgroundColor(red);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(document->undoManager()->undoActionName(),
              platform::localized(QStringLiteral("DocumentBackgroundColorActionName")));
    document->undoManager()->undo();
    EXPECT_EQ(document->backgroundColor(), nullptr);
    // A single undo returns the colour to null and leaves nothing further to undo, so the repeated
    // set registered no second step.
    EXPECT_FALSE(document->undoManager()->canUndo());
    document->undoManager()->redo();
    EXPECT_EQ(document->backgroundColor(), red);
}

TEST_F(DocumentTest, SettingTheTextIsUndoable)
{
    auto document = newDocument();
    document->replaceRealStorageWithAttributedString(taggedText());
    const QString before = document->textStorage().realStorage().string();
    // setTextStorage takes a plain string; undo must bring back the tagged text with all three of
    // its tags.
    document->setTextStorage(QStringLiteral("replaced"));
    EXPECT_EQ(document->textStorage().realStorage().string(), QStringLiteral("replaced"));
    document->undoManager()->undo();
    EXPECT_EQ(document->textStorage().realStorage().string(), before);
    EXPECT_EQ(tagsOf(document->textStorage().realStorage()).size(), 3);
}

TEST_F(DocumentTest, WindowControllerIsMadeOnceWhenTheWindowSideIsThere)
{
    auto document = newDocument();
    // With no factory set, makeWindowControllers makes nothing.
    document->makeWindowControllers();
    EXPECT_EQ(document->mainWindowController(), nullptr);
    int made = 0;
    Document::setWindowControllerFactory([&](Document &) {
        ++made;
        return new QObject;
    });
    // Called twice with a factory, but the controller is made only once.
    document->makeWindowControllers();
    document->makeWindowControllers();
    EXPECT_EQ(made, 1);
    QObject *controller = document->mainWindowController();
    ASSERT_NE(controller, nullptr);
    document->removeWindowController(controller);
    EXPECT_EQ(document->mainWindowController(), nullptr);
    // After removing it, the test deletes the controller it made itself.
    delete controller;
}

TEST_F(DocumentTest, ExportsLeaveTheTagsOut)
{
    auto document = newDocument();
    document->replaceRealStorageWithAttributedString(taggedText());
    // Save To offers only the two tag-free types, while Save As still offers the native one.
    EXPECT_EQ(document->writableTypesForSaveOperation(SaveOperation::SaveTo), (QStringList{RtfNoTags, TxtNoTags}));
    EXPECT_TRUE(document->writableTypesForSaveOperation(SaveOperation::SaveAs).contains(Native));

    // The three tag attachments are dropped, leaving "Hello " + "world" + " ".
    EXPECT_EQ(document->dataOfType(TxtNoTags, nullptr), QByteArray("Hello world "));
    const std::optional<QByteArray> rtf = document->dataOfType(RtfNoTags, nullptr);
    ASSERT_TRUE(rtf.has_value());
    EXPECT_TRUE(rtf->startsWith("{\\rtf"));
    EXPECT_TRUE(rtf->contains("Hello world"));
    platform::Error error;
    // An unsupported type gives no data and sets the error.
    EXPECT_FALSE(document->dataOfType(QStringLiteral("public.html"), &error).has_value());
    EXPECT_FALSE(error.isNull());

    // Saving a copy leaves the document as it was.
    bool done = false;
    // The handler sets done only when the error is null, so done stays false if the save fails.
    document->saveToUrl(QUrl::fromLocalFile(path("copy.txt")), TxtNoTags, SaveOperation::SaveTo,
                        [&](const platform::Error &e) { done = e.isNull(); });
    waitFor([&] { return done; });
    EXPECT_TRUE(done);
    EXPECT_EQ(readFile(path("copy.txt")), QByteArray("Hello world "));
    // A Save To copy leaves the document a draft.
    EXPECT_TRUE(document->isDraft());
}

TEST_F(DocumentTest, SuccessfulSavePostsAfterTheHandler)
{
    auto document = newDocument();
    document->replaceRealStorageWithAttributedString(taggedText());
    QStringList order;
    NotificationCenter::defaultCenter().addObserver(this, Document::DidSaveNotification, document.get(),
                                                    [&](const Notification &n) {
                                                        EXPECT_TRUE(n.userInfo.isEmpty());
                                                        order << "notification";
                                                    });
    bool finished = false;
    // The first save targets a folder that does not exist, so it must fail, and the recorded order
    // shows it posts no save notification.
    document->saveToUrl(QUrl::fromLocalFile(path("missing/x.orvane")), Native, SaveOperation::SaveAs,
                        [&](const platform::Error &e) {
                            EXPECT_FALSE(e.isNull());
                            order << "failed";
                            finished = true;
                        });
    waitFor([&] { return finished; });
    finished = false;
    document->saveToUrl(QUrl::fromLocalFile(path("saved.orvane")), Native, SaveOperation::SaveAs,
                        [&](const platform::Error &e) {
                            EXPECT_TRUE(e.isNull()) << e.toString().toStdString();
                            order << "handler";
                            finished = true;
                        });
    waitFor([&] { return finished; });
    // On success the completion handler runs before the save notification, and that notification
    // carries no user info.
    EXPECT_EQ(order, (QStringList{"failed", "handler", "notification"}));
    EXPECT_EQ(entryNames(path("saved.orvane")).size(), 4);
    // After a successful Save As the document is no longer marked as edited.
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(DocumentTest, OpeningImportsAndPackages)
{
    DocumentController controller;
    struct Case {
        const char *file;
        bool imported;
    };
    auto document = newDocument();
    document->replaceRealStorageWithAttributedString(taggedText());
    ASSERT_TRUE(writePackage(*document, path("open.orvane"), Native));

    // The empty file name marks the one case that opens the native package written above rather
    // than an imported file.
    for (const auto &[file, imported] : {Case{"formats/sample.rtf", true}, Case{"formats/pages.pdf", true},
                                          Case{"formats/sample.html", true}, Case{"", false}}) {
        const QString source = imported ? dataPath(QString::fromLatin1(file)) : path("open.orvane");
        std::shared_ptr<platform::DocumentBase> opened;
        bool finished = false;
        controller.openDocument(QUrl::fromLocalFile(source), false,
                                [&](const auto &doc, bool, const platform::Error &) {
                                    opened = doc;
                                    finished = true;
                                });
        waitFor([&] { return finished; });
        auto *read = dynamic_cast<Document *>(opened.get());
        ASSERT_NE(read, nullptr) << source.toStdString();
        const AttributedString &text = read->textStorage().realStorage();
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(read->undoManager()->canUndo());
        EXPECT_EQ(read->fileType(), Native);
        // Imports open as edited drafts that are not being edited, with no tags, no U+FFFC
        // placeholders and no NUL characters.
        if (imported) {
            EXPECT_TRUE(read->isDraft()) << file;
            EXPECT_FALSE(read->isEditing()) << file;
            EXPECT_TRUE(read->isDocumentEdited()) << file;
            EXPECT_TRUE(tagsOf(text).isEmpty()) << file;
            EXPECT_FALSE(text.string().contains(QChar(0xFFFC))) << file;
            EXPECT_FALSE(text.string().contains(QChar(0))) << file;
        } else {
            // The native package keeps its URL, opens unedited and keeps all three tags.
            EXPECT_EQ(read->fileUrl(), QUrl::fromLocalFile(source));
            EXPECT_FALSE(read->isDocumentEdited());
            EXPECT_EQ(tagsOf(text).size(), 3);
        }
        // Each opened document is removed from the controller before the next case opens another.
        controller.removeDocument(read);
    }
}

TEST_F(DocumentTest, ControllerWordsTheNewerVersionError)
{
    DocumentController controller;
    const platform::Error newer(QStringLiteral("OVSpecificErrorDomain"), 0, QString());
    // Code 0 in this domain is reworded with a localized description and failure reason, while the
    // domain and code stay the same.
    const platform::Error presented = controller.willPresentError(newer);
    EXPECT_EQ(presented.domain, newer.domain);
    EXPECT_EQ(presented.code, 0);
    EXPECT_EQ(presented.description, platform::localized(QStringLiteral("Cannot open document")));
    EXPECT_EQ(presented.failureReason,
              platform::localized(QStringLiteral("AttemptToOpenDocumentCreatedWithNewerVersion")));
    const platform::Error other(QStringLiteral("OVSpecificErrorDomain"), 4, QStringLiteral("x"));
    // Any other code in the same domain passes through unchanged.
    EXPECT_EQ(controller.willPresentError(other), other);
    EXPECT_EQ(controller.defaultType(), Native);
}

} // namespace
} // namespace orvane::test
