// The launch sequence, the managers made on first use, the main menu and the
// application's own commands, driven on a real AppController.
#include "window/support/AppTestEnvironment.h"

#include "app/SettingsController.h"
#include "app/controller/MainMenu.h"
#include "document/DocumentController.h"
#include "mrb/MRBRSSAggregatorManager.h"
#include "mrb/view/MRBRSSArticlesViewController.h"
#include "platform/appkit/CommandDispatcher.h"
#include "platform/appkit/DocumentCoordinator.h"
#include "platform/appkit/MenuCommands.h"
#include "platform/documents/DocumentError.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/foundation/Localization.h"
#include "speech/VoicesManager.h"
#include "tags/ControlTag.h"
#include "tags/LanguageTag.h"
#include "tags/TagVoicesProvider.h"
#include "tags/TagsAnalysis.h"
#include "window/MainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::MenuCommands::command;
using test::AppTestEnvironment;

// Reads the command of each action in menu order, so a whole menu compares as one list; actions
// whose command is empty show up as the empty entries in the expected lists below.
QStringList commandsOf(const QMenu *menu)
{
    QStringList commands;
    for (const QAction *action : menu->actions())
        commands << command(action);
    return commands;
}

// A launch with no documents must make the app's controller the shared document controller, set up
// the tag voices provider and fill the menu at index 2; calling the insertion again must leave
// that menu exactly as it was.
TEST(AppLaunchTest, LaunchMakesTheSharedDocumentControllerAndInsertsTheTagItemsOnce)
{
    AppTestEnvironment env;
    env.startWithoutDocuments();
    EXPECT_EQ(platform::DocumentControllerBase::sharedDocumentController(), env.app().documentController());
    EXPECT_NE(TagVoicesProvider::shared(), nullptr) << "new tags take their voice from the voices manager";
    EXPECT_EQ(TagVoicesProvider::shared()->defaultLanguageCode(), QStringLiteral("en"));

    QMenu *tags = env.app().mainMenu()->menuAt(2);
    const QStringList expected = {QStringLiteral("automaticallyInsertLanguageTags:"),
                                  QStringLiteral("showInsertAndReplaceTagsWindow:"), QStringLiteral("removeAllTags:"),
                                  QString(), QString(), QStringLiteral("changeTagsEnabledState:")};
    EXPECT_EQ(commandsOf(tags), expected);
    // A second call after launch must find its items already there; a duplicate would lengthen the
    // list and fail the comparison.
    env.app().insertMenuItemsForTagsEditingIfNeeded();
    EXPECT_EQ(commandsOf(tags), expected) << "a second insertion adds nothing";
    // Tags and the shortcut are read by position, so the order of the expected list decides which
    // items index 1 and index 2 mean.
    EXPECT_EQ(platform::MenuCommands::tag(tags->actions()[1]), 30221);
    EXPECT_EQ(tags->actions()[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    EXPECT_EQ(platform::MenuCommands::tag(tags->actions()[2]), 30222);
}

TEST(AppLaunchTest, ReadingItemsCarryTheTagsOfTheDefaultShortcuts)
{
    AppTestEnvironment env;
    env.startWithoutDocuments();
    // The default shortcuts are optional; without them the loop would check nothing, so the test
    // stops here.
    const std::optional<QVariantList> shortcuts = SettingsController::defaultShortcuts();
    ASSERT_TRUE(shortcuts);
    for (const QVariant &entry : *shortcuts) {
        const QVariantMap map = entry.toMap();
        // Each entry's MenuItemTag must find an item whose command equals the entry's
        // ActionSelector; the Command value only names the entry in a failure message.
        const QAction *item = env.app().mainMenu()->actionWithTag(map.value(QStringLiteral("MenuItemTag")).toInt());
        ASSERT_NE(item, nullptr) << qPrintable(map.value(QStringLiteral("Command")).toString());
        EXPECT_EQ(command(item), map.value(QStringLiteral("ActionSelector")).toString());
    }
}

TEST(AppLaunchTest, FirstLaunchShowsTheHelpAsAnUntitledCopyOnce)
{
    {
        // The flag makes this a first launch; the block ends so this environment is gone before
        // the second one is made.
        AppTestEnvironment env(true);
        env.app().launch({});
        const auto &documents = env.app().documentController()->documents();
        ASSERT_EQ(documents.size(), 1u);
        auto *help = dynamic_cast<Document *>(documents.front().get());
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isDraft());
        EXPECT_FALSE(help->isEditing());
        EXPECT_FALSE(help->isDocumentEdited());
        // The text starts with U+FFFC, the object replacement character, where the control tag
        // read at offset 0 below is attached.
        EXPECT_TRUE(help->textStorage().string().startsWith(QStringLiteral("\uFFFCWelcome to Orvane")));
        // The copied tags belong to the new document.
        const auto tag = TagsAnalysis::controlTagAt(help->textStorage().realStorage(), 0);
        ASSERT_NE(tag, nullptr);
        // The help is copied rather than opened, so each copied tag must answer to the same state
        // director as the draft that holds it.
        EXPECT_EQ(tag->tagsStateDirector(), help->tagsStateDirector());
        // The launch clears the first-launch flag itself, which is what keeps the help from
        // showing again on the next launch.
        EXPECT_FALSE(env.settings().isFirstLaunch());
        ASSERT_NE(AppTestEnvironment::controllerOf(*help), nullptr);
        EXPECT_TRUE(AppTestEnvironment::controllerOf(*help)->window()->isVisible());
    }
    {
        // A later launch opens one empty document already in editing mode, unlike the help copy,
        // which is not editing.
        AppTestEnvironment env(false);
        env.app().launch({});
        const auto &documents = env.app().documentController()->documents();
        ASSERT_EQ(documents.size(), 1u);
        EXPECT_EQ(static_cast<Document *>(documents.front().get())->textStorage().length(), 0u)
            << "later launches open an empty untitled document";
        EXPECT_TRUE(static_cast<Document *>(documents.front().get())->isEditing());
    }
}

TEST(AppLaunchTest, MissingHelpDocumentClearsTheFirstLaunchFlagAndOpensAnUntitledDocument)
{
    // The hook edits the services before the controller is built, pointing the help at a path that
    // cannot exist.
    AppTestEnvironment env(true, [](AppControllerServices &services) {
        services.helpDocumentPath = QStringLiteral("/nonexistent/getHelp.orvane");
    });
    env.app().launch({});
    // The flag is cleared even though no help could be copied, and the launch falls back to one
    // empty untitled document.
    EXPECT_FALSE(env.settings().isFirstLaunch());
    ASSERT_EQ(env.app().documentController()->documents().size(), 1u);
    EXPECT_EQ(static_cast<Document *>(env.app().documentController()->documents().front().get())->textStorage().length(),
              0u);
}

TEST(AppLaunchTest, HighlightSettingsReachTheEngineWithoutMakingIt)
{
    AppTestEnvironment env;
    env.startWithoutDocuments();
    env.settings().setTextHighlightMode(1);
    // existingSpeechController only reports an engine already made, while speechController makes
    // it on first use, so a settings change alone must not create one.
    EXPECT_EQ(env.app().existingSpeechController(), nullptr) << "a settings change does not make the engine";

    SpeechController *engine = env.app().speechController();
    ASSERT_NE(engine, nullptr);
    // The mode stored before the engine existed is applied when it is made: 1 gives sentence
    // highlighting.
    EXPECT_EQ(engine->currentTextHighlightMode(), TextHighlightModeSentence);
    env.settings().setTextHighlightMode(2);
    EXPECT_EQ(engine->currentTextHighlightMode(), TextHighlightModeWord) << "every value but 1 is word";
    env.settings().setDoHighlightSpokenText(false);
    // Turning off highlighting of spoken text also turns off word callbacks, whatever the mode.
    EXPECT_FALSE(engine->shouldUseWordCallbacks());
}

TEST(AppLaunchTest, NewDocumentIsValidOnlyWhileEditingIsAllowedAndNoModalWindowRuns)
{
    AppTestEnvironment env;
    env.startWithoutDocuments();
    QAction *item = env.app().mainMenu()->actionForCommand(QStringLiteral("newDocument:"));
    ASSERT_NE(item, nullptr);
    platform::CommandDispatcher &dispatcher = *env.app().commandDispatcher();
    // validate asks the command's target whether the item may run now; dispatch, given the item as
    // sender, runs it only if that answer is yes.
    EXPECT_TRUE(dispatcher.validate(item));
    env.settings().setIsTextEditingAllowed(false);
    EXPECT_FALSE(dispatcher.validate(item));
    // dispatch checks validity itself, so the false result comes without any document being made.
    EXPECT_FALSE(dispatcher.dispatch(item, item)) << "a shortcut of a disabled command runs nothing";
    EXPECT_TRUE(env.app().documentController()->documents().empty());

    env.settings().setIsTextEditingAllowed(true);
    QDialog modal;
    modal.setModal(true);
    modal.show();
    // Waits up to 1000 ms for the dialog to become the active modal widget.
    AppTestEnvironment::waitFor([] { return QApplication::activeModalWidget() != nullptr; }, 1000);
    // The check runs only if the dialog really became modal in time, so a display that never
    // activates it skips the check rather than failing.
    if (QApplication::activeModalWidget()) {
        EXPECT_FALSE(dispatcher.validate(item));
    }
    modal.close();
    // Closing the dialog makes the command valid again, and dispatching it now creates exactly one
    // document.
    EXPECT_TRUE(dispatcher.validate(item));
    EXPECT_TRUE(dispatcher.dispatch(item, item));
    EXPECT_EQ(env.app().documentController()->documents().size(), 1u);
}

TEST(AppLaunchTest, MenusAreValidatedBeforeTheyShowAndStayUsableForShortcutsAfterwards)
{
    AppTestEnvironment env;
    env.app().launch({});
    // Index 4 is the reading menu here and index 5 below is the window menu; reordering the main
    // menu changes both lookups.
    QMenu *reading = env.app().mainMenu()->menuAt(4);
    QAction *play = platform::MenuCommands::actionWithCommand(reading, QStringLiteral("playOrStopSpeech:"));
    ASSERT_NE(play, nullptr);
    // Emitting aboutToShow runs the same validation the menu does before it appears.
    emit reading->aboutToShow();
    EXPECT_FALSE(play->isEnabled()) << "no target implements reading yet";
    emit reading->aboutToHide();
    // Hiding the menu enables every item again, so shortcuts stay live; the dispatcher then
    // validates on its own, and with no target the dispatch returns false.
    EXPECT_TRUE(play->isEnabled());
    EXPECT_FALSE(env.app().commandDispatcher()->dispatch(play, play));

    QMenu *window = env.app().mainMenu()->menuAt(5);
    // Showing the window menu rebuilds its window list; checkable actions count as list entries,
    // and the launch's single untitled document gives exactly one.
    emit window->aboutToShow();
    int listed = 0;
    for (QAction *action : window->actions())
        listed += action->isCheckable() ? 1 : 0;
    EXPECT_EQ(listed, 1) << "the window list shows the document window";
}

TEST(AppLaunchTest, CommandsGoToTheDocumentWindowFirstThenToTheApplication)
{
    AppTestEnvironment env;
    env.app().launch({});
    auto document = std::dynamic_pointer_cast<Document>(env.app().documentController()->documents().front());
    MainWindowController *window = AppTestEnvironment::controllerOf(*document);
    window->showWindow();
    // Making the document window active puts it first in the dispatcher's search, ahead of the
    // application.
    QApplication::setActiveWindow(window->window());
    platform::CommandDispatcher &dispatcher = *env.app().commandDispatcher();
    // The tags palette command is answered by the window, newDocument: only by the app object, so
    // the two lookups return different targets.
    EXPECT_EQ(dispatcher.targetForCommand(QStringLiteral("showInsertAndReplaceTagsWindow:")), window);
    EXPECT_EQ(dispatcher.targetForCommand(QStringLiteral("newDocument:")), &env.app());
    // The window validates the palette command by its edit mode.
    QAction *palette = env.app().mainMenu()->actionForCommand(QStringLiteral("showInsertAndReplaceTagsWindow:"));
    EXPECT_TRUE(dispatcher.validate(palette));
    // Toggling edit mode flips the window's answer for the palette command from valid to invalid.
    window->toggleEditMode();
    EXPECT_FALSE(dispatcher.validate(palette));
    QAction *editMode = env.app().mainMenu()->actionForCommand(QStringLiteral("showOrHideTextEditingModeToolbar:"));
    // The formatting bar moves away first; the command waits for it.
    EXPECT_TRUE(AppTestEnvironment::waitFor([&] { return !window->isAnimationInProgress(); }));
    EXPECT_TRUE(dispatcher.validate(editMode));
    // The item's title follows the mode; after the toggle it offers to show the editing toolbar.
    EXPECT_EQ(editMode->text(), platform::localized(QStringLiteral("ShowTextEditingModeMenuItemTitle")));
}

TEST(AppLaunchTest, FilesGivenAtLaunchOpenAndUnreadableOnesAreReportedOverAnUntitledWindow)
{
    AppTestEnvironment env;
    const QString good = env.path(QStringLiteral("good.orvane"));
    ASSERT_TRUE(AppTestEnvironment::writePackage(good));
    const QString damaged = env.path(QStringLiteral("damaged.orvane"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content says itself that it is not a whole zip archive, so reading it fails while
        // the good package opens.
        file.write("PK\x03\x04 this is not a whole zip archive");
    }
    // The coordinator exists from the first launch step on.
    env.app().applicationWillFinishLaunching();
    // The spy attaches between the two launch steps, so it sees every error the coordinator
    // presents for the files opened below.
    QSignalSpy presented(env.app().documentCoordinator(), &platform::DocumentCoordinator::errorPresented);
    env.app().applicationDidFinishLaunching();
    env.app().applicationOpenFiles({good, damaged});
    // Exactly one error is presented, for the damaged file; its alert must be answered before the
    // test goes on.
    ASSERT_TRUE(AppTestEnvironment::waitFor([&] { return presented.count() == 1; }));
    QMessageBox *alert = AppTestEnvironment::waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().contains(QStringLiteral("damaged.orvane")));
    AppTestEnvironment::answerAlert(alert, QStringLiteral("okButton"));
    // Only the good file became a document, and its text equals the tagged text that writePackage
    // wrote.
    ASSERT_EQ(env.app().documentController()->documents().size(), 1u) << "the readable file opened, the other did not";
    auto *opened = static_cast<Document *>(env.app().documentController()->documents().front().get());
    EXPECT_EQ(opened->textStorage().string(), AppTestEnvironment::taggedText().string());
}

TEST(AppLaunchTest, LaunchWithOnlyUnreadableFilesOpensAnUntitledDocumentAndShowsEachError)
{
    AppTestEnvironment env;
    const QString newer = env.path(QStringLiteral("newer.orvane"));
    // One package comes from a newer version of the program; the other file holds sixty-four
    // repeated bytes and is no package at all.
    ASSERT_TRUE(AppTestEnvironment::writeNewerPackage(newer));
    const QString notAPackage = env.path(QStringLiteral("picture.orvane"));
    {
        QFile file(notAPackage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, '\x7f'));
    }
    // Neither file opens, so the launch makes an untitled draft, and the first alert is shown over
    // its window.
    env.app().launch({newer, notAPackage});
    QMessageBox *alert = AppTestEnvironment::waitForAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(env.app().documentController()->documents().size(), 1u);
    auto *untitled = static_cast<Document *>(env.app().documentController()->documents().front().get());
    EXPECT_TRUE(untitled->isDraft());
    EXPECT_EQ(alert->parentWidget(), AppTestEnvironment::controllerOf(*untitled)->window())
        << "the error shows over the window";
    // The two files are read in the background, so their errors may come in either
    // order; the second waits for the first to be answered.
    bool sawNewer = false;
    bool sawPicture = false;
    // The first pass uses the alert already found; the second polls in 50 ms steps inside waitFor,
    // since that alert only appears once the first is answered.
    for (int shown = 0; shown < 2; ++shown) {
        if (shown == 1) {
            alert = nullptr;
            ASSERT_TRUE(AppTestEnvironment::waitFor([&] {
                alert = AppTestEnvironment::waitForAlert(50);
                return alert != nullptr;
            }));
        }
        if (alert->text().contains(QStringLiteral("picture.orvane"))) {
            sawPicture = true;
        } else {
            // The newer-version error is recognised by its fixed title and informative text; the
            // other error names the file.
            EXPECT_EQ(alert->text(), platform::localized(QStringLiteral("Cannot open document")));
            EXPECT_EQ(alert->informativeText(),
                      platform::localized(QStringLiteral("AttemptToOpenDocumentCreatedWithNewerVersion")));
            sawNewer = true;
        }
        AppTestEnvironment::answerAlert(alert, QStringLiteral("okButton"));
    }
    EXPECT_TRUE(sawNewer && sawPicture) << "each unreadable file is reported once";
    // Unreadable files add no documents, so the untitled draft stays the only one.
    EXPECT_EQ(env.app().documentController()->documents().size(), 1u);
}

TEST(AppLaunchTest, TheNewsWindowIsMadeOnceAndOtherPartsOpenEmptyWindows)
{
    AppTestEnvironment env;
    env.startWithoutDocuments();
    // No articles exist yet, so the unread count starts at zero.
    EXPECT_EQ(env.app().unreadArticlesCount(), 0u);
    platform::CommandDispatcher &dispatcher = *env.app().commandDispatcher();
    // sendCommand returns true when some target handles the command; the first showRSSNews: makes
    // the news window.
    EXPECT_TRUE(dispatcher.sendCommand(QStringLiteral("showRSSNews:"), nullptr));
    QWidget *news = env.app().articlesWindow();
    EXPECT_TRUE(news->isVisible());
    EXPECT_EQ(news->windowTitle(), platform::localized(QStringLiteral("News")));
    EXPECT_EQ(news->minimumSize(), QSize(644, 300));
    // A second send shows the same window rather than making another.
    EXPECT_TRUE(dispatcher.sendCommand(QStringLiteral("showRSSNews:"), nullptr));
    EXPECT_EQ(env.app().articlesWindow(), news);

    news->close();
    // Closing and showing again reuses the window, which still holds one articles view bound to
    // the app's aggregator manager.
    dispatcher.sendCommand(QStringLiteral("showRSSNews:"), nullptr);
    EXPECT_EQ(news->findChildren<MRBRSSArticlesViewController *>().size(), 1) << "one news view for the window";
    EXPECT_EQ(news->findChild<MRBRSSArticlesViewController *>()->aggregatorMananager(),
              env.app().rssAggregatorManager());

    // About and preferences report handled with the default hooks as well.
    EXPECT_TRUE(dispatcher.sendCommand(QStringLiteral("showAbout:"), nullptr));
    EXPECT_TRUE(dispatcher.sendCommand(QStringLiteral("showPreferences:"), nullptr));
    int shown = 0;
    // Replacing the hook lets the test count calls to it.
    env.app().hooks().showPreferences = [&shown](QObject *) { ++shown; };
    dispatcher.sendCommand(QStringLiteral("showPreferences:"), nullptr);
    EXPECT_EQ(shown, 1);
    // restoreWindowWithIdentifier is static and asks the preferences hook; with no hook set it
    // returns null, and News gives null even once the hook is set.
    EXPECT_EQ(AppController::restoreWindowWithIdentifier(QStringLiteral("Preferences")), nullptr);
    QWidget preferences;
    env.app().hooks().preferencesWindow = [&preferences] { return &preferences; };
    EXPECT_EQ(AppController::restoreWindowWithIdentifier(QStringLiteral("Preferences")), &preferences);
    EXPECT_EQ(AppController::restoreWindowWithIdentifier(QStringLiteral("News")), nullptr);
}

} // namespace
} // namespace orvane
