// The export manager between windows and exports: one running export per
// window, the finished file opened and announced, the notification bringing its
// window back, and exports aborted cleanly when their window goes away or the
// program quits.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "AudioExportTestSupport.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/desktop/Workspace.h"
#include "platform/media/PrivateTemporaryFolder.h"
#include "support/NotificationTestSupport.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

// A short text, so that exports end quickly.
const AttributedString Hello(QStringLiteral("Hello there. This is a short export."));

// Sixty copies of one sentence, long enough that an export is still running when a test acts on
// its progress.
AttributedString longText()
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    return AttributedString(text);
}

/// Records what would have been opened in the default application.
struct RecordingOpener {
    // Replaces the workspace's opener for this object's lifetime. Each URL to be opened is kept as
    // a local path, and the opener answers with the given success.
    explicit RecordingOpener(bool succeeds = true)
    {
        Workspace::setOpenerForTesting([this, succeeds](const QUrl &url) {
            opened.push_back(url.toLocalFile());
            return succeeds;
        });
    }
    // An empty function puts the usual opener back.
    ~RecordingOpener() { Workspace::setOpenerForTesting({}); }
    // Paths in the order they were asked to open.
    std::vector<QString> opened;
};

/// The manager with notifications on a private bus served by a stand-in service.
struct ManagerBench {
    // Members are built in the order they are declared: the harness, the bus, the server and
    // client connections, then the notifications. So the bus exists before either connect call.
    // The manager comes last, built from the harness's services with these notifications swapped
    // in.
    ManagerBench()
        : server(bus.connect(QStringLiteral("server"))), notifications(bus.connect(QStringLiteral("client")))
    {
        AudioExportManager::Services services = h.managerServices();
        services.notifications = &notifications;
        manager = std::make_unique<AudioExportManager>(services);
    }
    ExportHarness h;
    PrivateBus bus;
    // Records the notifications shown and closed on the private bus, and can click one.
    FakeNotificationServer server;
    DesktopNotifications notifications;
    // Declared last, so it is destroyed first, before the notifications and bus it uses.
    std::unique_ptr<AudioExportManager> manager;
};

} // namespace

// Sets the open and inform flags against whether opening succeeds. The file is opened only when
// asked. A notification appears only when asked and the opening succeeded.
TEST(AudioExportManager, aFinishedExportIsOpenedAndAnnouncedAsAsked)
{
    struct Case {
        const char *name;
        bool open;
        bool inform;
        bool openSucceeds;
        bool opened;
        bool announced;
    };
    const Case cases[] = {
        {"neither", false, false, true, false, false},
        {"open, no announcement", true, false, true, true, false},
        {"open and announce", true, true, true, true, true},
        {"announce needs the file opened", true, true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bench for each case, so no notification or opener state carries over.
        ManagerBench bench;
        ASSERT_TRUE(bench.server.isRegistered());
        RecordingOpener opener(c.openSucceeds);
        RecordingWindow window;
        const QString target = bench.h.target(QStringLiteral("My.Book.m4a"));
        EXPECT_FALSE(bench.manager->isExportInProgressForWindowController(&window));
        bench.manager->startExportForWindowController(&window, Hello, QUrl::fromLocalFile(target), c.open, c.inform);
        EXPECT_TRUE(bench.manager->isExportInProgressForWindowController(&window));
        ASSERT_TRUE(waitForEnd(window));
        EXPECT_EQ(window.finished, std::vector<bool>{true});
        EXPECT_FALSE(bench.manager->isExportInProgressForWindowController(&window));
        EXPECT_EQ(bench.manager->runningExportCount(), 0);
        // Waits up to 5 s when a notification is expected. Otherwise it waits only 300 ms, enough
        // time for a wrong one to show up.
        waitFor([&] { return !bench.server.notifications.empty(); }, c.announced ? 5000 : 300);
        // In the last case the opener is called but reports failure, so the path is still
        // recorded.
        EXPECT_EQ(opener.opened, c.opened ? std::vector<QString>{target} : std::vector<QString>{});
        ASSERT_EQ(bench.server.notifications.size(), c.announced ? 1u : 0u);
        if (!c.announced)
            continue;
        const auto &shown = bench.server.notifications.front();
        EXPECT_EQ(shown.title, QStringLiteral("Audio export finished"));
        // The body names the file without its last extension, so "My.Book.m4a" becomes "My.Book".
        EXPECT_EQ(shown.body, QStringLiteral("“My.Book” is ready to play."));
        // Clicking it brings the window back and removes the notification.
        bench.server.click(shown.id);
        // The click is handled later: the window is shown once and the server records the close.
        ASSERT_TRUE(waitFor([&] { return window.shown == 1 && !bench.server.closed.empty(); }));
        // Nothing is left pending on the client's side.
        EXPECT_EQ(bench.notifications.pendingCount(), 0);
    }
}

// After the window is destroyed, clicking its notification still closes it and clears it from the
// pending ones.
TEST(AudioExportManager, clickingTheNotificationOfAClosedWindowOnlyRemovesIt)
{
    ManagerBench bench;
    RecordingOpener opener;
    auto window = std::make_unique<RecordingWindow>();
    bench.manager->startExportForWindowController(window.get(), Hello,
                                                  QUrl::fromLocalFile(bench.h.target(QStringLiteral("a.m4a"))), true, true);
    ASSERT_TRUE(waitForEnd(*window));
    ASSERT_TRUE(waitFor([&] { return bench.server.notifications.size() == 1; }));
    window.reset();
    bench.server.click(bench.server.notifications.front().id);
    ASSERT_TRUE(waitFor([&] { return !bench.server.closed.empty(); }));
    EXPECT_EQ(bench.notifications.pendingCount(), 0);
}

// The target's folder does not exist. The window gets false with an error, nothing is opened or
// announced, and no temporary files remain.
TEST(AudioExportManager, aFailedExportIsNeitherOpenedNorAnnounced)
{
    ManagerBench bench;
    RecordingOpener opener;
    RecordingWindow window;
    const QString target = bench.h.target(QStringLiteral("no/such/folder/Book.m4a"));
    bench.manager->startExportForWindowController(&window, Hello, QUrl::fromLocalFile(target), true, true);
    ASSERT_TRUE(waitForEnd(window));
    EXPECT_EQ(window.finished, std::vector<bool>{false});
    EXPECT_FALSE(window.error.isNull());
    // The condition never holds, so this is a plain 200 ms pause in which a stray open or
    // notification could still arrive.
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(bench.server.notifications.empty());
    EXPECT_TRUE(bench.h.leftovers().isEmpty());
}

// Aborting frees the window at once while the export cleans up in the background, as counted by
// endingExportCount.
TEST(AudioExportManager, cancellingAWindowsExportFreesTheWindowAtOnce)
{
    ManagerBench bench;
    RecordingOpener opener;
    RecordingWindow window;
    const QString target = bench.h.target(QStringLiteral("Long.m4a"));
    bench.manager->startExportForWindowController(&window, longText(), QUrl::fromLocalFile(target), true, true);
    // Waits for progress, so the abort hits an export that is running.
    ASSERT_TRUE(waitFor([&] { return !window.progress.empty(); }));
    bench.manager->abortExportForWindowController(&window);
    EXPECT_FALSE(bench.manager->isExportInProgressForWindowController(&window));
    EXPECT_EQ(bench.manager->endingExportCount(), 1);
    // The window may start the next export while the cancelled one cleans up.
    RecordingWindow other;
    // The flags are false, so this second export is neither opened nor announced.
    bench.manager->startExportForWindowController(&other, Hello, QUrl::fromLocalFile(bench.h.target(QStringLiteral("b.m4a"))),
                                                  false, false);
    ASSERT_TRUE(waitForEnd(window));
    ASSERT_TRUE(waitForEnd(other));
    EXPECT_EQ(window.finished, std::vector<bool>{false});
    EXPECT_TRUE(window.aborted);
    EXPECT_EQ(other.finished, std::vector<bool>{true});
    // The cancelled export never created its target.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(opener.opened.empty());
    // The cleanup ends on its own, and the count drops to zero.
    waitFor([&] { return bench.manager->endingExportCount() == 0; });
    EXPECT_EQ(bench.manager->endingExportCount(), 0);
    EXPECT_TRUE(bench.h.leftovers().isEmpty());
}

// An export can lose its window in two ways: the window is destroyed, or the program quits through
// abortAllExportsAndWait. Both must leave no target and no temporary files.
TEST(AudioExportManager, aWindowThatGoesAwayOrTheProgramQuittingAbortsTheExportCleanly)
{
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "the program quits" : "the window is closed");
        ManagerBench bench;
        RecordingOpener opener;
        auto window = std::make_unique<RecordingWindow>();
        const QString target = bench.h.target(QStringLiteral("Long.m4a"));
        bench.manager->startExportForWindowController(window.get(), longText(), QUrl::fromLocalFile(target), true, true);
        ASSERT_TRUE(waitFor([&] { return !window->progress.empty(); }));
        if (quit) {
            // This call returns only after every export has ended, and the window gets no finish
            // report.
            bench.manager->abortAllExportsAndWait();
            EXPECT_TRUE(window->finished.empty()); // the windows go away with the program
        } else {
            // Destroying the window takes its export out of the running count at once. Its cleanup
            // is given up to 20 s.
            window.reset(); // no report may reach it any more
            EXPECT_EQ(bench.manager->runningExportCount(), 0);
            ASSERT_TRUE(waitFor([&] { return bench.manager->endingExportCount() == 0; }, 20000));
        }
        EXPECT_EQ(bench.manager->runningExportCount(), 0);
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(bench.h.leftovers().isEmpty()) << bench.h.leftovers().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(opener.opened.empty());
    }
}

// Each export gets its own folder, "ov2_audioExportSession_" plus a number. Numbers already on
// disk are skipped, and each folder is private to its owner.
TEST(AudioExportManager, eachExportHasAPrivateNumberedFolderOfItsOwn)
{
    ManagerBench bench;
    // A folder left by a crashed run keeps its number.
    ASSERT_TRUE(QDir(bench.h.temporary.path()).mkdir(QStringLiteral("ov2_audioExportSession_1")));
    RecordingWindow first;
    RecordingWindow second;
    AudioExporter *a = bench.manager->startExportForWindowController(
        &first, Hello, QUrl::fromLocalFile(bench.h.target(QStringLiteral("1.m4a"))), false, false);
    AudioExporter *b = bench.manager->startExportForWindowController(
        &second, Hello, QUrl::fromLocalFile(bench.h.target(QStringLiteral("2.m4a"))), false, false);
    // Number 1 is already taken, so the two exports get 2 and 3.
    EXPECT_EQ(QFileInfo(a->temporaryFolder()).fileName(), QStringLiteral("ov2_audioExportSession_2"));
    EXPECT_EQ(QFileInfo(b->temporaryFolder()).fileName(), QStringLiteral("ov2_audioExportSession_3"));
    for (const QString &folder : {a->temporaryFolder(), b->temporaryFolder()})
        EXPECT_TRUE(PrivateTemporaryFolder::isPrivate(folder)) << "only its owner may enter it";
    ASSERT_TRUE(waitForEnd(first));
    ASSERT_TRUE(waitForEnd(second));
    // Only the folder made beforehand remains; both exports removed their own.
    EXPECT_EQ(bench.h.leftovers(), QStringList{QStringLiteral("ov2_audioExportSession_1")});
}
