/*
 * These tests write documents into the native package and read them back into fresh documents from
 * the fixture. packageWithEntry rewrites a single entry of a written package to make hand-built or
 * damaged packages, and metadata builds the header that goes into contents.plist. Together they
 * check how editor state, tags, templates and the background colour survive the round trip, and
 * how the compatibility version is checked. They also check that missing or broken entries either
 * keep defaults or fail the read, and that reading on a worker thread leaves no undo step or
 * edited flag.
 */
#include "DocumentTestSupport.h"

#include "document/DocumentPackage.h"
#include "document/DocumentPackageReader.h"
#include "document/ZipWrapper.h"
#include "platform/foundation/IndexSet.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UndoManager.h"
#include "tags/ChapterTag.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/RateTag.h"
#include "tags/TagsStateDirector.h"
#include "tags/TextArchiver.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

namespace orvane::test {
namespace {

using platform::ArchiveValue;
using platform::AttributedString;
using platform::DocumentTypeIds::Native;
using platform::Error;
using platform::PropertyList;

class DocumentPackageReaderTest : public DocumentFixture {
protected:
    /// Reads the package at `file` into a new document.
    std::unique_ptr<Document> read(const QString &file, bool *ok = nullptr, Error *error = nullptr)
    {
        // A document comes back even when reading fails, so callers that care check ok. Both ok
        // and error are optional.
        auto document = newDocument();
        const bool read = document->readFromUrl(QUrl::fromLocalFile(file), Native, error);
        if (ok)
            *ok = read;
        return document;
    }

    /// Writes `document`, then replaces (or with empty data removes) one entry.
    QString packageWithEntry(Document &document, const QString &name, const QString &entry, const QByteArray &data)
    {
        const QString file = path(name);
        EXPECT_TRUE(writePackage(document, file, Native));
        // Every entry is copied into a new map, which assumes each entry is a regular file, since
        // its contents are dereferenced. The package is then written back over the same file with
        // one entry changed.
        const auto archive = ZipWrapper::fromPath(file);
        platform::FileWrapperMap entries;
        for (const auto &[key, node] : archive->fileWrappers())
            entries[key] = platform::FileWrapper::regularFileWithContents(*node->regularFileContents());
        // Only a null QByteArray, such as QByteArray(), removes the entry; an empty but non-null
        // array would be stored as an empty entry.
        if (data.isNull())
            entries.erase(entry);
        else
            entries[entry] = platform::FileWrapper::regularFileWithContents(data);
        EXPECT_TRUE(ZipWrapper(entries).writeToFile(file, false, false));
        return file;
    }

    static QByteArray metadata(qint64 formatVersion, qint64 compatibilityVersion)
    {
        // This builds a property list whose "header" dictionary holds both versions, serialized as
        // XML.
        PropertyList::Dictionary header{{"document_format_version", PropertyList::fromInteger(formatVersion)},
                                        {"compatibility_version", PropertyList::fromInteger(compatibilityVersion)}};
        return *PropertyList::fromDictionary({{"header", PropertyList::fromDictionary(header)}}).toXml();
    }
};

TEST_F(DocumentPackageReaderTest, TagsAndEditorStateRoundTrip)
{
    auto document = newDocument();
    // Every field is set away from its default, so a field that fails to round-trip shows up as a
    // mismatch below.
    document->replaceRealStorageWithAttributedString(taggedText());
    document->setEditing(false);
    document->setTagsPanelVisible(false);
    document->tagsStateDirector()->setScaleFactorType(200);
    document->setWindowSize(QSizeF(800, 600.5));
    document->setCursorLocation(7);
    document->setTextLayoutOrientation(1);
    ASSERT_TRUE(writePackage(*document, path("state.orvane"), Native));

    bool ok = false;
    auto read = this->read(path("state.orvane"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(read->textStorage().realStorage().string(), document->textStorage().realStorage().string());
    EXPECT_FALSE(read->isEditing());
    EXPECT_FALSE(read->tagsPanelVisible());
    EXPECT_EQ(read->tagsStateDirector()->scaleFactorType(), 200u);
    EXPECT_EQ(read->windowSize(), QSizeF(800, 600.5));
    EXPECT_EQ(read->cursorLocation(), 7u);
    EXPECT_EQ(read->textLayoutOrientation(), 1);
    // The background colour was never set, so it reads back as null.
    EXPECT_EQ(read->backgroundColor(), nullptr);

    const auto tags = tagsOf(read->textStorage().realStorage());
    ASSERT_EQ(tags.size(), 3);
    // The first two tags share one value container, which means they still form a pair after the
    // read.
    EXPECT_EQ(tags[0]->existingTagValueContainer(), tags[1]->existingTagValueContainer());
    EXPECT_DOUBLE_EQ(std::static_pointer_cast<RateTag>(tags[0])->rate(), 120.0);
    EXPECT_EQ(std::static_pointer_cast<ChapterTag>(tags[2])->title(), QStringLiteral("Intro"));
    for (const auto &tag : tags)
        EXPECT_EQ(tag->tagsStateDirector(), read->tagsStateDirector());
}

TEST_F(DocumentPackageReaderTest, IgnoreTagsMeansTagsEnabled)
{
    for (bool enabled : {false, true}) {
        auto document = newDocument();
        document->tagsStateDirector()->setIsTagsEnabled(enabled);
        ASSERT_TRUE(writePackage(*document, path("flag.orvane"), Native));
        const auto settings = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
            {"NSDictionary", "NSNumber", "NSValue"}, entryContents(path("flag.orvane"), "documentSettings.plist"));
        // The stored ignore_tags value equals enabled. Passing !enabled as the default means a
        // missing key fails the check instead of passing.
        EXPECT_EQ(settings.toDictionary().value("ignore_tags").toBool(!enabled), enabled);
        EXPECT_EQ(read(path("flag.orvane"))->tagsStateDirector()->isTagsEnabled(), enabled);
    }
}

TEST_F(DocumentPackageReaderTest, TemplatesAndTheirPositions)
{
    auto document = newDocument();
    CustomTagTemplateList templates;
    for (const char *label : {"A", "B", "C"}) {
        templates << std::make_shared<CustomTagTemplate>();
        templates.last()->setLabel(label);
    }
    document->insertCustomTagTemplates(templates, platform::IndexSet{0, 1, 2}, QString());
    auto atTwo = std::make_shared<CustomTag>(templates[2], ControlTagScopeGlobal);
    auto atFive = std::make_shared<CustomTag>(templates[0], ControlTagScopeGlobal);
    // The text holds two global custom tags: the first uses template C, which is at index 2, and
    // the second uses A.
    AttributedString text = AttributedString::withAttachment(atTwo);
    text.append(AttributedString::withAttachment(atFive));
    document->replaceRealStorageWithAttributedString(text);

    // Hand-made values: positions 2 and 5.
    auto value = [](qint64 position) {
        return std::make_shared<TagValueContainer>(ArchiveValue::fromDictionary(
            {{CustomTag::TagTemplateKey, ArchiveValue::fromInteger(position)}}, "NSMutableDictionary"));
    };
    // These boxes replace the written tagInstances.plist, so the positions in them decide which
    // template each tag gets. Position 2 leads to C. Position 5 lies past the three templates, so
    // the second tag reads back with no template, even though it was written with A.
    const QByteArray boxes = TextArchiver::archivedTagValues({{atTwo->tagId(), value(2)}, {atFive->tagId(), value(5)}});
    const QString file = packageWithEntry(*document, "positions.orvane", "tagInstances.plist", boxes);

    auto read = this->read(file);
    const CustomTagTemplateList readTemplates = read->customTagTemplates();
    ASSERT_EQ(readTemplates.size(), 3);
    EXPECT_EQ(readTemplates[2]->label(), QStringLiteral("C"));
    for (const auto &tagTemplate : readTemplates)
        EXPECT_EQ(tagTemplate->tagsStateDirector(), read->tagsStateDirector());
    const auto tags = tagsOf(read->textStorage().realStorage());
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(std::static_pointer_cast<CustomTag>(tags[0])->tagTemplate(), readTemplates[2]);
    EXPECT_EQ(std::static_pointer_cast<CustomTag>(tags[1])->tagTemplate(), nullptr);
}

TEST_F(DocumentPackageReaderTest, OrphanTemplateReadsBackWithoutTemplate)
{
    auto document = newDocument();
    // The template was never inserted into the document's list, so the tag has no position to
    // store and reads back with no template.
    auto orphan = std::make_shared<CustomTag>(std::make_shared<CustomTagTemplate>(), ControlTagScopeGlobal);
    document->replaceRealStorageWithAttributedString(AttributedString::withAttachment(orphan));
    ASSERT_TRUE(writePackage(*document, path("orphan.orvane"), Native));
    const auto tags = tagsOf(read(path("orphan.orvane"))->textStorage().realStorage());
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(std::static_pointer_cast<CustomTag>(tags[0])->tagTemplate(), nullptr);
}

TEST_F(DocumentPackageReaderTest, CompatibilityVersion)
{
    auto document = newDocument();
    document->replaceRealStorageWithAttributedString(AttributedString(QStringLiteral("kept")));

    bool ok = false;
    // Format version 99 with compatibility version 2 still reads, while (1, 3) below is refused.
    // Acceptance follows the compatibility version, not the format version.
    auto read = this->read(packageWithEntry(*document, "v2.orvane", "contents.plist", metadata(99, 2)), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(read->textStorage().realStorage().string(), QStringLiteral("kept"));

    const QString newer = packageWithEntry(*document, "v3.orvane", "contents.plist", metadata(1, 3));
    Error error;
    read = this->read(newer, &ok, &error);
    EXPECT_FALSE(ok);
    // The refusal carries domain OVSpecificErrorDomain, code 0 and an empty description. The read
    // after it shows that a null error pointer still fails cleanly.
    EXPECT_EQ(error.domain, QStringLiteral("OVSpecificErrorDomain"));
    EXPECT_EQ(error.code, 0);
    EXPECT_TRUE(error.description.isEmpty());
    read = this->read(newer, &ok, nullptr);
    EXPECT_FALSE(ok);
}

TEST_F(DocumentPackageReaderTest, BrokenPackagesAreRefusedWithoutTheNewerVersionError)
{
    auto document = newDocument();
    const QByteArray noVersion =
        *PropertyList::fromDictionary({{"header", PropertyList::fromDictionary({})}}).toXml();
    // In turn: contents.plist removed, replaced by bytes that are not a property list, a header
    // without a compatibility version, and a file that is not an archive at all. Each must fail
    // with an error outside the newer-version domain.
    const std::vector<std::pair<const char *, QString>> cases = {
        {"no metadata", packageWithEntry(*document, "m1.orvane", "contents.plist", QByteArray())},
        {"metadata not a property list", packageWithEntry(*document, "m2.orvane", "contents.plist", "garbage")},
        {"no compatibility version", packageWithEntry(*document, "m3.orvane", "contents.plist", noVersion)},
        {"not an archive", [&] {
             // The lambda writes raw bytes, returns the path, and is invoked at once within the
             // initializer.
             QFile file(path("m4.orvane"));
             file.open(QIODevice::WriteOnly);
             file.write("plain bytes");
             return path("m4.orvane");
         }()},
    };
    for (const auto &[name, file] : cases) {
        bool ok = true;
        Error error;
        read(file, &ok, &error);
        EXPECT_FALSE(ok) << name;
        EXPECT_NE(error.domain, QStringLiteral("OVSpecificErrorDomain")) << name;
    }
}

TEST_F(DocumentPackageReaderTest, MissingOrBrokenOptionalEntriesKeepDefaults)
{
    auto document = newDocument();
    document->replaceRealStorageWithAttributedString(taggedText());
    document->setEditing(false);
    bool ok = false;
    // A broken settings entry does not fail the read; editing falls back to true, although false
    // was written.
    auto read = this->read(packageWithEntry(*document, "s.orvane", "documentSettings.plist", "broken"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(read->isEditing());
    // Without text.plist the read still succeeds, with empty text.
    read = this->read(packageWithEntry(*document, "t.orvane", "text.plist", QByteArray()), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(read->textStorage().realStorage().isEmpty());
    // Without boxes every tag takes its class default.
    read = this->read(packageWithEntry(*document, "b.orvane", "tagInstances.plist", QByteArray()), &ok);
    EXPECT_TRUE(ok);
    const auto tags = tagsOf(read->textStorage().realStorage());
    ASSERT_EQ(tags.size(), 3);
    // Even without boxes, the pair of tags still shares one container.
    EXPECT_EQ(tags[0]->existingTagValueContainer(), tags[1]->existingTagValueContainer());
}

TEST_F(DocumentPackageReaderTest, UndecodableTextFailsTheRead)
{
    auto document = newDocument();
    document->replaceRealStorageWithAttributedString(AttributedString(QStringLiteral("precious")));
    // This is a well-formed archive holding a string rather than attributed text. Both entries
    // fail the read, fill error, and leave the target's existing text "before" untouched.
    const QByteArray notText = platform::KeyedArchiver::archivedData(ArchiveValue::fromString("not text"));
    for (const QByteArray &data : {QByteArray("garbage"), notText}) {
        const QString file = packageWithEntry(*document, "text.orvane", "text.plist", data);
        auto target = newDocument();
        target->replaceRealStorageWithAttributedString(AttributedString(QStringLiteral("before")));
        Error error;
        EXPECT_FALSE(target->readFromUrl(QUrl::fromLocalFile(file), Native, &error));
        EXPECT_FALSE(error.isNull());
        EXPECT_EQ(target->textStorage().realStorage().string(), QStringLiteral("before"));
    }
}

TEST_F(DocumentPackageReaderTest, StoredColourIsSetWithoutUndoOrEdit)
{
    auto document = newDocument();
    document->setBackgroundColor(std::make_shared<const platform::Color>(platform::Color::rgb(0.5, 0.25, 1)));
    ASSERT_TRUE(writePackage(*document, path("colour.orvane"), Native));
    auto read = this->read(path("colour.orvane"));
    ASSERT_NE(read->backgroundColor(), nullptr);
    EXPECT_EQ(*read->backgroundColor(), platform::Color::rgb(0.5, 0.25, 1));
    // The stored colour is applied without an undo step and without marking the document edited.
    EXPECT_FALSE(read->undoManager()->canUndo());
    EXPECT_FALSE(read->isDocumentEdited());
}

TEST_F(DocumentPackageReaderTest, ReadingOnAWorkerBindsOnTheMainThread)
{
    auto document = newDocument();
    document->replaceRealStorageWithAttributedString(taggedText());
    document->setBackgroundColor(std::make_shared<const platform::Color>(platform::Color::white(0.9)));
    document->tagsStateDirector()->setScaleFactorType(800); // a scale no other test draws at
    ASSERT_TRUE(writePackage(*document, path("worker.orvane"), Native));

    auto target = newDocument();
    // Tags are made visible so the read draws tag images; images counts those draws and records
    // their threads.
    target->tagsStateDirector()->setIsTagsVisible(true);
    const int drawsBefore = images.draws();
    bool ok = false;
    // The read runs on a worker while this thread processes events every 10 ms until the worker
    // finishes. wait() then joins it, and the thread made by QThread::create is deleted by hand.
    QThread *worker = QThread::create([&] {
        ok = target->readFromUrl(QUrl::fromLocalFile(path("worker.orvane")), Native, nullptr);
    });
    worker->start();
    while (!worker->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker->wait();
    delete worker;

    ASSERT_TRUE(ok);
    // Images were drawn, and every draw happened on this main thread, not on the worker.
    EXPECT_GT(images.draws(), drawsBefore);
    EXPECT_TRUE(images.allDrawnOn(QThread::currentThread()));
    EXPECT_EQ(tagsOf(target->textStorage().realStorage()).size(), 3);
    EXPECT_NE(target->backgroundColor(), nullptr);
    // As with the stored colour, reading leaves no undo step and no edited flag.
    EXPECT_FALSE(target->undoManager()->canUndo());
    EXPECT_FALSE(target->isDocumentEdited());
}

} // namespace
} // namespace orvane::test
