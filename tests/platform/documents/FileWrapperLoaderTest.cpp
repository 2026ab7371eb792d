/*
 * Tests loading a path into a tree of file wrappers, and a save that cannot start. The first test
 * builds a folder that holds a file, a subfolder, a link to a file outside the folder and a named
 * pipe. It expects the loaded tree to hold only the file and the subfolder, and it also loads a
 * single file. The second test sets small limits and expects four things: inputs that are too
 * deep, too large or too full fail as too large, a missing path fails as absent, and a pipe fails
 * without blocking. The last test checks that SafeFileWriter::replace refuses a target in a
 * missing folder before it calls its write step.
 */
#include "TestDocument.h"

#include "platform/documents/DocumentError.h"
#include "platform/documents/FileWrapperLoader.h"
#include "platform/documents/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orvane::platform;

using orvane::test::writeFile;

namespace {

TEST(FileWrapperLoader, readsFilesAndFoldersButNeverLinksOrPipesInside)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("pkg"));
    QDir().mkpath(root + QStringLiteral("/inner"));
    writeFile(root + QStringLiteral("/a.txt"), "alpha");
    writeFile(root + QStringLiteral("/inner/b.txt"), "beta");
    writeFile(dir.filePath(QStringLiteral("outside.txt")), "secret");
    // The link points at "outside.txt" beside "pkg", so following it would pull "secret" into the
    // tree; the loader must leave link.txt out entirely.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside.txt")), root + QStringLiteral("/link.txt")));
    // mkfifo returns 0 on success. A pipe inside the package must be skipped, not opened, because
    // opening it for reading would wait for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe")).constData(), 0600), 0);

    Error error;
    const FileWrapperPtr tree = FileWrapperLoader::load(root, &error);
    ASSERT_TRUE(tree) << error.toString().toStdString();
    EXPECT_TRUE(tree->isDirectory());
    EXPECT_EQ(tree->filename(), QStringLiteral("pkg"));
    const auto &children = tree->fileWrappers();
    // Four entries exist on disk, but only the regular file and the subfolder count, so the
    // expected size is 2.
    ASSERT_EQ(children.size(), 2u); // a.txt and inner; no link, no pipe
    EXPECT_EQ(children.at(QStringLiteral("a.txt"))->regularFileContents(), QByteArray("alpha"));
    EXPECT_EQ(children.at(QStringLiteral("inner"))->fileWrappers().at(QStringLiteral("b.txt"))->regularFileContents(),
              QByteArray("beta"));

    // Loading the path of a regular file gives a regular-file wrapper named after the last path
    // component, not a folder.
    const FileWrapperPtr single = FileWrapperLoader::load(root + QStringLiteral("/a.txt"), &error);
    ASSERT_TRUE(single && single->isRegularFile());
    EXPECT_EQ(single->filename(), QStringLiteral("a.txt"));
}

TEST(FileWrapperLoader, refusesWhatExceedsItsLimits)
{
    QTemporaryDir dir;
    // The path grows to deep/d/d/d/d/d/d, seven nested folders, well past the maxDepth of 4 set
    // below.
    QString deep = dir.filePath(QStringLiteral("deep"));
    for (int i = 0; i < 6; ++i)
        deep += QStringLiteral("/d");
    QDir().mkpath(deep);
    // 4096 bytes against a maxTotalBytes of 1000.
    writeFile(dir.filePath(QStringLiteral("big.bin")), QByteArray(4096, 'x'));
    QDir().mkpath(dir.filePath(QStringLiteral("many")));
    // Twenty files, twice the maxEntries of 10.
    for (int i = 0; i < 20; ++i)
        writeFile(dir.filePath(QStringLiteral("many/%1").arg(i)), "x");

    FileWrapperLoader::Limits limits;
    limits.maxDepth = 4;
    limits.maxTotalBytes = 1000;
    limits.maxEntries = 10;
    // All three limit breaches report ReadTooLarge; only the missing path reports ReadNoSuchFile.
    const std::pair<const char *, DocumentErrorCode> rows[] = {
        {"deep", DocumentErrorCode::ReadTooLarge},
        {"big.bin", DocumentErrorCode::ReadTooLarge},
        {"many", DocumentErrorCode::ReadTooLarge},
        {"absent", DocumentErrorCode::ReadNoSuchFile},
    };
    for (const auto &[name, code] : rows) {
        Error error;
        EXPECT_FALSE(FileWrapperLoader::load(dir.filePath(QString::fromLatin1(name)), limits, &error)) << name;
        EXPECT_TRUE(DocumentError::is(error, code)) << name << ": " << error.toString().toStdString();
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    Error error;
    // This call uses the overload without limits; the test only needs it to return a failure
    // rather than wait on the pipe.
    EXPECT_FALSE(FileWrapperLoader::load(dir.filePath(QStringLiteral("fifo")), &error)); // returns, never blocks
}

TEST(SafeFileWriter, aTargetInAMissingFolderFailsWithoutWriting)
{
    QTemporaryDir dir;
    bool called = false;
    Error error;
    // The write step would set called and report success, so a false result with called still
    // false shows replace failed before running it.
    EXPECT_FALSE(SafeFileWriter::replace(dir.filePath(QStringLiteral("no/such/file.txt")),
                                         [&called](const QString &, Error *) { return called = true; }, &error));
    EXPECT_FALSE(called);
    EXPECT_EQ(error.domain, DocumentErrorDomain);
    // Hidden entries are listed too, so a temporary save folder left behind would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
}

} // namespace
