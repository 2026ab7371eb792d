// Saves that are killed halfway: the target stays whole, and what they leave
// beside it is removed by the next save of that target, so it never piles up.
#include "platform/documents/SafeFileWriter.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WriterLock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace orvane::platform;
using orvane::test::readFile;

namespace {

// Lists every entry, including hidden and special ones such as pipes, sorted by name so whole
// lists can be compared in order.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

/// Everything below `path` is made of one repeated byte: one whole version.
bool isOneVersion(const QString &path, qsizetype expectedBytes)
{
    // A folder's files are concatenated in iteration order; since a whole version repeats one
    // byte, that order does not matter.
    QByteArray all;
    if (QFileInfo(path).isDir()) {
        for (QDirIterator it(path, QDir::Files); it.hasNext();)
            all += readFile(it.next());
    } else {
        all = readFile(path);
    }
    // The size check rejects a short or torn write, and counting the first byte rejects a mix,
    // e.g. 4 MiB where some bytes are 'A' and the rest 'B'.
    return all.size() == expectedBytes && all.count(all.at(0)) == all.size();
}

// True for an empty folder or a zero-length file, the most a save can leave if it is killed right
// after creating an entry.
bool isEmptyEntry(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() ? entries(path).isEmpty() : info.size() == 0;
}

// Replaces target through SafeFileWriter by writing contents to the temporary path it is given; a
// short write fails the save, and no error is collected.
bool saveFolder(const QString &target, const QByteArray &contents)
{
    return SafeFileWriter::replace(
        target,
        [&](const QString &path, Error *) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
        },
        nullptr);
}

} // namespace

TEST(InterruptedSave, aSaveRemovesOnlyTheStaleSaveFoldersOfItsOwnTarget)
{
    QTemporaryDir dir;
    const auto path = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    const auto makeFolder = [&](const char *name, const char *child) {
        ASSERT_TRUE(QDir().mkpath(path(name)));
        if (child) {
            QFile file(path(name) + QLatin1Char('/') + QLatin1String(child));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("an old copy");
        }
    };
    // The target must exist first, so the stale folders below sit beside a document that is
    // already saved.
    ASSERT_TRUE(saveFolder(path("doc.note"), "v1"));
    makeFolder(".orvane-save-Dead01", "doc.note");    // a killed save of doc.note
    makeFolder(".orvane-save-Dead02", ".previous");   // killed after moving the old version aside
    makeFolder(".orvane-save-Live01", "doc.note");    // a save still running
    makeFolder(".orvane-save-Other1", "other.note");  // another document's
    makeFolder(".orvane-save-Mixed1", "doc.note");    // holds more than a save makes
    makeFolder(".orvane-save-Fresh1", nullptr);       // just made: its save may lock it yet
    // An extra file makes Mixed1 hold something besides the target's name.
    QFile extra(path(".orvane-save-Mixed1/notes.txt"));
    ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
    extra.close();
    // Holding this lock marks Live01 as belonging to a save that is still running; the lock lasts
    // until the test ends.
    const WriterLock live = WriterLock::lock(QFile::encodeName(path(".orvane-save-Live01")));
    ASSERT_TRUE(live.isValid());

    // The sweep runs during this save of doc.note and only looks at folders tied to that name.
    ASSERT_TRUE(saveFolder(path("doc.note"), "v2"));
    EXPECT_EQ(readFile(path("doc.note")), "v2");
    // Dead01 and Dead02 are gone; the locked, foreign, mixed and still-empty folders all survive.
    // The list is in name order, as entries() sorts it.
    EXPECT_EQ(entries(dir.path()),
              (QStringList{QStringLiteral(".orvane-save-Fresh1"), QStringLiteral(".orvane-save-Live01"),
                           QStringLiteral(".orvane-save-Mixed1"), QStringLiteral(".orvane-save-Other1"),
                           QStringLiteral("doc.note")}));

    // The first save of a new target clears up once its file is in place.
    makeFolder(".orvane-save-Dead03", "new.note");
    // new.note has no file before this save, so its stale folder can only be removed after the
    // first version is in place.
    ASSERT_TRUE(saveFolder(path("new.note"), "first"));
    EXPECT_FALSE(QFileInfo::exists(path(".orvane-save-Dead03")));
}

TEST(InterruptedSave, killedSavesLeaveTheTargetWholeAndTheNextSaveClearsUp)
{
    // Each mode is killed this many times, each time at a random moment.
    constexpr int Kills = 15;
    // VersionBytes is 4,194,304 bytes, so each version takes a while to write; the defaults
    // payload is 524,288 bytes.
    constexpr qsizetype VersionBytes = 8 * 512 * 1024;
    constexpr qsizetype PayloadBytes = 512 * 1024;
    struct Row {
        const char *mode;
        const char *target;                                           // in the test's folder
        std::function<bool(const QString &path, char fill)> save;      // one whole version, in this process
        std::function<bool(const QString &path)> whole;               // the target holds one whole version
    };
    // True when bytes has exactly size bytes, all equal to the first.
    const auto uniform = [](const QByteArray &bytes, qsizetype size) {
        return bytes.size() == size && bytes.count(bytes.at(0)) == size;
    };
    // Each row pairs a way to write one whole version with a check that the target holds exactly
    // one version, whichever it is.
    const Row rows[] = {
        {"bundle", "doc.bundle",
         [](const QString &path, char fill) {
             return SafeFileWriter::replace(
                 path,
                 [fill](const QString &temporary, Error *) {
                     // In bundle mode the temporary path becomes a folder holding one file, part0,
                     // written through AtomicFile.
                     return QDir().mkdir(temporary)
                         && AtomicFile::write(temporary + QStringLiteral("/part0"), QByteArray(VersionBytes, fill));
                 },
                 nullptr);
         },
         [](const QString &path) { return isOneVersion(path, VersionBytes); }},
        {"file", "doc.note", [](const QString &path, char fill) { return saveFolder(path, QByteArray(VersionBytes, fill)); },
         [](const QString &path) { return isOneVersion(path, VersionBytes); }},
        {"atomic", "doc.plist",
         [](const QString &path, char fill) { return AtomicFile::write(path, QByteArray(VersionBytes, fill)); },
         [](const QString &path) { return isOneVersion(path, VersionBytes); }},
        {"defaults", "orvane/killtest.plist",
         [](const QString &, char fill) {
             // The row's target is where the check reads the result; with XDG_CONFIG_HOME set to
             // the test folder, that is orvane/killtest.plist under it.
             return UserDefaults(QStringLiteral("killtest")).setObject(QStringLiteral("payload"), QByteArray(PayloadBytes, fill));
         },
         [&](const QString &path) {
             const auto plist = PropertyList::readFile(path);
             return plist && uniform(plist->value(QStringLiteral("payload")).toData(), PayloadBytes);
         }},
    };
    // The variable is changed for each row below, so its earlier state is kept in order to restore
    // it, or unset it, at the end.
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.mode);
        QTemporaryDir dir;
        const QString target = dir.filePath(QString::fromLatin1(row.target));
        const QString folder = QFileInfo(target).path();
        // Set in this process so that row.save for the defaults row writes under this row's
        // folder.
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        // Version 'A' is written first, so the target is whole before any kill.
        ASSERT_TRUE(row.save(target, 'A'));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        // The defaults probe is given the domain name; every other mode is given the target path.
        const QString argument = QLatin1String(row.mode) == QLatin1String("defaults") ? QStringLiteral("killtest") : target;
        int debrisSeen = 0;
        for (int kill = 0; kill < Kills; ++kill) {
            QProcess probe;
            probe.setProcessEnvironment(environment);
            probe.start(QStringLiteral(ORVANE_SAVE_PROBE), {QString::fromLatin1(row.mode), argument});
            ASSERT_TRUE(probe.waitForStarted());
            // The kill waits for the probe's first output, so the probe has started; the random
            // sleep of 0 to 149 ms then varies how far its save has got.
            ASSERT_TRUE(probe.waitForReadyRead(30000));
            QThread::msleep(QRandomGenerator::global()->bounded(150));
            probe.kill();
            probe.waitForFinished();
            // After every kill the target must still hold one whole version, either the old one or
            // the new one.
            ASSERT_TRUE(row.whole(target));
            // Anything in the folder besides the target counts as debris; for defaults that folder
            // is orvane under the test folder.
            if (entries(folder).size() > 1)
                ++debrisSeen;
        }
        // Printed so the test output shows how often a kill left debris behind.
        std::printf("%s: %d of %d kills left something beside the target\n", row.mode, debrisSeen, Kills);

        // The next save of the target removes all of it; only an entry made a moment
        // before a kill and still empty may wait for a later save.
        ASSERT_TRUE(row.save(target, 'B'));
        // After version 'B', any other entry still present must be empty.
        for (const QString &name : entries(folder)) {
            if (name != QFileInfo(target).fileName()) {
                EXPECT_TRUE(isEmptyEntry(folder + QLatin1Char('/') + name)) << name.toStdString();
            }
        }
    }
    // Restores the variable as it was before the test, or removes it if it was unset.
    if (hadConfig)
        qputenv("XDG_CONFIG_HOME", oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
