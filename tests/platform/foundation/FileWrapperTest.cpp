/*
 * Exercises FileWrapper trees, where directory nodes map keys to child nodes and regular-file
 * nodes hold bytes. When a node is added, its preferred filename picks its key. The tests cover
 * uniquing of taken keys, lookup and removal by node identity, and writeToFile. writeToFile lays a
 * tree out as folders and files and refuses keys that would leave the folder. It fails when the
 * target folder already exists, and with its atomic flag it replaces a file without leaving a
 * temporary file beside it.
 */
#include <gtest/gtest.h>

#include "platform/foundation/FileWrapper.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace orvane::platform;

TEST(FileWrapper, keysAreUniquedWhenTaken)
{
    FileWrapperPtr root = FileWrapper::directoryWithFileWrappers();
    EXPECT_EQ(root->addRegularFile("a", QStringLiteral("notes.txt")), QStringLiteral("notes.txt"));
    // A taken key gets " 2", then " 3", placed before the extension; a name starting with a dot
    // counts as having no extension, so ".hidden" becomes ".hidden 2".
    EXPECT_EQ(root->addRegularFile("b", QStringLiteral("notes.txt")), QStringLiteral("notes 2.txt"));
    EXPECT_EQ(root->addRegularFile("c", QStringLiteral("notes.txt")), QStringLiteral("notes 3.txt"));
    EXPECT_EQ(root->addRegularFile("d", QStringLiteral(".hidden")), QStringLiteral(".hidden"));
    EXPECT_EQ(root->addRegularFile("e", QStringLiteral(".hidden")), QStringLiteral(".hidden 2"));
    ASSERT_EQ(root->fileWrappers().size(), 5u);
    // The lookup by uniqued key finds the second node added, whose contents are "b".
    EXPECT_EQ(*root->fileWrappers().at(QStringLiteral("notes 2.txt"))->regularFileContents(), QByteArray("b"));
    // The node keeps the name it asked for.
    EXPECT_EQ(root->fileWrappers().at(QStringLiteral("notes 2.txt"))->preferredFilename(), QStringLiteral("notes.txt"));

    // Without a preferred name, or into a regular file, nothing is added.
    EXPECT_TRUE(root->addFileWrapper(FileWrapper::regularFileWithContents("x")).isNull());
    FileWrapperPtr file = FileWrapper::regularFileWithContents("x");
    // Adding a child to a regular-file node returns a null key.
    EXPECT_TRUE(file->addRegularFile("y", QStringLiteral("y")).isNull());
    EXPECT_FALSE(file->regularFileContents()->isNull());
    // regularFileContents holds bytes only for a regular-file node; a directory gives an empty
    // optional.
    EXPECT_FALSE(root->regularFileContents().has_value());
}

TEST(FileWrapper, removeAndKeyByIdentity)
{
    FileWrapperPtr first = FileWrapper::regularFileWithContents("1");
    FileWrapperPtr second = FileWrapper::regularFileWithContents("2");
    // Building a directory from a key-to-node map sets each child's preferred filename to its key.
    FileWrapperPtr root = FileWrapper::directoryWithFileWrappers({{QStringLiteral("one"), first}});
    EXPECT_EQ(first->preferredFilename(), QStringLiteral("one"));
    second->setPreferredFilename(QStringLiteral("one"));
    // second prefers "one", which first already holds, so another key is returned; the test relies
    // only on keyForFileWrapper giving that key back.
    const QString key = root->addFileWrapper(second);
    EXPECT_EQ(root->keyForFileWrapper(second.get()), key);
    EXPECT_EQ(root->keyForFileWrapper(first.get()), QStringLiteral("one"));

    // Removal goes by node pointer; afterwards keyForFileWrapper on that node gives a null string.
    root->removeFileWrapper(first);
    EXPECT_TRUE(root->keyForFileWrapper(first.get()).isNull());
    ASSERT_EQ(root->fileWrappers().size(), 1u);
    EXPECT_EQ(root->fileWrappers().begin()->second, second);
    root->removeFileWrapper(first); // absent: no effect
    EXPECT_EQ(root->fileWrappers().size(), 1u);
}

TEST(FileWrapper, writesATreeAsFoldersAndFiles)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    FileWrapperPtr inner = FileWrapper::directoryWithFileWrappers(
        {{QStringLiteral("b.txt"), FileWrapper::regularFileWithContents("bee")}});
    // 0700 grants the owner only, and the permission check below expects no group or other bits on
    // the written folder.
    inner->setFileAttributes({0700});
    FileWrapperPtr root = FileWrapper::directoryWithFileWrappers(
        {{QStringLiteral("a.txt"), FileWrapper::regularFileWithContents("ay")},
         {QStringLiteral("inner"), inner},
         {QStringLiteral("empty"), FileWrapper::regularFileWithContents({})}});
    const QString path = temp.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(root->writeToFile(path, true, true));
    EXPECT_EQ(orvane::test::readFile(path + "/a.txt"), QByteArray("ay"));
    EXPECT_EQ(orvane::test::readFile(path + "/inner/b.txt"), QByteArray("bee"));
    // A regular file with empty contents is still written as a file.
    EXPECT_TRUE(QFileInfo(path + "/empty").isFile());
    EXPECT_EQ(QFileInfo(path + "/inner").permissions() & 0x0077, 0); // no group or other bits
    // After writing, each node's filename is the name it was written under: the root's comes from
    // the path and the inner node's from its key.
    EXPECT_EQ(root->filename(), QStringLiteral("tree"));
    EXPECT_EQ(inner->filename(), QStringLiteral("inner"));

    // The folder exists now: writing again fails rather than merging.
    EXPECT_FALSE(root->writeToFile(path, false, false));
    // No intermediate folders are made.
    EXPECT_FALSE(root->writeToFile(temp.filePath(QStringLiteral("missing/tree")), false, false));
}

TEST(FileWrapper, refusesKeysThatLeaveTheFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Each key would name the folder itself, its parent or a nested path, so writeToFile must
    // fail; the checks after the loop confirm that no stray file appeared.
    for (const char *key : {"..", ".", "a/b"}) {
        SCOPED_TRACE(key);
        FileWrapperPtr root = FileWrapper::directoryWithFileWrappers(
            {{QString::fromUtf8(key), FileWrapper::regularFileWithContents("x")}});
        // Each key gets its own target folder, named from its hash, so one row's output cannot
        // collide with another's.
        const QString path = temp.filePath(QStringLiteral("t") + QString::number(qHash(QString::fromUtf8(key))));
        EXPECT_FALSE(root->writeToFile(path, false, false));
    }
    EXPECT_FALSE(QFile::exists(temp.filePath(QStringLiteral("x"))));
    EXPECT_FALSE(QFile::exists(temp.filePath(QStringLiteral("b"))));
}

TEST(FileWrapper, atomicFileWriteReplacesTheTarget)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath(QStringLiteral("file"));
    // With the atomic flag off, this first write creates the file.
    ASSERT_TRUE(FileWrapper::regularFileWithContents("old contents")->writeToFile(path, false, false));
    ASSERT_TRUE(FileWrapper::regularFileWithContents("new")->writeToFile(path, true, false));
    EXPECT_EQ(orvane::test::readFile(path), QByteArray("new"));
    // Only "file" is listed, hidden entries included, so the atomic write left no temporary file
    // behind.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file")});
    // A directory node cannot replace a file.
    EXPECT_FALSE(FileWrapper::directoryWithFileWrappers()->writeToFile(path, true, false));
    // The failed replacement left the earlier contents in place.
    EXPECT_EQ(orvane::test::readFile(path), QByteArray("new"));
}
