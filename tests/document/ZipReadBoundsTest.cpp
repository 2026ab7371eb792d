// The bounds of one archive read: its budget for contents held in memory and in
// temporary files, and the CRC-32 check of every entry. Small budgets stand in
// for the real one so that the archives stay small.
#include <gtest/gtest.h>

#include "ZipTestSupport.h"
#include "document/ZipFileWrapper.h"
#include "document/ZipWrapper.h"
#include "platform/documents/DocumentError.h"

#include <QDir>
#include <QtEndian>

using namespace orvane;
using namespace orvane::test;
using platform::DocumentError;
using platform::DocumentErrorCode;
using platform::Error;

namespace {

constexpr uint64_t Budget = 1 << 20;

QByteArray block(int size, char fill)
{
    QByteArray out(size, fill);
    for (int index = 0; index < size; index += 97)
        out[index] = char(index / 97); // not all one byte, so deflate cannot shrink it to nothing
    return out;
}

// An archive whose central directory is unusable: the reader finds its entries
// through their local headers.
QByteArray withBrokenDirectory(QByteArray archive)
{
    const qsizetype directory = qFromLittleEndian<uint32_t>(archive.constData() + archive.size() - 6);
    archive[directory] = 'X';
    return archive;
}

qsizetype temporaryFiles()
{
    const std::optional<QString> folder = ZipWrapper::tempFolderPath();
    return folder ? QDir(*folder).entryList(QDir::Files | QDir::Hidden).size() : -1;
}

} // namespace

TEST(ZipReadBounds, aReadPastItsBudgetFailsWithAClearError)
{
    const QByteArray zeros(3 * Budget, '\0');
    const QByteArray packedZeros = deflated(zeros);
    const QByteArray piece = block(300000, 'p');
    std::vector<TestEntry> pieces;
    for (int index = 0; index < 5; ++index)
        pieces.emplace_back("piece" + QByteArray::number(index), deflated(piece), ZipMethodDeflated,
                            uint32_t(piece.size()));
    struct Row {
        const char *name;
        QByteArray archive;
    };
    const Row rows[] = {
        {"one entry says it is larger", buildArchive({{"ok", "o"}, {"zeros", packedZeros, ZipMethodDeflated, uint32_t(zeros.size())}})},
        {"the entries together say they are larger", buildArchive(pieces)},
        {"found by local headers", withBrokenDirectory(buildArchive(pieces))},
        {"an entry gives more than its size field says, which the read could hold",
         buildArchive({{"zeros", packedZeros, ZipMethodDeflated, 600000}})},
        {"stored entries", buildArchive({{"a", block(600000, 'a')}, {"b", block(600000, 'b')}})},
        {"the archive itself", QByteArray(Budget + 1, 'x')},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype filesBefore = temporaryFiles();
        Error error;
        EXPECT_FALSE(ZipWrapper::fromData(row.archive, {}, &error, Budget, QStringLiteral("/x/story.orvane")));
        EXPECT_TRUE(DocumentError::is(error, DocumentErrorCode::ReadTooLarge)) << error.toString().toStdString();
        EXPECT_TRUE(error.description.contains(QStringLiteral("story.orvane")));
        EXPECT_TRUE(error.failureReason.contains(QStringLiteral("1 MB"))) << error.failureReason.toStdString();
        EXPECT_EQ(temporaryFiles(), filesBefore); // the read's temporary files went with it
    }

    // Within the budget the same kind of archive reads.
    pieces.erase(pieces.begin() + 3, pieces.end());
    EXPECT_EQ(treeContents(*ZipWrapper::fromData(buildArchive(pieces), {}, nullptr, Budget)).size(), 3u);
}

TEST(ZipReadBounds, entriesBeyondTheMemoryShareGoToTemporaryFiles)
{
    // An eighth of the budget is kept in memory; later entries go to files, and a
    // replaced entry no longer counts. (The size fields of "same" say half of what
    // it holds, so that only the bytes held, not the sizes declared, pass the budget.)
    const QByteArray piece = block(100000, 'm');
    std::vector<TestEntry> entries;
    for (int index = 0; index < 4; ++index)
        entries.emplace_back("m" + QByteArray::number(index), deflated(piece), ZipMethodDeflated, uint32_t(piece.size()));
    for (int index = 0; index < 3; ++index) { // each replaces the one before
        const QByteArray same = block(300000, char('a' + index));
        entries.emplace_back("same", deflated(same), ZipMethodDeflated, uint32_t(same.size() / 2));
    }
    const std::shared_ptr<ZipWrapper> wrapper =
        ZipWrapper::fromData(withBrokenDirectory(buildArchive(entries)), {}, nullptr, Budget);
    ASSERT_TRUE(wrapper);
    int inFiles = 0;
    for (const auto &[key, node] : wrapper->fileWrappers()) {
        if (key != QLatin1String("same")) {
            EXPECT_EQ(node->regularFileContents(), piece);
        }
        if (std::dynamic_pointer_cast<ZipFileWrapper>(node))
            ++inFiles;
    }
    EXPECT_EQ(wrapper->fileWrappers().at(QStringLiteral("same"))->regularFileContents(), block(300000, 'c'));
    EXPECT_EQ(wrapper->fileWrappers().size(), 5u);
    EXPECT_GE(inFiles, 3);
}

TEST(ZipReadBounds, anEntryThatDoesNotMatchItsCrcIsDamaged)
{
    const QByteArray text = spokenText(200);
    const QByteArray packed = deflated(text);
    const uint32_t good = crc32Of(text);
    const QByteArray large(int(ZipWrapper::LargeEntryThreshold), 'L');
    struct Row {
        const char *name;
        TestEntry entry;
    };
    const Row rows[] = {
        {"stored", {"t", text, ZipMethodStored, {}, true, good ^ 1}},
        {"deflated", {"t", packed, ZipMethodDeflated, uint32_t(text.size()), true, good ^ 0x80000000u}},
        {"large, in a temporary file", {"t", large, ZipMethodStored, {}, true, crc32Of(large) + 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype filesBefore = temporaryFiles();
        const std::shared_ptr<ZipWrapper> wrapper = ZipWrapper::fromData(buildArchive({{"ok", "o"}, row.entry}));
        ASSERT_TRUE(wrapper);
        EXPECT_EQ(treeContents(*wrapper), (TreeContents{{"ok", "o"}}));
        EXPECT_EQ(temporaryFiles(), filesBefore);
    }

    // A central record with a wrong CRC-32 is damaged; the fallback scan then
    // takes the entry by its local header, whose CRC-32 is right.
    QByteArray archive = buildArchive({{"t", packed, ZipMethodDeflated, uint32_t(text.size())}});
    const qsizetype directory = qFromLittleEndian<uint32_t>(archive.constData() + archive.size() - 6);
    qToLittleEndian<uint32_t>(good + 1, archive.data() + directory + 16);
    EXPECT_EQ(treeContents(*ZipWrapper::fromData(archive)), (TreeContents{{"t", text.toStdString()}}));
}
