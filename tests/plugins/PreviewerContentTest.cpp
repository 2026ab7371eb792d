// What the previewer hands a host: the RTF of a document's text, whole for
// previews and cut for thumbnails, and nothing for files it cannot read or
// requests given up on.
#include "PlugInTestSupport.h"

#include "platform/text/RtfReader.h"

#include <QFile>
#include <QUrl>

namespace orvane::test {
namespace {

using platform::AttributedString;

// Type identifier of the native package, the default type for both request helpers.
const char *const Native = "com.quillfen.orvane.orvane";

class PreviewerContentTest : public PlugInFixture {
protected:
    // plugIn is already opened by its member initializer; SetUp makes one generator instance and
    // takes its callbacks interface, and any failed assertion here skips the test body.
    void SetUp() override
    {
        // Fails every test at once when the library or its factory symbol could not be found.
        ASSERT_TRUE(plugIn.isLoaded());
        instance = plugIn.create(OV_PREVIEW_GENERATOR_TYPE_ID);
        ASSERT_EQ(queryInterface(instance, OV_PREVIEW_GENERATOR_CALLBACKS_INTERFACE_ID,
                                 reinterpret_cast<void **>(&generator)),
                  OV_S_OK);
    }
    void TearDown() override
    {
        if (generator) {
            (*generator)->Release(generator);
            (*generator)->Release(generator);
        }
    }

    /// The text of the thumbnail the previewer sets for `file`; none when it sets none.
    std::optional<QString> thumbnail(const QString &file, const char *type = Native, OVCancellationCheck check = nullptr,
                                     void *context = nullptr, bool cancelFirst = false)
    {
        // A 256 by 256 request carrying the cancellation check and its context; cancelFirst
        // cancels it before the generator is called.
        OVThumbnailRequestRef request = OVThumbnailRequestCreate(OVSize{256, 256}, check, context);
        if (cancelFirst)
            OVThumbnailRequestCancel(request);
        const QByteArray url = QUrl::fromLocalFile(file).toEncoded();
        // The generator answers OV_NO_ERR even for unreadable files and cancelled requests, as the
        // tests below show, so what it produced is read from the request instead.
        EXPECT_EQ((*generator)->GenerateThumbnailForURL(generator, request, url.constData(), type, nullptr,
                                                        OVSize{256, 256}),
                  OV_NO_ERR);
        size_t length = 0;
        const char *contentType = nullptr;
        const void *data = OVThumbnailRequestGetData(request, &length, &contentType);
        // rtfText copies the bytes into a QByteArray, so the text no longer depends on the request
        // once it is released.
        const std::optional<QString> text = rtfText(data, length, contentType);
        OVThumbnailRequestRelease(request);
        return text;
    }

    std::optional<QString> preview(const QString &file, const char *type = Native, OVCancellationCheck check = nullptr,
                                   void *context = nullptr)
    {
        OVPreviewRequestRef request = OVPreviewRequestCreate(check, context);
        const QByteArray url = QUrl::fromLocalFile(file).toEncoded();
        EXPECT_EQ((*generator)->GeneratePreviewForURL(generator, request, url.constData(), type, nullptr), OV_NO_ERR);
        size_t length = 0;
        const char *contentType = nullptr;
        const void *data = OVPreviewRequestGetData(request, &length, &contentType);
        const std::optional<QString> text = rtfText(data, length, contentType);
        OVPreviewRequestRelease(request);
        return text;
    }

    /// The text of the RTF data a request got; none when it got none.
    static std::optional<QString> rtfText(const void *data, size_t length, const char *contentType)
    {
        // No data means the request got nothing: nullopt, which differs from the empty string an
        // empty document gives.
        if (!data)
            return std::nullopt;
        EXPECT_STREQ(contentType, OV_CONTENT_TYPE_RTF);
        const auto text = platform::RtfReader::read(QByteArray(static_cast<const char *>(data), qsizetype(length)));
        EXPECT_TRUE(text.has_value());
        // Unparsable RTF is recorded as a failure above and still returns a string, so it is not
        // mistaken for a request left without data.
        return text ? text->string() : QString();
    }

    // The library and the factory symbol a host looks up.
    LoadedPlugIn plugIn{QStringLiteral("OrvanePreviewer.so"), "QuickLookGeneratorPluginFactory"};
    void *instance = nullptr;
    OVPreviewGeneratorInterface **generator = nullptr;
};

TEST_F(PreviewerContentTest, ThumbnailTakesTheFirstTwoMillionCharactersPreviewTakesAll)
{
    const QString pattern = QStringLiteral("The quick brown fox jumps over the lazy dog.\n");
    const struct {
        const char *name;
        qsizetype length;
        qsizetype thumbnailLength;
    } rows[] = {
        {"nominal: one below the cap", 1999999, 1999999},
        {"nominal: at the cap", 2000000, 2000000},
        {"nominal: past the cap", 2500000, 2000000},
    };
    for (const auto &row : rows) {
        // Repeats the 45-unit pattern just past the length and cuts it: for 1999999, 44445 copies
        // give 2000025 units, cut to 1999999.
        QString string = pattern.repeated(row.length / pattern.size() + 1).left(row.length);
        // Every row writes the same file, replacing the previous package.
        const QString file = path(QStringLiteral("long.orvane"));
        writePackage(file, {.text = AttributedString(string)});
        // The thumbnail stops at 2000000 UTF-16 units, so the 2500000-unit row loses its last
        // 500000 while the preview keeps all of them.
        EXPECT_EQ(thumbnail(file), string.left(row.thumbnailLength)) << row.name;
        EXPECT_EQ(preview(file), string) << row.name;
    }
}

TEST_F(PreviewerContentTest, ThumbnailNeverEndsInsideACharacter)
{
    // An emoji (two UTF-16 units) straddles the cap: it is left out whole.
    const QString string = QString(1999999, QLatin1Char('a')) + QStringLiteral("\U0001F600 end");
    const QString file = path(QStringLiteral("pair.orvane"));
    writePackage(file, {.text = AttributedString(string)});
    // The pair takes units 1999999 and 2000000; cutting at 2000000 would split it, so the
    // thumbnail ends at 1999999.
    EXPECT_EQ(thumbnail(file), string.left(1999999));
}

TEST_F(PreviewerContentTest, CancelledRequestsGetNothing)
{
    const QString file = path(QStringLiteral("doc.orvane"));
    writePackage(file, {.text = AttributedString(QStringLiteral("Hello"))});
    // Uncancelled, the same request gives the text, so the nullopt results below come from
    // cancelling alone.
    EXPECT_EQ(thumbnail(file), QStringLiteral("Hello"));

    // Cancelled before the call.
    EXPECT_EQ(thumbnail(file, Native, nullptr, nullptr, true), std::nullopt);

    // Cancelled between reading and setting: the first check passes, the second does not.
    struct Asked {
        int count = 0;
        int cancelFrom = 2;
    };
    // Captureless, so it converts to the plain function pointer OVCancellationCheck; it counts its
    // calls and answers true from the cancelFrom-th call on.
    const OVCancellationCheck check = [](void *context) {
        auto *asked = static_cast<Asked *>(context);
        return ++asked->count >= asked->cancelFrom;
    };
    Asked thumbnailAsked;
    EXPECT_EQ(thumbnail(file, Native, check, &thumbnailAsked), std::nullopt);
    // Exactly two checks: the first passed, the second cancelled, and the generator asked no more.
    EXPECT_EQ(thumbnailAsked.count, 2);
    Asked previewAsked;
    EXPECT_EQ(preview(file, Native, check, &previewAsked), std::nullopt);
    EXPECT_EQ(previewAsked.count, 2);
    // cancelFrom 100 is never reached, so a check that keeps answering false does not stop a
    // preview.
    Asked never{0, 100};
    EXPECT_EQ(preview(file, Native, check, &never), QStringLiteral("Hello"));
}

TEST_F(PreviewerContentTest, UnreadableFilesGiveNothing)
{
    const struct {
        const char *name;
        PackageParts parts;
    } rows[] = {
        {"robustness: newer format", {.compatibilityVersion = 3}},
        {"robustness: far newer format", {.compatibilityVersion = -1}},
        {"robustness: no compatibility version", {.compatibilityVersion = std::nullopt}},
        {"robustness: no contents.plist", {.withContents = false}},
        {"robustness: damaged text", {.rawText = QByteArray("bplist00 not an archive")}},
    };
    for (const auto &row : rows) {
        const QString file = path(QStringLiteral("bad.orvane"));
        writePackage(file, row.parts);
        EXPECT_EQ(thumbnail(file), std::nullopt) << row.name;
        EXPECT_EQ(preview(file), std::nullopt) << row.name;
    }
    // A thousand bytes of 'x' are not a package at all.
    QFile garbage(path(QStringLiteral("garbage.orvane")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(1000, 'x'));
    garbage.close();
    EXPECT_EQ(thumbnail(garbage.fileName()), std::nullopt);
    // A file that does not exist gets nothing either.
    EXPECT_EQ(thumbnail(path(QStringLiteral("missing.orvane"))), std::nullopt);
}

TEST_F(PreviewerContentTest, WhatIsReadable)
{
    const QString file = path(QStringLiteral("doc.orvane"));

    // No "text.plist": an empty text, for both.
    writePackage(file, {.text = std::nullopt});
    // A package without a text entry reads as an empty text, so RTF is still set and both give an
    // empty string, not nullopt.
    EXPECT_EQ(thumbnail(file), QString());
    EXPECT_EQ(preview(file), QString());

    // Tags never reach the RTF; the text around them does.
    writePackage(file, {.text = textWithVoiceAndCustomTag()});
    // Both tags are dropped and the text around them joins up.
    EXPECT_EQ(preview(file), QStringLiteral("Before middle after"));

    // The second package type reads like the native one.
    writePackage(file, {.text = AttributedString(QStringLiteral("Penlark"))});
    // The second package type's identifier, read by the same path as the native one.
    EXPECT_EQ(thumbnail(file, "com.marrowby.penlark.penlark"), QStringLiteral("Penlark"));

    // Other types go through the importers.
    QFile rtf(path(QStringLiteral("doc.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write("{\\rtf1\\ansi {\\b Bold} plain}");
    rtf.close();
    // Reading the RTF back strips its formatting, so only the text is compared.
    EXPECT_EQ(thumbnail(rtf.fileName(), "public.rtf"), QStringLiteral("Bold plain"));
}

} // namespace
} // namespace orvane::test
