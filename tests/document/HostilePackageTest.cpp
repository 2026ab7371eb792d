// Hostile packages, made at test time by Python's zlib (make_hostile_packages.py),
// each read by a program of its own (document_read_probe) so that the read's
// peak memory is measured alone. Each is a few MB that claims or inflates to
// gigabytes; a read must refuse it with a clear error, within a little memory,
// and leave no temporary file behind.
#include <gtest/gtest.h>

#include "ZipTestSupport.h"
#include "platform/foundation/WriterLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;

namespace {

struct ProbeRun {
    int exitCode = -1;
    QByteArray output;
    long milliseconds = -1; // the read's own time
    long peakKilobytes = -1;
};

/// Runs the probe on `package` with `environment` added to ours.
ProbeRun runProbe(const QString &package, const QStringList &environment)
{
    QProcess probe;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString &variable : environment)
        variables.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    probe.setProcessEnvironment(variables);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(ORVANE_DOCUMENT_READ_PROBE), {package});
    ProbeRun run;
    if (!probe.waitForFinished(120000) || probe.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = probe.exitCode();
    run.output = probe.readAll();
    const QString text = QString::fromUtf8(run.output);
    run.milliseconds = QRegularExpression(QStringLiteral("read time: (\\d+) ms")).match(text).captured(1).toLong();
    run.peakKilobytes = QRegularExpression(QStringLiteral("peak memory: (\\d+) kB")).match(text).captured(1).toLong();
    return run;
}

class HostilePackages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        QByteArray output;
        s_made = s_folder->isValid() && haveProgram(QStringLiteral("python3"))
            && runProcess(QStringLiteral("python3"),
                          {QStringLiteral(ORVANE_HOSTILE_PACKAGES_SCRIPT), s_folder->filePath(QStringLiteral("packages"))},
                          s_folder->path(), &output)
                == 0;
        if (!s_made)
            std::fprintf(stderr, "Could not make the hostile packages: %s\n", output.constData());
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override
    {
        if (!s_made)
            GTEST_SKIP() << "python3 is needed to make the hostile packages";
    }

    QString package(const char *name) const
    {
        return s_folder->filePath(QStringLiteral("packages/%1.orvane").arg(QLatin1String(name)));
    }
    QString temporaryBase() const { return s_folder->filePath(QStringLiteral("tmp")); }
    QString userFolder() const { return temporaryBase() + QStringLiteral("/orvane-%1").arg(::geteuid()); }
    ProbeRun read(const char *name) const
    {
        QDir().mkpath(temporaryBase());
        return runProbe(package(name), {QStringLiteral("TMPDIR=") + temporaryBase(),
                                        QStringLiteral("XDG_CACHE_HOME=") + s_folder->filePath(QStringLiteral("cache"))});
    }

    static inline QTemporaryDir *s_folder = nullptr;
    static inline bool s_made = false;
};

constexpr long MemoryGoalKilobytes = 100 * 1024;

TEST_F(HostilePackages, areRefusedWithinALittleMemoryAndLeaveNoTemporaryFiles)
{
    // bomb: 4 GiB of zeros; shared: 256 records of one 1 GiB entry; many: 200
    // entries of 10 MiB; large: 16 entries of 64 MiB; overflow: a size field of
    // 200 MiB over 1 GiB of zeros; unlisted: many without a central directory.
    for (const char *name : {"bomb", "shared", "many", "large", "overflow", "unlisted"}) {
        SCOPED_TRACE(name);
        const ProbeRun run = read(name);
        std::printf("%-9s refused in %ld ms, peak %ld MB\n", name, run.milliseconds, run.peakKilobytes / 1024);
        EXPECT_EQ(run.exitCode, 1) << run.output.constData();
        EXPECT_TRUE(run.output.contains("(DocumentErrorDomain 263)")) << run.output.constData();
        EXPECT_TRUE(run.output.contains("temporary files: 0\n")) << run.output.constData();
        EXPECT_GT(run.peakKilobytes, 0);
        EXPECT_LT(run.peakKilobytes, MemoryGoalKilobytes);
    }
    // A size field of 1 KiB over 1 GiB of zeros: that entry alone is damaged.
    const ProbeRun liar = read("liar");
    EXPECT_EQ(liar.exitCode, 0) << liar.output.constData();
    EXPECT_LT(liar.peakKilobytes, MemoryGoalKilobytes);
    // Nothing is left in the temporary folder: each process removed its own.
    EXPECT_EQ(QDir(userFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(HostilePackages, temporaryFoldersOfEndedProcessesAreRemoved)
{
    // A process that was killed left its folder with a large entry; another
    // process still uses its own (it holds the folder's lock).
    QDir().mkpath(userFolder());
    QFile::setPermissions(userFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString stale = userFolder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString live = userFolder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    for (const QString &folder : {stale, live}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/entry.plist"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("contents");
    }
    const platform::WriterLock held = platform::WriterLock::lock(QFile::encodeName(live));
    ASSERT_TRUE(held.isValid());

    EXPECT_EQ(read("plain").exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("/entry.plist")));
}

} // namespace
