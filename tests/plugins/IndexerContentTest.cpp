// What the indexer gives a host: the plain text of a document without its tags
// as the text-content attribute, and nothing for files it cannot read.
#include "PlugInTestSupport.h"

#include <QFile>

namespace orvane::test {
namespace {

using platform::AttributedString;

// Loads the indexer library through its factory symbol and gives every test a fresh attribute
// dictionary.
class IndexerContentTest : public PlugInFixture {
protected:
    void SetUp() override
    {
        // The query adds a reference and the following Release drops the one from creation,
        // leaving exactly one for TearDown to release.
        ASSERT_TRUE(plugIn.isLoaded());
        void *instance = plugIn.create(OV_METADATA_IMPORTER_TYPE_ID);
        ASSERT_EQ(queryInterface(instance, OV_METADATA_IMPORTER_INTERFACE_ID, reinterpret_cast<void **>(&importer)),
                  OV_S_OK);
        (*importer)->Release(importer);
        attributes = OVDictionaryCreateMutable();
    }
    void TearDown() override
    {
        OVDictionaryRelease(attributes);
        // `importer` stays null if SetUp failed before the query, so TearDown releases only what
        // it got.
        if (importer)
            (*importer)->Release(importer);
    }

    // Defaults to the native content type and passes the file name in the local 8-bit encoding.
    bool import(const QString &file, const char *type = "com.quillfen.orvane.orvane")
    {
        return (*importer)->GetMetadataForFile(importer, attributes, type, QFile::encodeName(file).constData());
    }
    // Returns nullopt when the text-content key is absent; otherwise decodes exactly `length`
    // bytes.
    std::optional<QString> textContent() const
    {
        size_t length = 0;
        const char *text = OVDictionaryGetString(attributes, OV_ITEM_TEXT_CONTENT, &length);
        if (!text)
            return std::nullopt;
        return QString::fromUtf8(text, qsizetype(length));
    }

    LoadedPlugIn plugIn{QStringLiteral("OrvaneIndexer.so"), "MetadataImporterPluginFactory"};
    OVMetadataImporterInterface **importer = nullptr;
    OVMutableDictionaryRef attributes = nullptr;
};

TEST_F(IndexerContentTest, TextWithoutAnyTag)
{
    const QString file = path(QStringLiteral("tags.orvane"));
    writePackage(file, {.text = textWithVoiceAndCustomTag()});
    // A host-supplied title is set first to prove the import only adds and never clears.
    OVDictionarySetString(attributes, "OVItemTitle", "kept", 4);
    EXPECT_TRUE(import(file));
    EXPECT_EQ(textContent(), QStringLiteral("Before middle after"));
    // Only the text content is set; what the host gave stays.
    EXPECT_EQ(OVDictionaryGetCount(attributes), 2u);
    EXPECT_STREQ(OVDictionaryGetString(attributes, "OVItemTitle", nullptr), "kept");
}

TEST_F(IndexerContentTest, MissingTextIsAnEmptyText)
{
    const QString file = path(QStringLiteral("empty.orvane"));
    // A package with no text still imports, giving an empty but non-null string.
    writePackage(file, {.text = std::nullopt});
    EXPECT_TRUE(import(file));
    EXPECT_EQ(textContent(), QString(""));
    EXPECT_FALSE(textContent()->isNull());
}

TEST_F(IndexerContentTest, UnreadableFilesLeaveTheAttributesAlone)
{
    // Each row damages one part of the package: compatibility version too new or missing, no
    // contents.plist, or text that is not an archive.
    const struct {
        const char *name;
        PackageParts parts;
    } rows[] = {
        {"robustness: newer format", {.compatibilityVersion = 3}},
        {"robustness: no compatibility version", {.compatibilityVersion = std::nullopt}},
        {"robustness: no contents.plist", {.withContents = false}},
        {"robustness: damaged text", {.rawText = QByteArray("not an archive")}},
    };
    for (const auto &row : rows) {
        const QString file = path(QStringLiteral("bad.orvane"));
        // The same file is rewritten each row; the dictionary is not reset, so each failed import
        // must leave it at zero entries.
        writePackage(file, row.parts);
        EXPECT_FALSE(import(file)) << row.name;
        EXPECT_EQ(textContent(), std::nullopt) << row.name;
        EXPECT_EQ(OVDictionaryGetCount(attributes), 0u) << row.name;
    }
    EXPECT_FALSE(import(path(QStringLiteral("missing.orvane"))));
    // A null path returns false.
    EXPECT_FALSE((*importer)->GetMetadataForFile(importer, attributes, "com.quillfen.orvane.orvane", nullptr));
}

TEST_F(IndexerContentTest, OtherTypesThroughTheImporters)
{
    QFile rtf(path(QStringLiteral("doc.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write("{\\rtf1\\ansi Indexed {\\i text}}");
    rtf.close();
    // An RTF file goes through another importer; the italic group's text joins the rest with its
    // space kept.
    EXPECT_TRUE(import(rtf.fileName(), "public.rtf"));
    EXPECT_EQ(textContent(), QStringLiteral("Indexed text"));
}

} // namespace
} // namespace orvane::test
