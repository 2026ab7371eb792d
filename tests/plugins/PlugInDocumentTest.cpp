// The previewer's build of the document, in this process: which tags survive
// reading, and the paths that do not depend on the build.
#include "PlugInTestSupport.h"

#include "model/Document.h"
#include "model/TagPlaceholder.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/foundation/CodingRegistry.h"
#include "previewer/model/PreviewerTextDecoder.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTag.h"
#include "tags/VoiceTag.h"

#include <QFile>
#include <QUrl>

namespace orvane::test {
namespace {

using platform::AttributedString;
namespace TypeIds = platform::DocumentTypeIds;

class PlugInDocumentTest : public PlugInFixture {
protected:
    // Builds a document on the shared decoder and reads the file as the given type; the document
    // is returned even when reading fails, so callers must check *ok first, and error may be null.
    std::unique_ptr<plugins::Document> read(const QString &file, const QString &type, bool *ok,
                                            platform::Error *error = nullptr)
    {
        // Static, so the decoder, whose construction registers the previewer's tag classes, is
        // built once per process and shared by every read.
        static const auto decoder = std::make_shared<const plugins::PreviewerTextDecoder>();
        auto document = std::make_unique<plugins::Document>(decoder);
        *ok = document->readFromUrl(QUrl::fromLocalFile(file), type, error);
        return document;
    }
};

TEST_F(PlugInDocumentTest, PreviewerKeepsItsTagsAndDropsCustomTags)
{
    const QString file = path(QStringLiteral("tags.orvane"));
    writePackage(file, {.text = textWithVoiceAndCustomTag()});
    bool ok = false;
    const auto document = read(file, TypeIds::Native, &ok);
    ASSERT_TRUE(ok);
    const AttributedString &text = document->textStorage().attributedString();
    // Only one U+FFFC is left: the custom tag's character is dropped on reading, while the voice
    // tag's stays.
    EXPECT_EQ(text.string(), QStringLiteral("Before \uFFFCmiddle after"));
    // Index 7 is the voice tag's character, because "Before " takes units 0 to 6.
    const auto voice = std::dynamic_pointer_cast<VoiceTag>(text.attributeAt(platform::AttributeName::Attachment, 7).attachment());
    ASSERT_TRUE(voice);
    // No tag values are read: the tag is there, without a voice.
    EXPECT_EQ(voice->voiceIdentifier(), nullptr);
    // Reading a native package does not mark the document edited, unlike the RTF import below.
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(PlugInDocumentTest, PlaceholdersStandForEveryTagClassOfTheApplication)
{
    // Built before the loop, so the registry already knows the classes that isKindOf and make look
    // up.
    plugins::PreviewerTextDecoder decoder; // registers the previewer's classes
    for (const QString &name : plugins::TagPlaceholder::applicationTagClassNames()) {
        EXPECT_TRUE(platform::CodingRegistry::isKindOf(name, QStringLiteral("ControlTag"))) << qPrintable(name);
        EXPECT_TRUE(name == CustomTag::ClassName || ControlTagClass::named(name)) << qPrintable(name);
    }
    // The registry answers the custom tag's class name with a TagPlaceholder.
    EXPECT_TRUE(std::dynamic_pointer_cast<plugins::TagPlaceholder>(platform::CodingRegistry::make(CustomTag::ClassName)));
}

TEST_F(PlugInDocumentTest, NewerFormatIsRefusedWithItsErrorWhenAskedFor)
{
    const QString file = path(QStringLiteral("newer.orvane"));
    writePackage(file, {.compatibilityVersion = 3});
    // ok starts true, so the check below proves that read wrote false.
    bool ok = true;
    platform::Error error;
    read(file, TypeIds::Native, &ok, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error.domain, QStringLiteral("OVSpecificErrorDomain"));
    EXPECT_EQ(error.code, 0);
    // The second package type is refused the same way, and a null error pointer is accepted.
    read(file, TypeIds::Penlark, &ok, nullptr);
    EXPECT_FALSE(ok);

    // With the key left out the read still fails, but error stays empty, which the reset on the
    // next line lets the check show.
    writePackage(file, {.compatibilityVersion = std::nullopt});
    error = platform::Error();
    read(file, TypeIds::Native, &ok, &error);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.isNull());
}

TEST_F(PlugInDocumentTest, ImportsCountAsChangesAndExportWithoutTags)
{
    QFile rtf(path(QStringLiteral("doc.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    // The closing \par gives the trailing newline expected below.
    rtf.write("{\\rtf1\\ansi Imported\\par}");
    rtf.close();
    bool ok = false;
    const auto document = read(rtf.fileName(), TypeIds::Rtf, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(document->textStorage().string(), QStringLiteral("Imported\n"));
    // An import counts as a change, unlike reading a native package.
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(document->dataOfType(TypeIds::TxtNoTags, nullptr), QByteArray("Imported\n"));
    EXPECT_TRUE(document->dataOfType(TypeIds::RtfNoTags, nullptr)->startsWith("{\\rtf1"));
    // Neither native data nor a settings dictionary comes out of an imported document.
    EXPECT_FALSE(document->dataOfType(TypeIds::Native, nullptr));
    EXPECT_FALSE(document->settingsDictionary());
}

} // namespace
} // namespace orvane::test
