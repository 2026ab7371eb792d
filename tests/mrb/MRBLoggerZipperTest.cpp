// The logger's files and archives, and the zipper: round trips with dates and
// passwords, refused entry names, and replacing files only once the new one is whole.
#include "mrb/MRBLogger.h"
#include "mrb/MRBURLExtensions.h"
#include "mrb/MRBZipper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <minizip/zip.h>

namespace orvane {
namespace {

// Creates any missing parent folders first, and returns true only when every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as a null array, which none of the expected contents in these
// tests equals.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An archive with entries of any name, as a hostile archive could have.
void writeArchive(const QString &path, const std::vector<std::pair<QByteArray, QByteArray>> &entries)
{
    // Built with minizip directly, so entry names reach the archive exactly as given, without
    // passing through MRBZipper.
    zipFile archive = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_TRUE(archive);
    for (const auto &[name, data] : entries) {
        zip_fileinfo info{};
        // A set time stamp in minizip's tm_zip field order (seconds, minutes, hours, day,
        // zero-based month, year), here noon on 1 January 2010.
        info.tmz_date = {0, 0, 12, 1, 0, 2010};
        // Method 0 and level 0 store each entry uncompressed, so its bytes appear verbatim in the
        // archive file. The damaged-archive test depends on finding them there.
        ASSERT_EQ(zipOpenNewFileInZip64(archive, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0),
                  ZIP_OK);
        zipWriteInFileInZip(archive, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(archive);
    }
    zipClose(archive, nullptr);
}

TEST(MRBLogger, keepsAtLeastOneSpaceOfIndentation)
{
    MRBLogger logger(QString{});
    // Decreasing from the start must keep one space, and the steps after it pin the width each
    // increase and decrease is expected to give.
    logger.decreaseIndent();
    EXPECT_EQ(logger.indentation(), u" ");
    logger.increaseIndent();
    logger.increaseIndent();
    logger.decreaseIndent();
    EXPECT_EQ(logger.indentation(), u"   ");
    // The two results match a call that returns the setting in force before it, with reporting on
    // at the start.
    EXPECT_TRUE(logger.setReporting(false));
    EXPECT_FALSE(logger.setReporting(true));
}

TEST(MRBLogger, startsANewLogAndKeepsThePreviousOne)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Logs/custom.log"));
    const QString previous = dir.filePath(QStringLiteral("Logs/MRBPreviousConsole.log"));
    // An empty path and an existing folder are both refused rather than treated as a log file.
    EXPECT_FALSE(MRBLogger::createFileAtPathIfNeeded(QString()));
    EXPECT_FALSE(MRBLogger::createFileAtPathIfNeeded(dir.path()));

    // The Logs folder does not exist yet, so this call has to create it along with the file.
    ASSERT_TRUE(MRBLogger::createFileAtPathIfNeeded(log)); // makes the folder
    MRBLogger logger(log);
    logger.privateWriteLogString(QStringLiteral("first run ✓\n"));
    // An older previous log is put in place to check that the next start replaces it rather than
    // keeping it.
    writeFile(previous, "older run\n");
    // Calling this again while the log exists moves the first run's text into the previous-log
    // file and leaves the log empty. The check mark makes sure the text survives as UTF-8.
    ASSERT_TRUE(MRBLogger::createFileAtPathIfNeeded(log));
    EXPECT_EQ(readFile(previous), QStringLiteral("first run ✓\n").toUtf8());
    EXPECT_EQ(QFileInfo(log).size(), 0);
    // The previous log sits next to the log under a set name, not one derived from custom.log.
    EXPECT_EQ(logger.oldLogFilePath(), previous);
}

TEST(MRBLogger, namesDatesAndPrunesItsArchives)
{
    const QDateTime time(QDate(2015, 3, 1), QTime(14, 5, 9));
    // The hour, minute and second are separated by dots, and parsing such a name gives the same
    // time back.
    EXPECT_EQ(MRBLogger::archivedLogFileName(time), u"MRBLog_2015-03-01_14.05.09.zip");
    EXPECT_EQ(MRBLogger::creationDateForLogAtPath(QStringLiteral("/x/MRBLog_2015-03-01_14.05.09.zip")), time);
    // A cut-off extension and a middle part that is not a date both give an invalid date.
    EXPECT_FALSE(MRBLogger::creationDateForLogAtPath(QStringLiteral("MRBLog_.zi")).isValid());
    EXPECT_FALSE(MRBLogger::creationDateForLogAtPath(QStringLiteral("MRBLog_yesterday.zip")).isValid());

    QTemporaryDir dir;
    for (const char *name : {"MRBLog_2015-03-01_14.05.09.zip", "MRBLog_2015-03-02_14.05.09.zip",
                             "MRBLog_2015-03-03_14.05.09.zip", "other.zip", "MRBLog_notes.txt"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "x");
    // Only the three MRBLog_ names ending in .zip count. other.zip and MRBLog_notes.txt are
    // ignored.
    EXPECT_EQ(MRBLogger::logFilesAtPath(dir.path()).size(), 3);
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(MRBLogger::logFilesAtPath(dir.filePath(QStringLiteral("none"))).isEmpty());
    // All three files were written at the same moment, so only the dates in their names can pick
    // the newest, which is expected to be the only one left. True reports that something was
    // deleted, so the second run, with nothing to remove, returns false.
    EXPECT_TRUE(MRBLogger::deleteOldLogsAtDirectoryPath(dir.path(), 3600));
    EXPECT_EQ(MRBLogger::logFilesAtPath(dir.path()), QStringList{QStringLiteral("MRBLog_2015-03-03_14.05.09.zip")});
    EXPECT_FALSE(MRBLogger::deleteOldLogsAtDirectoryPath(dir.path(), 3600));
}

TEST(MRBLogger, archivesItsLog)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("custom.log"));
    MRBLogger logger(log);
    // Archiving fails while the log file does not exist yet.
    EXPECT_FALSE(logger.archiveLogToFile(dir.filePath(QStringLiteral("none.zip"))));
    ASSERT_TRUE(MRBLogger::createFileAtPathIfNeeded(log));
    logger.privateWriteLogString(QStringLiteral("line\n"));
    const QString archive = dir.filePath(MRBLogger::archivedLogFileName());
    ASSERT_TRUE(logger.archiveLogToFile(archive));
    // The entry is named after the log file, without its folder.
    EXPECT_EQ(MRBZipper::readDataFromZipFile(archive, QStringLiteral("custom.log"), QString()), "line\n");
    // No previous log was ever moved aside in this folder, so there is nothing to archive.
    EXPECT_FALSE(logger.archivePreviousLogToFile(dir.filePath(QStringLiteral("previous.zip"))));
}

TEST(MRBZipper, zipsAndUnzipsFilesWithTheirDates)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    writeFile(root + QStringLiteral("/a.txt"), "alpha");
    writeFile(root + QStringLiteral("/sub/b.txt"), QByteArray(100000, 'b'));
    writeFile(root + QStringLiteral("/empty.txt"), "");
    // Both files get this modification time to compare after the round trip. Its 20 seconds is an
    // even number, which the two-second resolution of zip time stamps keeps exactly.
    const QDateTime stamp(QDate(2012, 6, 30), QTime(8, 15, 20));
    for (const char *name : {"/a.txt", "/sub/b.txt"}) {
        QFile file(root + QLatin1String(name));
        file.open(QIODevice::ReadWrite);
        file.setFileTime(stamp, QFileDevice::FileModificationTime);
    }

    // Runs once unencrypted with a null password and once encrypted. The old out.zip is removed
    // first, so each pass starts from nothing.
    for (const QString &password : {QString(), QStringLiteral("secret")}) {
        SCOPED_TRACE(password.toStdString());
        const QString out = dir.filePath(QStringLiteral("out"));
        QFile::remove(out + QStringLiteral(".zip"));
        // missing.txt does not exist, yet the result is Ok: absent names are skipped, and the
        // archive ends up with three entries.
        EXPECT_EQ(MRBZipper::zipFiles({QStringLiteral("a.txt"), QStringLiteral("sub/b.txt"), QStringLiteral("missing.txt"),
                                       QStringLiteral("empty.txt")},
                                      root, out, password, 6),
                  MRBZipper::Ok);
        const QString archive = out + QStringLiteral(".zip");
        ASSERT_TRUE(QFile::exists(archive));
        // ".zip" is appended to the output path, and no file is left at the bare path.
        EXPECT_FALSE(QFile::exists(out));

        const auto positions = MRBZipper::filesPositionMapOfZipFile(archive);
        // The expected keys are in name order, and sub/b.txt keeps its folder.
        EXPECT_EQ(positions.keys(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("empty.txt"),
                                                 QStringLiteral("sub/b.txt")}));
        EXPECT_EQ(MRBZipper::fileNameOfZipFile(archive, positions.value(QStringLiteral("sub/b.txt"))), u"sub/b.txt");
        EXPECT_EQ(MRBZipper::readDataFromZipFile(archive, positions.value(QStringLiteral("a.txt")), password), "alpha");
        // Read by position, the empty entry gives a null array, while the read by name below gives
        // a non-null empty one. The checks pin both results.
        EXPECT_TRUE(MRBZipper::readDataFromZipFile(archive, positions.value(QStringLiteral("empty.txt")), password).isNull());
        const QByteArray empty = MRBZipper::readDataFromZipFile(archive, QStringLiteral("empty.txt"), password);
        EXPECT_FALSE(empty.isNull());
        EXPECT_TRUE(empty.isEmpty());
        // Name lookup is case-sensitive.
        EXPECT_TRUE(MRBZipper::readDataFromZipFile(archive, QStringLiteral("A.TXT"), password).isNull());
        // With encryption, a wrong or absent password gives null rather than garbled bytes.
        if (!password.isNull()) {
            EXPECT_TRUE(MRBZipper::readDataFromZipFile(archive, QStringLiteral("a.txt"), QStringLiteral("wrong")).isNull());
            EXPECT_TRUE(MRBZipper::readDataFromZipFile(archive, QStringLiteral("a.txt"), QString()).isNull());
        }

        const QString target = dir.filePath(QStringLiteral("unpacked"));
        // Cleared so files left by the unencrypted pass cannot satisfy the checks of the encrypted
        // one.
        QDir(target).removeRecursively();
        ASSERT_EQ(MRBZipper::unzipFileAtPath(archive, target, password), MRBZipper::Ok);
        EXPECT_EQ(readFile(target + QStringLiteral("/sub/b.txt")), QByteArray(100000, 'b'));
        // The modification time set above must come back on the extracted file.
        EXPECT_EQ(QFileInfo(target + QStringLiteral("/a.txt")).lastModified(), stamp);
    }
}

TEST(MRBZipper, zipsAFolderOrAFile)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("folder/one.txt")), "1");
    writeFile(dir.filePath(QStringLiteral("folder/two.txt")), "2");
    writeFile(dir.filePath(QStringLiteral("folder/deeper/three.txt")), "3");
    const QString archive = dir.filePath(QStringLiteral("folder.zip"));
    ASSERT_EQ(MRBZipper::zipFilesAtPath(dir.filePath(QStringLiteral("folder")), archive, QString()), MRBZipper::Ok);
    EXPECT_EQ(MRBZipper::filesPositionMapOfZipFile(archive).keys(),
              (QStringList{QStringLiteral("one.txt"), QStringLiteral("two.txt")}));
    // Zipping to the same archive again replaces it, so afterwards it holds only one.txt.
    ASSERT_EQ(MRBZipper::zipFilesAtPath(dir.filePath(QStringLiteral("folder/one.txt")), archive, QString()), MRBZipper::Ok);
    EXPECT_EQ(MRBZipper::filesPositionMapOfZipFile(archive).keys(), QStringList{QStringLiteral("one.txt")});
    // A missing source and an empty file list are both parameter errors.
    EXPECT_EQ(MRBZipper::zipFilesAtPath(dir.filePath(QStringLiteral("nothing")), archive, QString()),
              MRBZipper::ParameterError);
    EXPECT_EQ(MRBZipper::zipFiles({}, QString(), QString(), QString(), 1), MRBZipper::ParameterError);
}

TEST(MRBZipper, refusesEntriesThatLeaveTheDestination)
{
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("dest"));
    QDir().mkpath(destination);
    // dest/link points back to dir, so an entry written through it would land outside dest.
    QFile::link(dir.path(), destination + QStringLiteral("/link"));
    // Each name reaches outside dest in a different way: a parent step, an absolute path, a parent
    // step after a descent, and a path through the link.
    const std::vector<QByteArray> names{"../escaped.txt", "/tmp/absolute-escape.txt", "a/../../escaped.txt",
                                        "link/escaped.txt"};
    for (const QByteArray &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString archive = dir.filePath(QStringLiteral("evil.zip"));
        QFile::remove(archive);
        // fine.txt comes before the refused name. The checks below expect it to be extracted while
        // the call as a whole reports BadZipFile and writes nothing outside dest.
        writeArchive(archive, {{"fine.txt", "ok"}, {name, "evil"}});
        EXPECT_EQ(MRBZipper::unzipFileAtPath(archive, destination, QString()), MRBZipper::BadZipFile);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("escaped.txt"))));
        EXPECT_EQ(readFile(destination + QStringLiteral("/fine.txt")), "ok");
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/absolute-escape.txt")));
    // A name with dots inside a component stays inside and is allowed.
    const QString archive = dir.filePath(QStringLiteral("dots.zip"));
    // "..b" and "c..txt" only contain dots, so they stay inside dest. "folder/" with its trailing
    // slash is expected to become a directory.
    writeArchive(archive, {{"a/..b/c..txt", "dots"}, {"folder/", ""}});
    EXPECT_EQ(MRBZipper::unzipFileAtPath(archive, destination, QString()), MRBZipper::Ok);
    EXPECT_EQ(readFile(destination + QStringLiteral("/a/..b/c..txt")), "dots");
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/folder")).isDir());
}

TEST(MRBZipper, replacesFilesOnlyWhenTheNewOnesAreWhole)
{
    QTemporaryDir dir;
    // An archive whose entry fails its CRC check when read.
    const QString archive = dir.filePath(QStringLiteral("damaged.zip"));
    // The 5000 bytes are stored uncompressed, so a run of 'd' can be found in the archive's raw
    // bytes.
    writeArchive(archive, {{"data.txt", QByteArray(5000, 'd')}});
    QByteArray bytes = readFile(archive);
    const qsizetype at = bytes.indexOf(QByteArray(100, 'd'));
    ASSERT_GE(at, 0);
    // Changing one byte in the middle of the data leaves the archive readable but makes the entry
    // fail its CRC check.
    bytes[at + 50] = 'X';
    writeFile(archive, bytes);
    const QString destination = dir.filePath(QStringLiteral("dest"));
    writeFile(destination + QStringLiteral("/data.txt"), "precious");
    // The old data.txt must survive. A count of one file, hidden ones included, shows that nothing
    // partial or temporary was left beside it.
    EXPECT_NE(MRBZipper::unzipFileAtPath(archive, destination, QString()), MRBZipper::Ok);
    EXPECT_EQ(readFile(destination + QStringLiteral("/data.txt")), "precious");
    EXPECT_EQ(QDir(destination).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A zip that fails part-way leaves the archive that was there.
    const QString out = dir.filePath(QStringLiteral("out.zip"));
    writeFile(out, "old archive");
    writeFile(dir.filePath(QStringLiteral("root/ok.txt")), "ok");
    QDir().mkpath(dir.filePath(QStringLiteral("root/adir")));
    // adir is a folder and the call is expected to fail with FileError, while out.zip still holds
    // its old bytes.
    EXPECT_EQ(MRBZipper::zipFiles({QStringLiteral("ok.txt"), QStringLiteral("adir")}, dir.filePath(QStringLiteral("root")),
                                  out, QString(), 1),
              MRBZipper::FileError);
    EXPECT_EQ(readFile(out), "old archive");

    // A missing archive and a file that is not a zip both give FileError, not BadZipFile.
    EXPECT_EQ(MRBZipper::unzipFileAtPath(dir.filePath(QStringLiteral("none.zip")), destination, QString()),
              MRBZipper::FileError);
    EXPECT_EQ(MRBZipper::unzipFileAtPath(out, destination, QString()), MRBZipper::FileError);
    EXPECT_TRUE(MRBZipper::readDataFromZipFile(out, QStringLiteral("x"), QString()).isNull());
}

// The encryption must be the one other programs read and write.
TEST(MRBZipper, sharesEncryptedArchivesWithInfoZip)
{
    // The test is skipped where Info-ZIP's tools are not on the path, since both directions need
    // them.
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (zip.isEmpty() || unzip.isEmpty())
        GTEST_SKIP() << "Info-ZIP's zip and unzip are not installed";
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("note.txt")), QByteArray(3000, 'n') + "end");
    writeFile(dir.filePath(QStringLiteral("empty.txt")), "");

    const QString ours = dir.filePath(QStringLiteral("ours.zip"));
    ASSERT_EQ(MRBZipper::zipFiles({QStringLiteral("note.txt"), QStringLiteral("empty.txt")}, dir.path(), ours,
                                  QStringLiteral("p4ss"), 9),
              MRBZipper::Ok);
    QProcess test;
    // unzip -t checks every entry with the password. Exit code 0 means each one decrypted and
    // checked out, and the tool's output is shown if not.
    test.start(unzip, {QStringLiteral("-P"), QStringLiteral("p4ss"), QStringLiteral("-t"), ours});
    ASSERT_TRUE(test.waitForFinished());
    EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().toStdString();

    const QString theirs = dir.filePath(QStringLiteral("theirs.zip"));
    QProcess make;
    make.setWorkingDirectory(dir.path());
    // Info-ZIP's zip with -P writes its own encrypted entries, which MRBZipper must read both by
    // name and when unpacking.
    make.start(zip, {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("p4ss"), theirs,
                     QStringLiteral("note.txt"), QStringLiteral("empty.txt")});
    ASSERT_TRUE(make.waitForFinished());
    ASSERT_EQ(make.exitCode(), 0);
    EXPECT_EQ(MRBZipper::readDataFromZipFile(theirs, QStringLiteral("note.txt"), QStringLiteral("p4ss")),
              QByteArray(3000, 'n') + "end");
    const QString target = dir.filePath(QStringLiteral("out"));
    ASSERT_EQ(MRBZipper::unzipFileAtPath(theirs, target, QStringLiteral("p4ss")), MRBZipper::Ok);
    EXPECT_EQ(readFile(target + QStringLiteral("/note.txt")), QByteArray(3000, 'n') + "end");
    // The empty entry is expected to be extracted as a file too.
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/empty.txt")));
}

TEST(MRBURLExtensions, marksOnlyWhatExists)
{
    QTemporaryDir dir;
    // A missing path cannot be marked, and a fresh folder starts unmarked.
    EXPECT_FALSE(MRBURLExtensions::setExcludeFromBackup(dir.filePath(QStringLiteral("missing")), true));
    EXPECT_FALSE(MRBURLExtensions::isExludedFromBackup(dir.path()));
    // File systems without user attributes refuse the mark; where it is kept, it reads back.
    if (MRBURLExtensions::setExcludeFromBackup(dir.path(), true)) {
        EXPECT_TRUE(MRBURLExtensions::isExludedFromBackup(dir.path()));
        EXPECT_TRUE(MRBURLExtensions::setExcludeFromBackup(dir.path(), false));
        EXPECT_FALSE(MRBURLExtensions::isExludedFromBackup(dir.path()));
    }
}

} // namespace
} // namespace orvane
