// The user's private temporary folder and the private folders made in it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "platform/media/PrivateTemporaryFolder.h"

using namespace orvane::platform;

// The base folder from path() must pass isPrivate itself, and a missing base fails the test at
// once.
TEST(PrivateTemporaryFolder, onlyARealFolderOfThisUserClosedToOthersCounts)
{
    const std::optional<QString> base = PrivateTemporaryFolder::path();
    ASSERT_TRUE(base);
    EXPECT_TRUE(PrivateTemporaryFolder::isPrivate(*base));

    QTemporaryDir dir;
    // With a zero mask, any closed permissions can only come from makePrivateFolder itself; the
    // old mask is restored right after.
    const mode_t oldMask = ::umask(0); // a lax mask must not open the folders up
    EXPECT_TRUE(PrivateTemporaryFolder::makePrivateFolder(dir.path(), QStringLiteral("mine")));
    ::umask(oldMask);
    EXPECT_TRUE(PrivateTemporaryFolder::isPrivate(dir.filePath(QStringLiteral("mine"))));
    // An existing name is refused instead of reused, and a missing parent folder also fails.
    EXPECT_FALSE(PrivateTemporaryFolder::makePrivateFolder(dir.path(), QStringLiteral("mine"))) << "it exists";
    EXPECT_FALSE(PrivateTemporaryFolder::makePrivateFolder(dir.filePath(QStringLiteral("no/such")), QStringLiteral("x")));

    // The rejected cases are a folder open to others (0755), a symlink to a private folder, a 0700
    // regular file, and a missing path.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("open")));
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("open"))).constData(), 0755);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("mine")), dir.filePath(QStringLiteral("link"))));
    QFile file(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ::chmod(QFile::encodeName(file.fileName()).constData(), 0700);
    for (const char *name : {"open", "link", "file", "missing"})
        EXPECT_FALSE(PrivateTemporaryFolder::isPrivate(dir.filePath(QString::fromLatin1(name)))) << name;
}
