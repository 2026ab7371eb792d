/*
 * Tests that writing a document package yields the expected archive entries and header, that tag
 * values are written as fresh copies keyed by tag id, that custom tag templates are written as
 * their index in the document's template list, and that a save fails without leaving a file when
 * an entry cannot be made. Each test writes into the fixture's temporary folder through
 * writePackage and path(), then reads entries back with entryNames and entryContents. One test
 * calls capture and makeWriter separately to show that the writer works only from what capture
 * took.
 */
#include "DocumentTestSupport.h"

#include "document/DocumentPackage.h"
#include "document/DocumentPackageWriter.h"
#include "platform/documents/DocumentError.h"
#include "platform/foundation/IndexSet.h"
#include "platform/foundation/PropertyList.h"
#include "tags/ChapterTag.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/TagsStateDirector.h"
#include "tags/TextUnarchiver.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

namespace orvane::test {
namespace {

using platform::ArchiveValue;
using platform::AttributedString;
using platform::DocumentTypeIds::Native;
using platform::DocumentTypeIds::Penlark;
using platform::PropertyList;

// An empty subclass, so TEST_F gets its own suite name while SetUp and TearDown come from
// DocumentFixture.
class DocumentPackageWriterTest : public DocumentFixture {};

// Builds a template with only its label set; the tests use the label just to tell templates apart.
std::shared_ptr<CustomTagTemplate> makeTemplate(const QString &label)
{
    auto tagTemplate = std::make_shared<CustomTagTemplate>();
    tagTemplate->setLabel(label);
    return tagTemplate;
}

// Text with no tags gives exactly three sorted entries; tagInstances.plist is absent because there
// are no tag values to write.
TEST_F(DocumentPackageWriterTest, PlainDocumentHasThreeEntries)
{
    auto document = newDocument();
    document->replaceRealStorageWithAttributedString(AttributedString(QStringLiteral("Just text.")));
    ASSERT_TRUE(writePackage(*document, path("plain.orvane"), Native));
    EXPECT_EQ(entryNames(path("plain.orvane")),
              (QStringList{"contents.plist", "documentSettings.plist", "text.plist"}));

    const auto metadata = PropertyList::fromBytes(entryContents(path("plain.orvane"), "contents.plist"));
    ASSERT_TRUE(metadata.has_value());
    const PropertyList header = metadata->value("header");
    // The two version numbers are checked as exact values, while the remaining header fields are
    // checked only for their type.
    EXPECT_EQ(header.value("document_format_version").toInteger(), 1);
    EXPECT_EQ(header.value("compatibility_version").toInteger(), 2);
    EXPECT_TRUE(header.value("created").isDate());
    EXPECT_TRUE(header.value("application").isString());
    EXPECT_TRUE(header.value("application_version").isString());
}

TEST_F(DocumentPackageWriterTest, LocalPairGivesOneBox)
{
    auto document = newDocument();
    document->replaceRealStorageWithAttributedString(taggedText());
    // taggedText has a local begin/end pair sharing one tag id plus a chapter, so the package
    // gains tagInstances.plist as its fourth entry.
    ASSERT_TRUE(writePackage(*document, path("tags.orvane"), Native));
    EXPECT_EQ(entryNames(path("tags.orvane")).size(), 4);
    const auto boxes = TextUnarchiver::unarchiveTagValues(entryContents(path("tags.orvane"), "tagInstances.plist"));
    ASSERT_TRUE(boxes.has_value());
    // The opening and closing tags share one id, so the pair collapses to a single dictionary key.
    EXPECT_EQ(boxes->size(), 2); // the pair and the chapter
    const auto tags = tagsOf(document->textStorage().realStorage());
    // tags[0] is the opening rate tag, built with 120.0 in taggedText.
    EXPECT_DOUBLE_EQ(boxes->value(tags[0]->tagId())->tagValue().toReal(), 120.0);
    // The document's own boxes are not the ones written.
    EXPECT_NE(boxes->value(tags[0]->tagId()), tags[0]->existingTagValueContainer());
}

// second sits at index 1 of the document's list, so its tag is written with 1; a tag whose
// template is not in the list gets no template key at all.
TEST_F(DocumentPackageWriterTest, CustomTagTemplateIsWrittenAsItsPosition)
{
    auto document = newDocument();
    const auto first = makeTemplate("First");
    const auto second = makeTemplate("Second");
    document->insertCustomTagTemplates({first, second}, platform::IndexSet{0, 1}, QString());
    auto listed = std::make_shared<CustomTag>(second, ControlTagScopeGlobal);
    auto orphan = std::make_shared<CustomTag>(makeTemplate("Gone"), ControlTagScopeGlobal);
    AttributedString text = AttributedString::withAttachment(listed);
    text.append(AttributedString::withAttachment(orphan));

    // Called directly on the text, so no file is involved here.
    const TagValuesDictionary boxes = DocumentPackageWriter::tagValuesForPackage(text, document->customTagTemplates());
    const auto listedValue = boxes.value(listed->tagId())->tagValue().toDictionary();
    // The -1 fallback tells a missing key apart from a real index 0.
    EXPECT_EQ(listedValue.value(CustomTag::TagTemplateKey).toInteger(-1), 1);
    EXPECT_FALSE(boxes.value(orphan->tagId())->tagValue().toDictionary().contains(CustomTag::TagTemplateKey));
    // The tag in the document keeps its template object.
    EXPECT_EQ(listed->tagTemplate(), second);
}

// A plain TextAttachment is not a ControlTag, so it adds no value and the count stays at the two
// that taggedText gives; writing must still succeed.
TEST_F(DocumentPackageWriterTest, AttachmentsThatAreNotTagsAreSkipped)
{
    auto document = newDocument();
    AttributedString text = taggedText();
    text.append(AttributedString::withAttachment(std::make_shared<platform::TextAttachment>()));
    document->replaceRealStorageWithAttributedString(text);
    EXPECT_EQ(DocumentPackageWriter::tagValuesForPackage(text, {}).size(), 2);
    EXPECT_TRUE(writePackage(*document, path("foreign.orvane"), Native));
}

TEST_F(DocumentPackageWriterTest, SameDocumentTwiceDiffersOnlyInCreated)
{
    auto document = newDocument();
    document->replaceRealStorageWithAttributedString(taggedText());
    document->insertCustomTagTemplates({makeTemplate("T")}, platform::IndexSet{0}, QString());
    // The second write uses the Penlark type, so the comparison below also shows that the type
    // chosen does not change the entries written.
    ASSERT_TRUE(writePackage(*document, path("a.orvane"), Native));
    QThread::msleep(1100); // "created" keeps whole seconds in XML
    ASSERT_TRUE(writePackage(*document, path("b.orvane"), Penlark));

    const QStringList names = entryNames(path("a.orvane"));
    ASSERT_EQ(names, entryNames(path("b.orvane")));
    for (const QString &name : names) {
        const QByteArray a = entryContents(path("a.orvane"), name);
        const QByteArray b = entryContents(path("b.orvane"), name);
        if (name != "contents.plist") {
            EXPECT_EQ(a, b) << name.toStdString();
            continue;
        }
        // take() removes "created" from each header and returns it, so the two removed dates must
        // differ while everything left must be equal.
        PropertyList::Dictionary headerA = PropertyList::fromBytes(a)->value("header").toDictionary();
        PropertyList::Dictionary headerB = PropertyList::fromBytes(b)->value("header").toDictionary();
        EXPECT_NE(headerA.take("created"), headerB.take("created"));
        EXPECT_EQ(headerA, headerB);
    }
}

// The writer runs on a worker while the user goes on editing: what it writes is
// the document as it was when the save began.
TEST_F(DocumentPackageWriterTest, WriterWritesTheDocumentAsCaptured)
{
    auto document = newDocument();
    AttributedString text = taggedText();
    // A non-tag attachment is included so capture has to cope with one too.
    text.append(AttributedString::withAttachment(std::make_shared<platform::TextAttachment>()));
    document->replaceRealStorageWithAttributedString(text);
    // before.orvane is the reference, written while the document is still unchanged.
    ASSERT_TRUE(writePackage(*document, path("before.orvane"), Native));

    std::optional<DocumentPackageWriter::Capture> capture = DocumentPackageWriter::capture(*document, nullptr);
    ASSERT_TRUE(capture.has_value());
    const auto tags = tagsOf(document->textStorage().realStorage());
    // Every change from here on comes after capture; if the capture shared tag objects or their
    // values with the document, captured.orvane would pick these changes up.
    tags[0]->setControlTagValue(ArchiveValue::fromReal(80.0));
    tags[2]->setScopeType(ControlTagScopeLocalBegin);
    tags[2]->setTagId(QStringLiteral("changed"));
    document->replaceRealStorageWithAttributedString(AttributedString(QStringLiteral("Other text.")));

    // makeWriter consumes the capture and returns a callable taking the target URL and an error
    // pointer.
    const auto writer =
        DocumentPackageWriter::makeWriter(std::move(*capture), DocumentPackage::ApplicationInfo::current());
    ASSERT_TRUE(writer(QUrl::fromLocalFile(path("captured.orvane")), nullptr));
    // contents.plist is left out because its "created" date differs between the two writes.
    for (const char *entry : {"text.plist", "tagInstances.plist", "documentSettings.plist"})
        EXPECT_EQ(entryContents(path("captured.orvane"), entry), entryContents(path("before.orvane"), entry)) << entry;
}

// ---- Saves that cannot make every entry fail instead of writing a package
// that cannot be read back.

TEST_F(DocumentPackageWriterTest, EntryThatCannotBeMadeFailsTheSave)
{
    // Each case names the entry it targets and a function that puts an unwritable value into the
    // document.
    struct Case {
        const char *name;
        std::function<void(Document &)> spoil;
    };
    // A string with a U+0000 character in the middle, used as the value that each case expects to
    // make its entry fail.
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const std::vector<Case> cases = {
        {"text", [&](Document &d) { d.replaceRealStorageWithAttributedString(AttributedString(nul)); }},
        {"templates",
         [&](Document &d) { d.insertCustomTagTemplates({makeTemplate(nul)}, platform::IndexSet{0}, QString()); }},
        {"tag values",
         [&](Document &d) {
             auto chapter = std::make_shared<ChapterTag>();
             chapter->setControlTagValue(ArchiveValue::fromString(nul));
             d.replaceRealStorageWithAttributedString(AttributedString::withAttachment(chapter));
         }},
        {"metadata", [&](Document &) { qApp->setProperty("bundleIdentifier", nul); }},
    };
    // Each case starts from a fresh document, so one case's damage cannot make another case fail.
    for (const Case &c : cases) {
        auto document = newDocument();
        c.spoil(*document);
        const QString target = path(QStringLiteral("spoiled-%1.orvane").arg(c.name));
        platform::Error error;
        // A failed save must return false, set the error and leave no file at the target.
        EXPECT_FALSE(writePackage(*document, target, Native, &error)) << c.name;
        EXPECT_FALSE(error.isNull()) << c.name;
        EXPECT_FALSE(QFile::exists(target)) << c.name;
        // Clears the property the metadata case sets, so it does not leak into later cases or
        // tests.
        qApp->setProperty("bundleIdentifier", QVariant());
    }
}

} // namespace
} // namespace orvane::test
