/*
 * Tests the standard document type registry. Conformance follows declared parents, and types are
 * split by role into readable, writable and export-only. Extension and MIME lookups ignore case.
 * Contents are recognised by their opening bytes. A file's type is found from its extension, then
 * its contents, then whether it is a folder or some other kind of file. Every test queries the
 * registry returned by DocumentTypeRegistry::standard().
 */
#include "TestDocument.h"

#include "platform/documents/DocumentError.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/documents/DocumentTypeRegistry.h"

#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orvane::platform;
namespace Ids = DocumentTypeIds;

using orvane::test::writeFile;

namespace {

// RtfNoTags reaches Text only through Rtf, so conformance walks more than one parent level. An
// unregistered id conforms to itself but to no parent. The empty id conforms to nothing, not even
// itself. Native and Penlark do not conform to each other in either direction.
TEST(DocumentTypeRegistry, conformanceFollowsDeclaredParentsTransitively)
{
    const auto types = DocumentTypeRegistry::standard();
    struct Row {
        QString type, parent;
        bool conforms;
    } rows[] = {
        {Ids::RtfNoTags, Ids::Rtf, true},
        {Ids::RtfNoTags, Ids::Text, true},
        {Ids::TxtNoTags, Ids::PlainText, true},
        {Ids::Rtfd, Ids::Package, true},
        {Ids::Html, Ids::Data, true},
        {Ids::Native, Ids::Native, true},
        {Ids::Native, Ids::Penlark, false},
        {Ids::Penlark, Ids::Native, false},
        {Ids::Native, Ids::Text, false},
        {Ids::Rtf, Ids::RtfNoTags, false},
        {QStringLiteral("org.unknown"), QStringLiteral("org.unknown"), true},
        {QStringLiteral("org.unknown"), Ids::Data, false},
        {QString(), QString(), false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(types->conformsTo(row.type, row.parent), row.conforms) << row.type.toStdString() << " → "
                                                                          << row.parent.toStdString();
}

// The writable and export lists are compared in order. Export-only types are never readable.
// "application/PDF" still finds Pdf, so MIME matching ignores case.
TEST(DocumentTypeRegistry, rolesSplitReadableWritableAndExportOnlyTypes)
{
    const auto types = DocumentTypeRegistry::standard();
    EXPECT_EQ(types->writableTypes(), (QStringList{Ids::Native, Ids::Penlark}));
    EXPECT_EQ(types->exportTypes(), (QStringList{Ids::RtfNoTags, Ids::TxtNoTags}));
    const QStringList readable = types->readableTypes();
    for (const QString &id : {Ids::Native, Ids::Penlark, Ids::Rtf, Ids::Rtfd, Ids::Pdf, Ids::PlainText, Ids::Html})
        EXPECT_TRUE(readable.contains(id)) << id.toStdString();
    EXPECT_FALSE(readable.contains(Ids::RtfNoTags));
    EXPECT_FALSE(readable.contains(Ids::TxtNoTags));
    EXPECT_EQ(types->type(Ids::Native)->preferredExtension(), QStringLiteral("orvane"));
    EXPECT_EQ(types->typeForMimeType(QStringLiteral("application/PDF")), Ids::Pdf);
}

// Extension matching ignores case, and "RTF" names the readable Rtf rather than the export-only
// type. Unknown and empty extensions give a null type.
TEST(DocumentTypeRegistry, extensionsNameReadableTypesOnly)
{
    const auto types = DocumentTypeRegistry::standard();
    const std::pair<const char *, QString> rows[] = {
        {"orvane", Ids::Native}, {"penlark", Ids::Penlark}, {"RTF", Ids::Rtf},  // not the RTF export type
        {"txt", Ids::PlainText}, {"pdf", Ids::Pdf},         {"htm", Ids::Html}, {"rtfd", Ids::Rtfd},
        {"docx", QString()},     {"", QString()},
    };
    for (const auto &[extension, type] : rows)
        EXPECT_EQ(types->readableTypeForExtension(QString::fromLatin1(extension)), type) << extension;
}

// Signatures are checked first, and HTML is still found after a leading mark and spaces. Other
// contents are plain text only if they read as text. A sequence cut off at the end of the head is
// tolerated, but zero bytes or a broken sequence earlier give null. A zip signature alone and
// empty contents also give null.
TEST(DocumentTypeRegistry, contentsAreRecognisedBySignatureThenAsText)
{
    const auto types = DocumentTypeRegistry::standard();
    const std::pair<QByteArray, QString> rows[] = {
        {"{\\rtf1\\ansi hello}", Ids::Rtf},
        {"%PDF-1.7\n%\xE2\xE3", Ids::Pdf},
        {"\xEF\xBB\xBF  <!DOCTYPE HTML><html>", Ids::Html},
        {"<html><body>x", Ids::Html},
        {"plain words", Ids::PlainText},
        {"ends inside a character \xE2\x82", Ids::PlainText}, // the head may cut a sequence
        {"\xFF\xFEh\0i\0", Ids::PlainText},                    // UTF-16 with its mark
        {QByteArray("bin\0ary", 7), QString()},
        {"\xC3\x28 broken", QString()},
        {"PK\x03\x04zip", QString()}, // a zip says nothing about which package it is
        {"", QString()},
    };
    for (const auto &[head, type] : rows)
        EXPECT_EQ(types->readableTypeForContents(head), type) << head.toStdString();
}

// A file with no extension is typed by its contents. story.orvane is Native although its contents
// hold a zip signature, so the extension wins. A folder is accepted only for a type that is a
// folder, so folder.orvane fails while pictures.rtfd does not.
TEST(DocumentTypeRegistry, typeOfAFileComesFromItsExtensionThenItsContents)
{
    QTemporaryDir dir;
    const auto types = DocumentTypeRegistry::standard();
    writeFile(dir.filePath(QStringLiteral("letter")), "{\\rtf1 x}");
    writeFile(dir.filePath(QStringLiteral("story.orvane")), "PK\x03\x04");
    writeFile(dir.filePath(QStringLiteral("blob")), QByteArray("\0\1\2", 3));
    QDir(dir.path()).mkdir(QStringLiteral("pictures.rtfd"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.orvane")); // a package type is a file, not a folder
    // Opening a named pipe for reading would wait for a writer. The pipe row shows the type check
    // rejects it without reading it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);

    Error error;
    EXPECT_EQ(types->readableTypeForFile(dir.filePath(QStringLiteral("letter")), &error), Ids::Rtf);
    EXPECT_EQ(types->readableTypeForFile(dir.filePath(QStringLiteral("story.orvane")), &error), Ids::Native);
    EXPECT_EQ(types->readableTypeForFile(dir.filePath(QStringLiteral("pictures.rtfd")), &error), Ids::Rtfd);

    const std::pair<const char *, DocumentErrorCode> failures[] = {
        {"blob", DocumentErrorCode::ReadUnknownType},
        {"folder.orvane", DocumentErrorCode::ReadUnknownType},
        {"pipe", DocumentErrorCode::ReadUnknownType}, // never opened, so it cannot block
        {"missing.txt", DocumentErrorCode::ReadNoSuchFile},
    };
    for (const auto &[name, code] : failures) {
        // The error is reset on each pass, so a code left over from an earlier row cannot satisfy
        // the check.
        error = {};
        EXPECT_TRUE(types->readableTypeForFile(dir.filePath(QString::fromLatin1(name)), &error).isNull()) << name;
        EXPECT_TRUE(DocumentError::is(error, code)) << name << ": " << error.toString().toStdString();
        EXPECT_FALSE(error.description.isEmpty());
    }
}

} // namespace
