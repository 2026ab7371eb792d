/*
 * Checks that ZipWrapper::fromData turns hand-built archives into a file tree, and that damaged or
 * crafted bytes never yield more than the valid entries. Each test builds an archive with
 * buildArchive and often patches fields at fixed offsets. Some offsets are in the 22-byte end
 * record, counted back from the archive's end; others are in the 46-byte central records, counted
 * from the directory start read out of that end record. The result goes through treeContents and
 * is compared with a sorted map of expected paths. Malformed input must still give a non-null
 * wrapper; only the entries it can accept go missing.
 */
#include <gtest/gtest.h>

#include "ZipTestSupport.h"
#include "document/ZipDirectoryWrapper.h"
#include "document/ZipFileWrapper.h"
#include "document/ZipWrapper.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <random>
#include <thread>

#include <sys/stat.h>

using namespace orvane;
using namespace orvane::test;
using platform::FileWrapper;
using platform::FileWrapperMap;
using platform::FileWrapperPtr;

namespace {

// Same line count gives identical bytes, so expected contents can be rebuilt independently of the
// archive under test.
QByteArray text(int lines)
{
    return spokenText(lines);
}

// Builds the expected map from name/contents pairs; folders are given with a trailing slash and
// empty contents, as treeContents records them.
TreeContents files(std::initializer_list<std::pair<const char *, QByteArray>> rows)
{
    TreeContents out;
    for (const auto &[name, contents] : rows)
        out[name] = contents.toStdString();
    return out;
}

TreeContents read(const QByteArray &archive)
{
    const std::shared_ptr<ZipWrapper> wrapper = ZipWrapper::fromData(archive);
    return wrapper ? treeContents(*wrapper) : TreeContents{{"<none>", ""}};
}

} // namespace

TEST(ZipReader, endRecordMustBeTheLastBytes)
{
    // Two stored entries read back as given; this intact archive is the base the damaged copies
    // below are made from.
    const QByteArray archive = buildArchive({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    ASSERT_EQ(read(archive), files({{"a.txt", "alpha"}, {"b.txt", "beta"}}));

    // Sets the comment length in the last two bytes to 7 and appends seven bytes, so the end
    // record is no longer at the very end; the archive must then read as an empty directory.
    QByteArray commented = archive;
    qToLittleEndian<uint16_t>(7, commented.data() + commented.size() - 2);
    commented += "comment";
    QByteArray countsDiffer = archive;
    // The count sits 14 bytes from the end; its low byte becomes 1 while the total entry count
    // stays 2.
    countsDiffer[countsDiffer.size() - 14] = 1; // entries on this disk
    QByteArray offsetBeyond = archive;
    // The central directory offset sits 6 bytes from the end; one past the archive's size cannot
    // point at any record.
    qToLittleEndian<uint32_t>(uint32_t(archive.size() + 1), offsetBeyond.data() + offsetBeyond.size() - 6);
    struct Row { const char *name; QByteArray archive; };
    const Row rows[] = {
        {"trailing comment", commented},
        {"truncated: no end record", archive.left(archive.size() - 5)},
        {"entry counts differ", countsDiffer},
        {"directory offset beyond the end", offsetBeyond},
        {"shorter than an end record", archive.right(21)},
        {"empty", QByteArray()},
    };
    // No case may give null: each must come back as a directory with no children.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::shared_ptr<ZipWrapper> wrapper = ZipWrapper::fromData(row.archive);
        ASSERT_TRUE(wrapper);
        EXPECT_TRUE(wrapper->isDirectory());
        EXPECT_TRUE(wrapper->fileWrappers().empty());
    }
}

TEST(ZipReader, brokenCentralDirectoryFallsBackToLocalHeaders)
{
    const QByteArray packed = buildArchive(
        {{"a.txt", "alpha"}, {"dir/", {}}, {"dir/b.txt", deflated(text(40)), ZipMethodDeflated, uint32_t(text(40).size())}});
    // dir/b.txt is 40 deflated lines with its true size, so reading it back also exercises
    // inflation.
    const TreeContents expected = files({{"a.txt", "alpha"}, {"dir/", {}}, {"dir/b.txt", text(40)}});
    ASSERT_EQ(read(packed), expected);

    // The directory's start comes from the end record, 6 bytes before the end, so the patches
    // below hit the first central record.
    const qsizetype directory = qFromLittleEndian<uint32_t>(packed.constData() + packed.size() - 6);
    QByteArray badSignature = packed;
    // The first record is 46 fixed bytes plus the 5-byte name "a.txt", so the second starts at
    // directory + 51.
    badSignature[directory + 46 + 5] = 'X'; // second record's signature
    QByteArray nameBeyond = packed;
    // Offsets 28, 30 and 42 within a central record hold the name length, extra-field length and
    // local header offset; the large values push each past the bytes available.
    qToLittleEndian<uint16_t>(0xFFFF, nameBeyond.data() + directory + 28);
    QByteArray extraBeyond = packed;
    qToLittleEndian<uint16_t>(0xFFFF, extraBeyond.data() + directory + 30);
    QByteArray localBeyond = packed;
    qToLittleEndian<uint32_t>(0xFFFFFF00u, localBeyond.data() + directory + 42);
    QByteArray moreRecordsThanThere = packed;
    // Both entry counts (14 and 12 bytes from the end) claim 9 records where 3 exist, so reading
    // them runs past the directory.
    qToLittleEndian<uint16_t>(9, moreRecordsThanThere.data() + moreRecordsThanThere.size() - 14);
    qToLittleEndian<uint16_t>(9, moreRecordsThanThere.data() + moreRecordsThanThere.size() - 12);
    struct Row { const char *name; QByteArray archive; };
    const Row rows[] = {
        {"wrong record signature", badSignature},
        {"name beyond the directory", nameBeyond},
        {"extra field beyond the directory", extraBeyond},
        {"local header beyond the archive", localBeyond},
        {"records cut short", moreRecordsThanThere},
    };
    // Every corruption must still yield exactly the tree of the intact archive.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read(row.archive), expected);
    }
}

TEST(ZipReader, nameLengthsAndDuplicates)
{
    // 4095 bytes is the longest accepted name; the 4096-byte one is dropped while the entries
    // around it survive.
    const QByteArray longest(4095, 'n');
    const QByteArray tooLong(4096, 'm');
    EXPECT_EQ(read(buildArchive({{longest, "kept"}, {tooLong, "refused"}, {"z", "z"}})),
              files({{longest.constData(), "kept"}, {"z", "z"}}));

    // The later of two entries with one name wins.
    EXPECT_EQ(read(buildArchive({{"same.txt", "first"}, {"other", "o"}, {"same.txt", "second"}})),
              files({{"other", "o"}, {"same.txt", "second"}}));
    // A directory entry listed after the entries inside it keeps them.
    EXPECT_EQ(read(buildArchive({{"dir/inner.txt", "in"}, {"dir/", {}}})), files({{"dir/", {}}, {"dir/inner.txt", "in"}}));
    // A path through a regular file is refused.
    EXPECT_EQ(read(buildArchive({{"file", "f"}, {"file/inner", "x"}})), files({{"file", "f"}}));
    // Not UTF-8: refused.
    EXPECT_EQ(read(buildArchive({{"\xff\xfe", "x"}, {"ok", "o"}})), files({{"ok", "o"}}));
}

TEST(ZipReader, refusesNamesThatLeaveTheTree)
{
    // Parent steps, absolute paths, empty and "." components and drive letters, with either
    // separator, must each be refused.
    const char *const names[] = {"../evil",     "a/../../evil", "/etc/evil",   "..\\evil", "a\\..\\..\\evil",
                                 "a//evil",     "./evil",       "a/./evil",    "C:/evil",  "c:\\evil",
                                 "\\abs\\evil", "../",          "a/../",       "/",        "evil/.."};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        // A good entry precedes each bad one, so refusing one name must not discard the rest of
        // the archive.
        const QByteArray archive = buildArchive({{"ok.txt", "ok"}, {name, "bad"}});
        const std::shared_ptr<ZipWrapper> wrapper = ZipWrapper::fromData(archive);
        ASSERT_TRUE(wrapper);
        EXPECT_EQ(treeContents(*wrapper), files({{"ok.txt", "ok"}}));
    }
}

TEST(ZipReader, deflatedSizeFieldIsCheckedAgainstTheData)
{
    // The size field is the declared uncompressed size; the 60 lines are deflated at level 9.
    const QByteArray contents = text(60);
    const QByteArray packed = deflated(contents);
    const uint32_t size = uint32_t(contents.size());
    struct Row { const char *name; uint32_t field; bool taken; };
    // With real size S, a field of S/2+1 loads and S/2-1 is refused. An overstated field loads
    // with the inflated bytes as contents. A field above 1032 times the packed size, or near 4
    // GiB, is refused.
    const Row rows[] = {
        {"exact", size, true},
        {"understated by less than itself: second buffer", size / 2 + 1, true},
        {"understated by more than itself", size / 2 - 1, false},
        {"overstated: contents are the inflated bytes", size * 3, true},
        {"claims gigabytes for a few bytes", 0xFFFFFFF0u, false},
        {"claims more than 1032:1", uint32_t(packed.size()) * 1032 + 2000, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The trailing "ok" entry shows that refusing t.txt keeps the rest.
        const TreeContents tree = read(buildArchive({{"t.txt", packed, ZipMethodDeflated, row.field}, {"ok", "o"}}));
        EXPECT_EQ(tree, row.taken ? files({{"t.txt", contents}, {"ok", "o"}}) : files({{"ok", "o"}}));
    }
}

TEST(ZipReader, hostileRecordsAreRefused)
{
    const QByteArray good = "good data";
    struct Row { const char *name; TestEntry entry; };
    // The first row keeps 9 real bytes but declares 0x7FFFFFFF uncompressed; the last declares 0
    // for a non-empty deflate stream.
    const Row rows[] = {
        {"stored size beyond the archive", {"s", good, ZipMethodStored, 0x7FFFFFFFu}},
        {"unknown method", {"m", good, 11}},
        {"deflate of garbage", {"g", "\xff\xff\xff\xff\xff", ZipMethodDeflated, 100}},
        {"deflate claiming nothing but giving bytes", {"z", deflated(text(10)), ZipMethodDeflated, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read(buildArchive({{"ok", "o"}, row.entry})), files({{"ok", "o"}}));
    }

    // Two records sharing one entry's bytes (so that a small archive cannot expand
    // into many copies of one large entry): the second is refused.
    QByteArray shared = buildArchive({{"a", text(20)}, {"b", text(20)}});
    const qsizetype directory = qFromLittleEndian<uint32_t>(shared.constData() + shared.size() - 6);
    // The second record starts 46 + 1 bytes in (name "b"); its local header offset at +42 becomes
    // 0, pointing at a's header.
    qToLittleEndian<uint32_t>(0, shared.data() + directory + 46 + 1 + 42);
    // a's local header is 30 bytes plus a 1-byte name and its data, so this is the first byte of
    // b's local signature, leaving b no valid header anywhere.
    shared[30 + 1 + text(20).size()] = 'X'; // b's own local header is gone
    EXPECT_EQ(read(shared), files({{"a", text(20)}}));
}

TEST(ZipReader, deepPathsCannotGrowTheTreeWithoutBound)
{
    // Each name of 4 KB implies about 2,000 folders.
    std::vector<TestEntry> entries;
    // "p0" plus 2044 steps of "/a" reaches 4090 bytes: 2044 folders, p0 and the file give about
    // 2046 nodes per entry. count entries therefore imply several entries' worth more nodes than
    // MaximumNodes.
    const int count = int(ZipWrapper::MaximumNodes / 2000) + 4;
    for (int index = 0; index < count; ++index) {
        QByteArray name = "p" + QByteArray::number(index);
        while (name.size() < 4090)
            name += "/a";
        entries.emplace_back(name + "/f", "x");
    }
    const std::shared_ptr<ZipWrapper> wrapper = ZipWrapper::fromData(buildArchive(entries));
    ASSERT_TRUE(wrapper);
    // Counts every node below the given directory, excluding that directory itself, by recursion.
    std::function<uint64_t(const FileWrapper &)> countNodes = [&](const FileWrapper &directory) {
        uint64_t nodes = directory.fileWrappers().size();
        for (const auto &[key, child] : directory.fileWrappers())
            nodes += countNodes(*child);
        return nodes;
    };
    EXPECT_LE(countNodes(*wrapper), ZipWrapper::MaximumNodes);
    // Allowing under two entries' worth of shortfall, the cap must cut in: p0 is kept and the last
    // entry is gone entirely.
    EXPECT_GT(countNodes(*wrapper), ZipWrapper::MaximumNodes - 4000);
    EXPECT_TRUE(wrapper->fileWrappers().count(QStringLiteral("p0")));
    EXPECT_FALSE(wrapper->fileWrappers().count(QStringLiteral("p%1").arg(count - 1)));
}

TEST(ZipReader, emptyFiles)
{
    // Listed empty entries read back as empty files; an empty entry that only has a
    // local header (as older writers left them) is simply absent.
    EXPECT_EQ(read(buildArchive({{"empty", {}}, {"a", "a"}})), files({{"a", "a"}, {"empty", ""}}));
    // The fifth argument false leaves this entry out of the central directory.
    EXPECT_EQ(read(buildArchive({{"empty", {}, ZipMethodStored, {}, false}, {"a", "a"}})), files({{"a", "a"}}));
    // An empty deflate stream (two bytes) with size 0.
    EXPECT_EQ(read(buildArchive({{"e", QByteArray("\x03\x00", 2), ZipMethodDeflated, 0}})), files({{"e", ""}}));
}

TEST(ZipReader, largeEntriesLiveInPrivateTemporaryFiles)
{
    // Exactly LargeEntryThreshold bytes goes to a temporary file; one byte fewer stays in memory
    // with no content path.
    const QByteArray large(int(ZipWrapper::LargeEntryThreshold), 'L');
    const QByteArray justBelow = large.left(large.size() - 1);
    std::shared_ptr<ZipWrapper> wrapper =
        ZipWrapper::fromData(buildArchive({{"big.txt", large}, {"dir/below.bin", justBelow}}));
    ASSERT_TRUE(wrapper);
    FileWrapperPtr big = wrapper->fileWrappers().at(QStringLiteral("big.txt"));
    const FileWrapperPtr below = wrapper->fileWrappers().at(QStringLiteral("dir"))->fileWrappers().at(QStringLiteral("below.bin"));
    EXPECT_FALSE(below->contentFilePath());
    EXPECT_EQ(below->regularFileContents(), justBelow);
    ASSERT_TRUE(std::dynamic_pointer_cast<ZipFileWrapper>(big));
    const std::optional<QString> path = big->contentFilePath();
    ASSERT_TRUE(path);
    // The temporary file keeps the entry's extension.
    EXPECT_TRUE(path->endsWith(QLatin1String(".txt")));
    EXPECT_EQ(big->regularFileContents(), large);
    EXPECT_EQ(big->filename(), QStringLiteral("big.txt"));

    // The folder holding large entries must allow only its owner: permissions 0700.
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(*path).path()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(QFileInfo(*path).path(), *ZipWrapper::tempFolderPath());

    // Written again, the contents come from the file.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString again = temp.filePath(QStringLiteral("again.zip"));
    // Rewriting the archive and the single entry must reproduce the large contents from its file.
    ASSERT_TRUE(wrapper->writeToFile(again, true, false));
    EXPECT_EQ(treeContents(*ZipWrapper::fromPath(again)), treeContents(*wrapper));
    ASSERT_TRUE(big->writeToFile(temp.filePath(QStringLiteral("big.txt")), true, false));
    EXPECT_EQ(readFile(temp.filePath(QStringLiteral("big.txt"))), large);

    // The file is removed only when its last holder, here big, is released; dropping the archive
    // alone keeps it.
    EXPECT_TRUE(QFile::exists(*path));
    wrapper.reset();
    EXPECT_TRUE(QFile::exists(*path)); // still held by `big`
    big.reset();
    EXPECT_FALSE(QFile::exists(*path));
}

TEST(ZipReader, temporaryFolderIsMadeOnceForAllThreads)
{
    // Eight threads ask for the folder at the same time; each must receive the same path.
    std::vector<std::optional<QString>> paths(8);
    std::vector<std::thread> threads;
    for (size_t index = 0; index < paths.size(); ++index)
        threads.emplace_back([&paths, index] { paths[index] = ZipWrapper::tempFolderPath(); });
    for (std::thread &thread : threads)
        thread.join();
    for (const std::optional<QString> &path : paths) {
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, *paths.front());
    }
    // Generated paths lie inside that folder and end with the requested extension.
    EXPECT_TRUE(ZipWrapper::generatedTempFilePathWithExtension(QStringLiteral("txt"))->startsWith(*paths.front() + "/"));
    EXPECT_TRUE(ZipWrapper::generatedTempFilePathWithExtension(QStringLiteral("txt"))->endsWith(QLatin1String(".txt")));
}

TEST(ZipReader, factories)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // A missing file yields null from both file factories.
    EXPECT_FALSE(ZipWrapper::fromPath(temp.filePath(QStringLiteral("missing.zip"))));
    EXPECT_FALSE(ZipWrapper::fromSymbolicLinkDestination(temp.filePath(QStringLiteral("missing.zip"))));
    const QByteArray archive = buildArchive({{"a", "alpha"}});
    const QString path = temp.filePath(QStringLiteral("a.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();
    const std::shared_ptr<ZipWrapper> fromPath = ZipWrapper::fromPath(path);
    ASSERT_TRUE(fromPath);
    // stackSize of an archive read from disk equals its byte count.
    EXPECT_EQ(fromPath->stackSize(), uint32_t(archive.size()));
    EXPECT_EQ(treeContents(*fromPath), files({{"a", "alpha"}}));
    EXPECT_EQ(treeContents(*ZipWrapper::fromRegularFileContents(archive)), files({{"a", "alpha"}}));
    EXPECT_FALSE(ZipWrapper::fromInputStream(nullptr, 10));
}

TEST(ZipReader, randomAndMutatedBytesNeverCrash)
{
    // A fixed seed makes any failing round repeatable.
    std::mt19937 random(20261214);
    const QByteArray valid = buildArchive({{"a.txt", "alpha"},
                                           {"dir/", {}},
                                           {"dir/b.txt", deflated(text(30)), ZipMethodDeflated, uint32_t(text(30).size())},
                                           {"c", text(5)}});
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        switch (round % 3) {
        case 0: { // noise, sometimes with the signatures planted in it
            bytes.resize(int(random() % 700));
            for (char &byte : bytes)
                byte = char(random());
            if (bytes.size() > 60 && random() % 2) {
                // Plants the local signature at the start and the end record signature 22 bytes
                // before the end, where the reader expects it.
                bytes.replace(0, 4, "PK\x03\x04");
                bytes.replace(bytes.size() - 22, 4, "PK\x05\x06");
            }
            break;
        }
        case 1: { // a valid archive with a few bytes changed
            bytes = valid;
            for (int flips = 1 + int(random() % 8); flips > 0; --flips)
                bytes[int(random() % uint32_t(bytes.size()))] = char(random());
            break;
        }
        default: // cut short, keeping or losing the end record
            // A prefix of random length; half the time the original end record is appended, whose
            // offsets then describe bytes that are gone.
            bytes = valid.left(int(random() % uint32_t(valid.size())));
            if (random() % 2)
                bytes += valid.right(ZipDirectorySize);
            break;
        }
        // The only checks are a non-null wrapper and that reading every node's contents through
        // treeContents returns.
        const std::shared_ptr<ZipWrapper> wrapper = ZipWrapper::fromData(bytes);
        ASSERT_TRUE(wrapper);
        treeContents(*wrapper);
    }
}
