/*
 * Round-trips an attributed text with two attachments through an RTFD folder wrapper and through a
 * package path on disk. One attachment has contents and one has none. The tests check which
 * attachments come back and whether the attachment character survives a read with or without
 * attachments. They also check that the reader refuses a missing path or an empty folder. A
 * graphic named outside the package folder yields nothing.
 */
#include "platform/foundation/TextAttachment.h"
#include "platform/text/RtfdPackage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace orvane::platform;

namespace {

// Builds "Look: " + attachment with nine bytes of png contents + " and a tag " + attachment with
// no contents + "."; the first attachment is handed back through `picture` so a test can compare
// the contents read back.
AttributedString textWithPicture(std::shared_ptr<TextAttachment> *picture)
{
    *picture = std::make_shared<TextAttachment>();
    (*picture)->setContents(QByteArray("\x89PNG fake", 9));
    (*picture)->setFileType(QStringLiteral("png"));
    AttributedString text(QStringLiteral("Look: "));
    text.append(AttributedString::withAttachment(*picture));
    text.append(AttributedString(QStringLiteral(" and a tag "), {}));
    text.append(AttributedString::withAttachment(std::make_shared<TextAttachment>()));
    text.append(AttributedString(QStringLiteral(".")));
    return text;
}

} // namespace

TEST(RtfdPackage, FolderRoundTripWithAndWithoutAttachments)
{
    std::shared_ptr<TextAttachment> picture;
    const AttributedString text = textWithPicture(&picture);
    const FileWrapperPtr folder = RtfdPackage::write(text);
    ASSERT_TRUE(folder->isDirectory());
    // The attachment without contents adds no entry of its own, so the folder holds just the RTF
    // text and the picture's file.
    EXPECT_EQ(folder->fileWrappers().size(), 2u) << "TXT.rtf and the one attachment with contents";
    EXPECT_TRUE(folder->fileWrappers().count(QStringLiteral("TXT.rtf")));

    TextDocumentAttributes document;
    // Passing true keeps attachments and fills `document`; the empty attachment leaves no
    // character behind, so only one U+FFFC appears.
    const auto withAttachments = RtfdPackage::read(*folder, true, &document);
    ASSERT_TRUE(withAttachments);
    EXPECT_EQ(withAttachments->string(), QStringLiteral("Look: \uFFFC and a tag ."));
    // Index 6 is the first character after the six of "Look: ", where the picture's attachment
    // character sits.
    const auto read = withAttachments->attributeAt(AttributeName::Attachment, 6).attachment();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->contents(), picture->contents());
    EXPECT_EQ(document.documentType, TextDocumentType::RTFD);

    // The default read drops attachments, so the U+FFFC vanishes and "Look: " runs straight into "
    // and a tag ", leaving two spaces.
    const auto plain = RtfdPackage::read(*folder);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->string(), QStringLiteral("Look:  and a tag ."));
}

TEST(RtfdPackage, PathRoundTripAndRefusals)
{
    QTemporaryDir dir;
    std::shared_ptr<TextAttachment> picture;
    const QString path = dir.filePath(QStringLiteral("doc.rtfd"));
    ASSERT_TRUE(RtfdPackage::writeToPath(textWithPicture(&picture), path));
    // A second write to a path that already exists is refused rather than replacing the package.
    EXPECT_FALSE(RtfdPackage::writeToPath(AttributedString(QStringLiteral("x")), path)) << "never over an existing path";
    const auto text = RtfdPackage::readFromPath(path, true);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), QStringLiteral("Look: \uFFFC and a tag ."));

    // A text that names a file outside the folder gets nothing from it.
    QFile secret(dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    QFile rtf(path + QStringLiteral("/TXT.rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Hand-written RTF whose graphic names a file one level up; only the text around the graphic
    // group, "a" and "b", is expected back.
    rtf.write("{\\rtf1 a{{\\NeXTGraphic ../secret.txt \\width0}\\'ac}b}");
    rtf.close();
    const auto outside = RtfdPackage::readFromPath(path, true);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->string(), QStringLiteral("ab"));

    Error error;
    // A missing package gives a null result and fills the optional error.
    EXPECT_FALSE(RtfdPackage::readFromPath(dir.filePath(QStringLiteral("missing.rtfd")), false, nullptr, &error));
    EXPECT_FALSE(error.isNull());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("empty.rtfd")));
    // A folder with no TXT.rtf in it is not read as a package.
    EXPECT_FALSE(RtfdPackage::readFromPath(dir.filePath(QStringLiteral("empty.rtfd"))));
}
