/*
 * Checks the record serializers and ZipWrapper's writer: the byte size of each record, round trips
 * through disk, the choice between storing and deflating, atomic replacement of a target file, and
 * refusal of unsafe names. Written archives are read back through ZipWrapper::fromPath or
 * fromData. They are also walked directly by centralEntries, which reads only fixed-size records
 * each followed by a name. sampleTree supplies one fixed tree of eight nodes, optionally with a
 * delegate that fixes the deflate level.
 */
#include <gtest/gtest.h>

#include "ZipTestSupport.h"
#include "document/ZipFileWrapper.h"
#include "document/ZipWrapper.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

using namespace orvane;
using namespace orvane::test;
using platform::FileWrapper;
using platform::FileWrapperMap;
using platform::FileWrapperPtr;

namespace {

struct CentralEntry {
    QString name;
    SFileHeader header;
};

// The central records of an archive, in order.
std::vector<CentralEntry> centralEntries(const QByteArray &archive)
{
    std::vector<CentralEntry> entries;
    // Anything shorter than an end record has no directory to read.
    if (archive.size() < ZipDirectorySize)
        return entries;
    // Assumes the end record is the last ZipDirectorySize bytes, so there is no archive comment.
    const auto *end = reinterpret_cast<const uchar *>(archive.constData()) + archive.size() - ZipDirectorySize;
    // The total entry count sits at +10 and the directory offset at +16 of the end record.
    const uint16_t count = qFromLittleEndian<uint16_t>(end + 10);
    qsizetype position = qFromLittleEndian<uint32_t>(end + 16);
    for (uint16_t index = 0; index < count; ++index) {
        CentralEntry entry;
        ZKReadSFileHeader(entry.header, QByteArrayView(archive).sliced(position));
        entry.name = QString::fromUtf8(archive.mid(position + ZipFileHeaderSize, entry.header.FilenameLength));
        // Steps over the fixed header and the name only, so records carrying extra fields or
        // comments would be misread.
        position += ZipFileHeaderSize + entry.header.FilenameLength;
        entries.push_back(entry);
    }
    return entries;
}

QByteArray sampleText()
{
    // 400 lines, long enough that deflate clearly shrinks it.
    return spokenText(400);
}

std::shared_ptr<ZipWrapper> sampleTree(std::shared_ptr<ZipWrapperDelegate> delegate = {})
{
    // The tree holds contents.plist, text.plist, empty.txt, a UTF-8 name, folder/ with inner.txt,
    // and sub/ with four binary bytes including a zero.
    FileWrapperPtr sub = FileWrapper::directoryWithFileWrappers(
        {{QStringLiteral("deep.bin"), FileWrapper::regularFileWithContents(QByteArray("\x00\x01\x02\xff", 4))}});
    FileWrapperPtr folder = FileWrapper::directoryWithFileWrappers(
        {{QStringLiteral("inner.txt"), FileWrapper::regularFileWithContents("inside")},
         {QStringLiteral("sub"), sub}});
    return std::make_shared<ZipWrapper>(
        FileWrapperMap{{QStringLiteral("contents.plist"), FileWrapper::regularFileWithContents("<plist>1</plist>")},
                       {QStringLiteral("text.plist"), FileWrapper::regularFileWithContents(sampleText())},
                       {QStringLiteral("folder"), folder},
                       {QStringLiteral("empty.txt"), FileWrapper::regularFileWithContents(QByteArray())},
                       {QString::fromUtf8("n\xC3\xA4me.txt"), FileWrapper::regularFileWithContents("umlaut")}},
        std::move(delegate));
}

} // namespace

TEST(ZipRecords, writeAndReadRecords)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Fields are given in declaration order; the test reads back the CRC, method 8 and name length
    // 3.
    SLocalFileHeader local{ZipLocalFileHeaderSignature, 10, 0, 8, 0, 0, 0xDEADBEEF, 7, 9, 3, 0};
    SFileHeader record;
    record.Signature = ZipFileHeaderSignature;
    record.DataDescriptor = {0x01020304, 5, 6};
    record.ExternalFileAttr = ZipFileAttributes;
    record.LocalHeaderOffset = 0x11223344;
    // Fixed sizes: 30-byte local header, 46-byte central record and 22-byte end record, 98 bytes
    // together; a null device writes nothing and reports 0.
    EXPECT_EQ(ZKWriteSLocalFileHeader(&buffer, local), 30);
    EXPECT_EQ(ZKWriteSFileHeader(&buffer, record), 46);
    EXPECT_EQ(ZKWriteSDirectory(&buffer, SDirectory{ZipDirectorySignature, 0, 0, 2, 2, 100, 200, 0}), 22);
    EXPECT_EQ(ZKWriteSDirectory(nullptr, SDirectory{}), 0);
    const QByteArray bytes = buffer.data();
    ASSERT_EQ(bytes.size(), 98);
    EXPECT_EQ(bytes.left(4), QByteArray("PK\x03\x04"));

    SLocalFileHeader localBack;
    ZKReadSLocalFileHeader(localBack, bytes);
    EXPECT_EQ(localBack.CRC32, 0xDEADBEEFu);
    EXPECT_EQ(localBack.CompressionMethod, 8);
    EXPECT_EQ(localBack.FilenameLength, 3);
    SFileHeader recordBack;
    ZKReadSFileHeader(recordBack, QByteArrayView(bytes).sliced(30));
    EXPECT_EQ(recordBack.DataDescriptor.CRC32, 0x01020304u);
    EXPECT_EQ(recordBack.ExternalFileAttr, ZipFileAttributes);
    EXPECT_EQ(recordBack.LocalHeaderOffset, 0x11223344u);
    // Too few bytes leave a zeroed record, whose signature matches nothing.
    ZKReadSFileHeader(recordBack, QByteArrayView(bytes).sliced(30, 45));
    EXPECT_EQ(recordBack.Signature, 0u);
}

TEST(ZipWriter, roundTripKeepsNamesAndContents)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Level 0 and level 6 must both round-trip; the level only decides whether text.plist is
    // deflated.
    for (uint32_t level : {0u, 6u}) {
        SCOPED_TRACE(level);
        const std::shared_ptr<ZipWrapper> tree = sampleTree(std::make_shared<LevelDelegate>(level));
        const QString path = temp.filePath(QStringLiteral("package-%1.orvane").arg(level));
        ASSERT_TRUE(tree->writeToFile(path, false, false));
        const std::shared_ptr<ZipWrapper> back = ZipWrapper::fromPath(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(treeContents(*back), treeContents(*tree));
        // The empty file is listed, so that it reads back.
        EXPECT_TRUE(back->fileWrappers().count(QStringLiteral("empty.txt")));

        const std::vector<CentralEntry> entries = centralEntries(readFile(path));
        // Six files plus folder/ and folder/sub/ make eight central records.
        ASSERT_EQ(entries.size(), 8u);
        for (const CentralEntry &entry : entries) {
            SCOPED_TRACE(entry.name.toStdString());
            // A trailing slash marks a directory record, which must be stored and empty, with CRC
            // 0 and directory attributes.
            const bool directory = entry.name.endsWith(QLatin1Char('/'));
            EXPECT_EQ(entry.header.ExternalFileAttr, directory ? ZipDirectoryAttributes : ZipFileAttributes);
            EXPECT_EQ(entry.header.VersionPacked, ZipVersionMadeBy);
            if (directory) {
                EXPECT_EQ(entry.header.CompressionMethod, 0);
                EXPECT_EQ(entry.header.DataDescriptor.UncompressedSize, 0u);
                EXPECT_EQ(entry.header.DataDescriptor.CRC32, 0u);
            }
            if (entry.name == QLatin1String("text.plist")) {
                EXPECT_EQ(entry.header.CompressionMethod, level ? ZipMethodDeflated : ZipMethodStored);
            }
        }
        // Depth first: a directory's entry before the entries of its contents.
        QStringList names;
        for (const CentralEntry &entry : entries)
            names << entry.name;
        EXPECT_LT(names.indexOf(QStringLiteral("folder/")), names.indexOf(QStringLiteral("folder/inner.txt")));
        EXPECT_LT(names.indexOf(QStringLiteral("folder/sub/")), names.indexOf(QStringLiteral("folder/sub/deep.bin")));
    }
}

TEST(ZipWriter, entriesThatDoNotShrinkAreStored)
{
    // Each step is state * 1103515245 + 12345 keeping the top byte, which deflate at level 9
    // cannot shrink; seed 7 keeps it repeatable.
    QByteArray noise(3000, Qt::Uninitialized);
    uint32_t state = 7;
    for (char &byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    struct Row { const char *name; std::shared_ptr<ZipWrapperDelegate> delegate; QByteArray data; };
    // Every row must end up stored: no delegate, level 0, a level deflate rejects, and data that
    // does not shrink.
    const Row rows[] = {
        {"no delegate", nullptr, sampleText()},
        {"level 0", std::make_shared<LevelDelegate>(0), sampleText()},
        {"level 10 is refused by deflate", std::make_shared<LevelDelegate>(10), sampleText()},
        {"incompressible at level 9", std::make_shared<LevelDelegate>(9), noise},
    };
    std::optional<uint32_t> storedCrc;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ZipWrapper tree({{QStringLiteral("entry"), FileWrapper::regularFileWithContents(row.data)}}, row.delegate);
        QByteArray bytes;
        ASSERT_TRUE(writeEntries(tree, &bytes));
        SLocalFileHeader local;
        ZKReadSLocalFileHeader(local, bytes);
        EXPECT_EQ(local.CompressionMethod, ZipMethodStored);
        EXPECT_EQ(local.CompressedSize, uint32_t(row.data.size()));
        // Data follows the 30-byte header and the 5-byte name "entry" directly, so no extra field
        // is written.
        EXPECT_EQ(bytes.mid(30 + 5), row.data);
        // Storing sampleText gives one CRC whichever row chose to store it.
        if (row.data == sampleText()) {
            if (storedCrc) {
                EXPECT_EQ(local.CRC32, *storedCrc);
            }
            storedCrc = local.CRC32;
        }
    }
}

TEST(ZipWriter, atomicWriteReplacesTheTargetOrLeavesItUntouched)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath(QStringLiteral("doc.orvane"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'o')); // longer than the archive
    }
    // Replacing a longer file must leave exactly the new archive, with no tail of old bytes and no
    // leftover file, hidden ones included.
    ASSERT_TRUE(sampleTree()->writeToFile(path, true, false));
    const QByteArray written = readFile(path);
    EXPECT_EQ(treeContents(*ZipWrapper::fromData(written)), treeContents(*sampleTree()));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.orvane")});

    // Writes that fail part-way leave the previous archive as it was.
    struct Row { const char *name; std::shared_ptr<ZipWrapper> tree; };
    // b's ZipFileWrapper names a path that does not exist, and the second tree asks for level 11;
    // both writes must fail.
    auto missingContents = std::make_shared<ZipWrapper>(
        FileWrapperMap{{QStringLiteral("a"), FileWrapper::regularFileWithContents("a")},
                       {QStringLiteral("b"), std::make_shared<ZipFileWrapper>(temp.filePath(QStringLiteral("gone")))}});
    auto badLevel = std::make_shared<ZipWrapper>(
        FileWrapperMap{{QStringLiteral("a"), FileWrapper::regularFileWithContents("a")}},
        std::make_shared<LevelDelegate>(11));
    const Row rows[] = {{"contents missing", missingContents}, {"invalid compression level", badLevel}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.tree->writeToFile(path, true, false));
        // Each failure must leave the earlier archive unchanged byte for byte and no stray files.
        EXPECT_EQ(readFile(path), written);
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.orvane")});
    }
    // A missing parent folder and a non-local URL both fail.
    EXPECT_FALSE(sampleTree()->writeToFile(temp.filePath(QStringLiteral("no/such/folder.zip")), true, false));
    EXPECT_FALSE(sampleTree()->writeToUrl(QUrl(QStringLiteral("https://example.org/a.zip")), true, false));
}

TEST(ZipWriter, refusesNamesThatLeaveTheTree)
{
    // Keys that are parent or current references, contain a slash, climb with backslashes, carry a
    // drive prefix or end in a backslash make the writer fail.
    const char *const keys[] = {"..", ".", "a/b", "..\\evil", "a\\..\\..\\b", "C:evil", "trailing\\"};
    for (const char *key : keys) {
        SCOPED_TRACE(key);
        ZipWrapper tree({{QString::fromUtf8(key), FileWrapper::regularFileWithContents("x")}});
        EXPECT_FALSE(writeEntries(tree));
    }
    // An ordinary backslash inside a name is kept.
    ZipWrapper tree({{QStringLiteral("a\\b"), FileWrapper::regularFileWithContents("x")}});
    EXPECT_TRUE(writeEntries(tree));
}

TEST(ZipWriter, compressedDataFitsOrIsNone)
{
    const QByteArray text = sampleText();
    // A result comes back only when it is shorter than the input; empty input, two bytes and level
    // 10 each give none.
    const std::optional<QByteArray> packed = ZipWrapper::compressedData(text, 6);
    ASSERT_TRUE(packed);
    EXPECT_LT(packed->size(), text.size());
    EXPECT_FALSE(ZipWrapper::compressedData(QByteArray(), 6));
    EXPECT_FALSE(ZipWrapper::compressedData("ab", 9)); // longer once deflated
    EXPECT_FALSE(ZipWrapper::compressedData(text, 10));
}
