// Exporting a document window's reading to an M4A file, on real windows with the
// real export engine over the test synthesizer: the commands are offered only
// for a text with something to read, the save panel leads to the progress sheet
// and a playable file, the player and the notification come only when asked,
// cancelling, closing the window and quitting leave neither a file nor a
// temporary folder behind, and a target that cannot be written is reported and
// left as it was.
#include "window/support/AppTestEnvironment.h"

#include "app/controller/MainMenu.h"
#include "platform/appkit/CommandDispatcher.h"
#include "platform/appkit/MenuCommands.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/desktop/Workspace.h"
#include "platform/speech/FakeSynthesizer.h"
#include "platform/speech/NullAudioSink.h"
#include "platform/speech/SpeechClock.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "speech/AudioExportManager.h"
#include "support/AudioAnalysis.h"
#include "support/NotificationTestSupport.h"
#include "tags/SilenceTag.h"
#include "window/MainWindowController.h"
#include "window/MainWindowCustomToolbar.h"
#include "window/MainWindowCustomToolbarItem.h"
#include "window/WindowCommandValidation.h"
#include "window/WindowExportController.h"
#include "window/WindowToolbarController.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::AttributedString;
using test::AppTestEnvironment;

// Command names of the two export menu items; of the two, only the second is expected to open the
// finished file and post a notification.
const QString ExportAudio = QStringLiteral("exportDocumentToAudioFileAction:");
const QString ExportToPlayer = QStringLiteral("exportDocumentToiTunesAction:");

/// Long enough that an export is still speaking or converting when the test
/// steps in.
AttributedString longText()
{
    // 200 copies of a 45-character sentence make a 9000-character text.
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    return AttributedString(text);
}

// Gives an empty array when the file cannot be opened, so a missing target never equals the "old
// audio" bytes it started with.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opens and every byte is written; the read-only test uses this as its
// probe of whether a folder takes new files.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

class WindowExportTest : public ::testing::Test {
protected:
    // Opening a URL only records its local path in `opened` and reports success, so a test sees
    // whether the finished file was handed on without any real application starting.
    void SetUp() override
    {
        platform::Workspace::setOpenerForTesting([this](const QUrl &url) {
            opened << url.toLocalFile();
            return true;
        });
        // Null keeps the environment's own synthesizer.
        start(nullptr);
    }
    /// The application over `synthesizer` (null: the environment's own).
    void start(platform::SpeechSynthesizer *synthesizer)
    {
        // The previous application is torn down before the next is built, so a test may call start
        // again without two applications alive at once.
        env.reset();
        env = std::make_unique<AppTestEnvironment>(false, [this, synthesizer](AppControllerServices &services) {
            // Export temporaries go into `temporary`, the folder that leftovers() lists after each
            // export.
            services.audioExportTemporaryDirectory = temporary.path();
            services.notifications = &notifications;
            // The services keep only a raw pointer; the caller owns the synthesizer and must keep
            // it alive as long as the environment.
            if (synthesizer)
                services.synthesizer = synthesizer;
        });
        env->startWithoutDocuments();
    }
    // The environment goes first because its services still point at readingSynthesizer and at the
    // fixture's notifications.
    void TearDown() override
    {
        env.reset();
        readingSynthesizer.reset();
        platform::Workspace::setOpenerForTesting({});
    }

    /// A saved document holding `text`, shown in its window. The test keeps no
    /// reference to the document, so that closing it lets its window go.
    MainWindowController *openWindow(const AttributedString &text, const QString &name = QStringLiteral("story.orvane"))
    {
        const QString path = env->path(name);
        // A package that cannot be written gives null, which every caller turns into a failed
        // assertion.
        if (!AppTestEnvironment::writePackage(path, text))
            return nullptr;
        const std::shared_ptr<Document> document = env->open(path);
        MainWindowController *window = document ? AppTestEnvironment::controllerOf(*document) : nullptr;
        if (window) {
            window->showWindow();
            // Made active because menu validation and menu commands act on the active window.
            QApplication::setActiveWindow(window->window());
        }
        return window;
    }
    /// Whether the main menu's item of `command` is enabled for the active window.
    bool menuItemEnabled(const QString &command)
    {
        // Asks the dispatcher to validate the menu's own action, as the menu would before showing
        // it.
        return env->app().commandDispatcher()->validate(env->app().mainMenu()->actionForCommand(command));
    }
    /// Runs the main menu's item of `command` as a click would, validation first.
    bool runMenuItem(const QString &command) { return env->runMenuItem(nullptr, command); }
    AudioExportManager &manager() { return *env->app().audioExportManager(); }
    /// No export runs or cleans up any more.
    bool waitForExportsToEnd()
    {
        // Both counts must reach zero, so an export's cleanup has finished before leftovers() is
        // checked; the wait gives up after 60000 ms.
        return AppTestEnvironment::waitFor(
            [&] { return manager().runningExportCount() == 0 && manager().endingExportCount() == 0; }, 60000);
    }
    QStringList leftovers() const
    {
        // Hidden entries are listed too, so a leftover dot-file is still caught; "." and ".." are
        // excluded.
        return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static bool sheetShown(MainWindowController *window)
    {
        // There is no sheet before a window's first export; null counts as not shown.
        QDialog *sheet = window->exportController()->creationProgressWindow();
        return sheet && sheet->isVisible();
    }

    QTemporaryDir temporary;
    // Export targets live here, apart from `temporary`, so leftovers() sees only the exporter's
    // own temporary files.
    QTemporaryDir output;
    test::PrivateBus bus;
    // Members are built in declaration order, so the bus exists before the server and the client
    // connect to it.
    test::FakeNotificationServer server{bus.connect(QStringLiteral("server"))};
    platform::DesktopNotifications notifications{bus.connect(QStringLiteral("client"))};
    QStringList opened;
    /// Speech that is heard only as a clock that never moves allows: reading stays at its start.
    std::unique_ptr<platform::SpeechSynthesizer> readingSynthesizer;
    // Declared last so it is destroyed first, before the notifications and directories its
    // services use.
    std::unique_ptr<AppTestEnvironment> env;
};

TEST_F(WindowExportTest, TheExportCommandsNeedSomethingToRead)
{
    struct Case {
        const char *name;
        AttributedString text;
        bool enabled;
    };
    // An empty text and a text holding only a silence tag have nothing to speak, so both must
    // disable the commands.
    const Case cases[] = {
        {"empty", AttributedString(), false},
        {"only a tag", AttributedString::withAttachment(std::make_shared<SilenceTag>(500)), false},
        {"tagged text", AppTestEnvironment::taggedText(), true},
    };
    // Each case writes its own package, doc1 to doc3, so no case reopens an earlier document.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowController *window = openWindow(c.text, QStringLiteral("doc%1.orvane").arg(++n));
        ASSERT_TRUE(window);
        EXPECT_EQ(menuItemEnabled(ExportAudio), c.enabled);
        EXPECT_EQ(menuItemEnabled(ExportToPlayer), c.enabled);
        MainWindowCustomToolbarItem *item =
            window->toolbarController()->toolbar()->itemWithIdentifier(WindowCommandValidation::ExportToiTunesItem);
        ASSERT_TRUE(item);
        // Toolbar state is refreshed explicitly before the item is read.
        window->updateToolbarValidation();
        EXPECT_EQ(item->isEnabled(), c.enabled);
    }
}

TEST_F(WindowExportTest, TheSavePanelLeadsToAPlayableFileOpenedAndAnnouncedOnlyWhenAsked)
{
    // Without a running bus and a registered server the notification checks below would prove
    // nothing.
    ASSERT_TRUE(bus.isRunning() && server.isRegistered());
    struct Case {
        const QString command;
        bool openedAndAnnounced;
    };
    const Case cases[] = {{ExportAudio, false}, {ExportToPlayer, true}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        opened.clear();
        server.notifications.clear();
        // n is still the previous count here; it is raised at the target name, so story1 exports
        // to reading1, story2 to reading2.
        MainWindowController *window =
            openWindow(AppTestEnvironment::taggedText(), QStringLiteral("story%1.orvane").arg(n + 1));
        ASSERT_TRUE(window);
        ASSERT_TRUE(runMenuItem(c.command));
        QFileDialog *panel = AppTestEnvironment::waitForPanel();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->defaultSuffix(), QStringLiteral("m4a"));
        // The name is offered without its extension; the panel adds "m4a".
        const QString target = output.filePath(QStringLiteral("reading%1").arg(++n));
        AppTestEnvironment::answerPanel(panel, target);
        // The sheet must first appear and then go away by itself; waiting only for its absence
        // could pass before the export ever began.
        ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return sheetShown(window); }));
        EXPECT_TRUE(window->exportController()->isExportInProgress());
        ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !sheetShown(window); }, 60000));
        ASSERT_TRUE(waitForExportsToEnd());

        // The panel was answered without an extension, so the file on disk carries the default
        // suffix.
        const QString file = target + QStringLiteral(".m4a");
        // The file is probed as audio: an AAC stream in an m4a container, longer than half a
        // second.
        const test::audio::Probe probe = test::audio::probe(file);
        EXPECT_EQ(probe.streamText("codec_name"), QStringLiteral("aac"));
        EXPECT_TRUE(probe.formatText("format_name").contains(QStringLiteral("m4a")));
        EXPECT_GT(probe.formatText("duration").toDouble(), 0.5);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        // A completed export leaves the bar at 100.
        EXPECT_EQ(window->exportController()->creationProgressIndicator()->value(), 100);

        EXPECT_EQ(opened, c.openedAndAnnounced ? QStringList{file} : QStringList());
        if (!c.openedAndAnnounced) {
            // A short wait gives a stray notification time to arrive before asserting that none
            // came.
            QTest::qWait(50);
            EXPECT_TRUE(server.notifications.empty());
            continue;
        }
        ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !server.notifications.empty(); }));
        EXPECT_TRUE(server.notifications.front().body.contains(QStringLiteral("reading%1").arg(n)));
        // Clicking the notification brings the window back.
        window->window()->hide();
        server.click(server.notifications.front().id);
        EXPECT_TRUE(AppTestEnvironment::waitFor([&] { return window->window()->isVisible(); }));
    }
}

TEST_F(WindowExportTest, ASecondExportOfTheSameWindowIsIgnored)
{
    MainWindowController *window = openWindow(longText());
    ASSERT_TRUE(window);
    WindowExportController *exports = window->exportController();
    const QString first = output.filePath(QStringLiteral("first.m4a"));
    const QString second = output.filePath(QStringLiteral("second.m4a"));
    // The second call comes while the first export still runs; only one export is counted, and
    // only the first file appears.
    exports->exportDocumentToAudioFile(QUrl::fromLocalFile(first), false, false);
    exports->exportDocumentToAudioFile(QUrl::fromLocalFile(second), false, false);
    EXPECT_EQ(manager().runningExportCount(), 1);
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return !sheetShown(window); }, 60000));
    ASSERT_TRUE(waitForExportsToEnd());
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
}

TEST_F(WindowExportTest, AnExportStartedWhileTheWindowReadsLeavesTheReadingAlone)
{
    // Every sink the factory makes shares one manual clock that the test never advances, so
    // reading stays at its start and the window keeps playing for as long as the export takes.
    readingSynthesizer = std::make_unique<platform::SpeechSynthesizer>(
        std::make_shared<platform::FakeSynthesizer>(), [clock = std::make_shared<platform::ManualSpeechClock>()] {
            return std::make_unique<platform::NullAudioSink>(clock);
        });
    // The application is restarted over this synthesizer; readingSynthesizer outlives it until
    // TearDown.
    start(readingSynthesizer.get());
    MainWindowController *window = openWindow(longText());
    ASSERT_TRUE(window);
    // The same command toggles speech; the second call near the end stops it.
    window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return window->isPlaying(); }));
    const QString target = output.filePath(QStringLiteral("while reading.m4a"));
    window->exportController()->exportDocumentToAudioFile(QUrl::fromLocalFile(target), false, false);
    ASSERT_TRUE(waitForExportsToEnd());
    // The export ran to the end while the window's own reading kept playing.
    EXPECT_TRUE(window->isPlaying());
    EXPECT_TRUE(QFile::exists(target));
    window->performCommand(QStringLiteral("playOrStopSpeech:"), nullptr);
    EXPECT_TRUE(AppTestEnvironment::waitFor([&] { return !window->isPlaying(); }));
}

TEST_F(WindowExportTest, CancellingFromTheSheetLeavesNoFileAndKeepsTheOldOne)
{
    struct Case {
        const char *name;
        bool afterFirstProgress;
        bool byEscape;
    };
    const Case cases[] = {
        {"at once, with the button", false, false},
        {"while speaking, with the button", true, false},
        {"while speaking, with Escape", true, true},
    };
    MainWindowController *window = openWindow(longText());
    ASSERT_TRUE(window);
    WindowExportController *exports = window->exportController();
    const QString target = output.filePath(QStringLiteral("kept.m4a"));
    // The old file is written once; each case exports over it and must leave it untouched.
    ASSERT_TRUE(writeFile(target, "old audio"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The window may start again after each case, because a cancel ends its export at once.
        exports->exportDocumentToAudioFile(QUrl::fromLocalFile(target), true, true);
        ASSERT_TRUE(sheetShown(window));
        if (c.afterFirstProgress) {
            QProgressBar *bar = exports->creationProgressIndicator();
            // Maximum 100 and a value above zero mean the export has reported real progress before
            // it is cancelled.
            ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return bar->maximum() == 100 && bar->value() > 0; }));
        }
        if (c.byEscape)
            QTest::keyClick(exports->creationProgressWindow(), Qt::Key_Escape);
        else
            exports->cancelCreationProgressButton()->click();
        // The sheet goes at once and the window may export again.
        EXPECT_FALSE(sheetShown(window));
        EXPECT_FALSE(exports->isExportInProgress());
        ASSERT_TRUE(waitForExportsToEnd());
        EXPECT_EQ(contents(target), QByteArray("old audio"));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        EXPECT_TRUE(opened.isEmpty());
        // Only a message box counts here; any other modal widget is not treated as an error
        // report.
        EXPECT_FALSE(QApplication::activeModalWidget() &&
                     qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            << "a cancelled export is not an error";
    }
}

TEST_F(WindowExportTest, ClosingTheWindowOrQuittingAbortsTheExportCleanly)
{
    // Closing runs first because quitting destroys the environment, after which nothing else may
    // be opened.
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "close");
        MainWindowController *window = openWindow(longText());
        ASSERT_TRUE(window);
        // The QPointer turns null when the controller is deleted, which the raw pointer could not
        // show.
        const QPointer<MainWindowController> controller = window;
        const QString target = output.filePath(QStringLiteral("closed.m4a"));
        window->exportController()->exportDocumentToAudioFile(QUrl::fromLocalFile(target), true, true);
        ASSERT_TRUE(manager().runningExportCount() == 1);
        if (quit) {
            // With the environment gone there is no manager to wait on, so the checks below run
            // straight after.
            env.reset(); // closes every document and ends the application
        } else {
            window->window()->close();
            // The document closes, and its window controller goes with it.
            ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return controller.isNull(); }));
            ASSERT_TRUE(waitForExportsToEnd());
        }
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(WindowExportTest, ATargetThatCannotBeWrittenIsReportedAndKeepsTheOldFile)
{
    MainWindowController *window = openWindow(AppTestEnvironment::taggedText());
    ASSERT_TRUE(window);
    const QString folder = output.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/old.m4a");
    ASSERT_TRUE(writeFile(target, "old audio"));
    // Owner and group keep read and search rights but lose write, so new files cannot be made in
    // the folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    // An administrator writes anywhere: the folder is then made immutable instead.
    const bool immutable = writeFile(folder + QStringLiteral("/probe"), "x") &&
                           QFile::remove(folder + QStringLiteral("/probe")) &&
                           test::audio::run(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}).has_value();
    // The folder counts as locked only if a fresh probe write now fails; otherwise write rights
    // are restored and the test is skipped.
    const bool locked = !writeFile(folder + QStringLiteral("/probe"), "x");
    if (!locked) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "no way to make a folder read-only here";
    }

    window->exportController()->exportDocumentToAudioFile(QUrl::fromLocalFile(target), true, true);
    // The failure is reported in a message box naming the target file, and the sheet is already
    // gone by then.
    QMessageBox *alert = AppTestEnvironment::waitForAlert(60000);
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->text().contains(QStringLiteral("old.m4a"))) << alert->text().toStdString();
    EXPECT_FALSE(sheetShown(window));
    alert->close();
    ASSERT_TRUE(waitForExportsToEnd());
    // The immutable flag and then the write right are taken back before the old file is checked,
    // leaving the folder writable again.
    if (immutable)
        test::audio::run(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(contents(target), QByteArray("old audio"));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
} // namespace orvane
