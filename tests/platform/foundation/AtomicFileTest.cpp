// Whole-or-nothing file writes and the removal of what killed writers left.
#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/WriterLock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/time.h>

using namespace orvane::platform;
using orvane::test::readFile;

namespace {

// Each test gets a fresh temporary folder. The helpers create files in it, backdate them, list
// everything in it and read permission bits.
class AtomicFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    // Creates or truncates the file and writes the bytes. Only the open is asserted; the write's
    // result is not checked.
    void put(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Sets both the access and the modification time to now minus the given seconds, since
    // times[1] is a copy of times[0]. A file can then look as old as an abandoned leftover.
    void age(const QString &name, int seconds) const
    {
        struct timeval times[2] {};
        ::gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        ASSERT_EQ(::utimes(QFile::encodeName(path(name)).constData(), times), 0);
    }
    // Hidden and system entries are listed too, sorted by name, so any dot-prefixed temporary file
    // left behind makes an expected listing fail.
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                                          QDir::Name);
    }
    // Keeps only the permission bits, masking with 07777 to drop the file type bits. If stat
    // fails, the zeroed struct is left and the result is 0.
    static mode_t mode(const QString &file)
    {
        struct stat status {};
        ::stat(QFile::encodeName(file).constData(), &status);
        return status.st_mode & 07777;
    }
};

} // namespace

TEST_F(AtomicFileTest, replacesTheTargetWholeAndKeepsItsPermissions)
{
    ASSERT_TRUE(AtomicFile::write(path("a.plist"), "first"));
    EXPECT_EQ(readFile(path("a.plist")), "first");
    // The umask can only be read by setting it, so it is set to 0 and the old mask is put straight
    // back. A new file gets 0666 minus that mask, for example 0644 under mask 022.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode(path("a.plist")), 0666 & ~mask);

    ::chmod(QFile::encodeName(path("a.plist")).constData(), 0640);
    ASSERT_TRUE(AtomicFile::write(path("a.plist"), "second"));
    EXPECT_EQ(readFile(path("a.plist")), "second");
    // A replacement keeps the existing file's mode of 0640 rather than a default. An explicit
    // permission argument, as on the next write, wins instead: owner read and write gives 0600.
    EXPECT_EQ(mode(path("a.plist")), 0640u);
    ASSERT_TRUE(AtomicFile::write(path("a.plist"), "third", nullptr, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(mode(path("a.plist")), 0600u);

    // Through a link: the file it points to.
    ASSERT_TRUE(QFile::link(path("a.plist"), path("link.plist")));
    // Writing through the link replaces the file it points to, and the link itself stays a link.
    ASSERT_TRUE(AtomicFile::write(path("link.plist"), "fourth"));
    EXPECT_TRUE(QFileInfo(path("link.plist")).isSymLink());
    EXPECT_EQ(readFile(path("a.plist")), "fourth");

    // Streamed, then cancelled: the target stays.
    {
        // The file is opened and written but never committed. Leaving the scope discards it, and
        // the listing below shows that no temporary file remained.
        AtomicFile file(path("a.plist"));
        ASSERT_TRUE(file.open());
        file.device()->write("never");
    }
    EXPECT_EQ(readFile(path("a.plist")), "fourth");
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("a.plist"), QStringLiteral("link.plist")}));
}

TEST_F(AtomicFileTest, aFailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    QString failure;
    // The parent folder does not exist, so the write fails and fills in the message.
    EXPECT_FALSE(AtomicFile::write(path("missing/a.plist"), "x", &failure));
    EXPECT_FALSE(failure.isEmpty());
    // The rename fails: a folder stands where the file should go.
    ASSERT_TRUE(QDir().mkpath(path("folder.plist/inside")));
    // A non-empty folder stands at the target, so the final rename fails. The message must name
    // the target, and the folder and its contents must stay.
    EXPECT_FALSE(AtomicFile::write(path("folder.plist"), "x", &failure));
    EXPECT_TRUE(failure.contains(QStringLiteral("folder.plist"))) << failure.toStdString();
    EXPECT_TRUE(QFileInfo(path("folder.plist/inside")).isDir());
    // Only the folder remains: the temporary file made for the failed write was removed as well.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("folder.plist")});
}

TEST_F(AtomicFileTest, theNextWriteRemovesWhatKilledWritersOfTheSameTargetLeft)
{
    put("a.plist", "old");
    put(".a.plist.orvane-write-Dead01", "partial");                   // a killed writer's
    put(".a.plist.orvane-write-Dead02", "");                          // killed before writing, long ago
    // At twice the grace period, this empty leftover counts as abandoned. The empty Fresh1 below
    // is new and must be kept.
    age(".a.plist.orvane-write-Dead02", 2 * WriterLock::EmptyGraceSeconds);
    put(".a.plist.orvane-write-Fresh1", "");                          // just made: its writer may lock it yet
    put(".a.plist.orvane-write-Live01", "in progress");               // a live writer holds it
    put(".b.plist.orvane-write-Dead03", "another target's");
    // Its suffix has eight characters where the others have six, so the cleanup must not match it.
    put(".a.plist.orvane-write-Toolong1", "not our pattern");
    // A link named like a leftover and pointing at the target; the listing after the write shows
    // it was kept.
    ASSERT_TRUE(QFile::link(path("a.plist"), path(".a.plist.orvane-write-Link01")));
    // This lock is held until the test ends, so Live01 is in use throughout and the cleanup must
    // skip it.
    const WriterLock live = WriterLock::lock(QFile::encodeName(path(".a.plist.orvane-write-Live01")));
    ASSERT_TRUE(live.isValid());

    ASSERT_TRUE(AtomicFile::write(path("a.plist"), "new"));
    EXPECT_EQ(readFile(path("a.plist")), "new");
    // Only Dead01 (unlocked, not empty) and Dead02 (empty and old) are gone. The fresh, linked,
    // locked and mismatched names and the other target's leftover all remain.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral(".a.plist.orvane-write-Fresh1"),
                                      QStringLiteral(".a.plist.orvane-write-Link01"),
                                      QStringLiteral(".a.plist.orvane-write-Live01"),
                                      QStringLiteral(".a.plist.orvane-write-Toolong1"),
                                      QStringLiteral(".b.plist.orvane-write-Dead03"), QStringLiteral("a.plist")}));
}

TEST_F(AtomicFileTest, staleFoldersAreRemovedWithoutFollowingLinks)
{
    ASSERT_TRUE(QDir().mkpath(path("outside")));
    put("outside/precious", "keep");
    ASSERT_TRUE(QDir().mkpath(path("stale/deeper")));
    put("stale/deeper/file", "x");
    ASSERT_TRUE(QFile::link(path("outside"), path("stale/link")));
    ASSERT_TRUE(QFile::link(path("outside/precious"), path("stale/deeper/filelink")));
    // The predicate chooses entries by name, and only the folder called stale is chosen.
    const int removed = WriterLock::removeStale(
        dir.path(), [](const QByteArray &, const QByteArray &name) { return name == "stale"; });
    // The count is of chosen entries. The whole stale tree counts as one, though it holds a
    // folder, a file and two links.
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(QFileInfo::exists(path("stale")));
    // The links inside were removed rather than followed, so the file outside keeps its contents.
    EXPECT_EQ(readFile(path("outside/precious")), "keep");
}
