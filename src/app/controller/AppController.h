#pragma once
// The application object's delegate and the owner of every application-wide
// manager. It runs the launch sequence, answers the application's own commands
// (new, open, quit, preferences, About, News, …), opens files handed to the
// program, pushes the highlight settings into the playback engine and creates
// each manager and window on first use. Every other component reaches it through
// AppController::appController().
//
// Managers that later parts of the program provide (audio export, the support
// client, the insert-and-replace-tags palette, the preferences window, the
// selection reader) are reached through the getters and hooks below.
//
// Main thread only.
#include "AppControllerHooks.h"

#include "platform/appkit/CommandTarget.h"
#include "speech/SpeechController.h"

#include <QObject>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <memory>

class QMainWindow;
class QMenuBar;
class QWidget;

namespace orvane {

namespace platform {
class CommandDispatcher;
class DesktopNotifications;
class DocumentCoordinator;
class HotKeys;
class NotificationCenter;
class SpeechSynthesizer;
class UserDefaults;
} // namespace platform

class AudioExportManager;
class DocumentController;
class FindReplaceManager;
class HotKeyHandler;
class MainMenu;
class MRBRSSAggregatorManager;
class PronunciationsManager;
class ServerInteractionController;
class SettingsController;
class SpeechDefaultsProvider;
class TagVoicesProvider;
class VoicesManager;

/// What the application's managers are made over; the defaults are the program's own.
struct AppControllerServices {
    /// Makes the settings store; null: the store over the user's settings files.
    std::function<std::unique_ptr<SettingsController>()> makeSettingsController;
    /// The synthesizer of the voices and the playback engine; null: espeak-ng.
    platform::SpeechSynthesizer *synthesizer = nullptr;
    /// Where the recent documents are kept; null: the user's "RecentDocuments" file.
    platform::UserDefaults *recentDocumentsStore = nullptr;
    /// Where the saved versions of autosaved documents go; empty: the user's state folder.
    QString savedVersionsFolder;
    /// The news cache folder; empty: "RSSData" in the user's data folder.
    QString newsCacheFolder;
    /// Makes the desktop's hot-key service; null: the real one (X11 key grabs).
    std::function<std::unique_ptr<platform::HotKeys>()> makeHotKeys;
    /// Where the first-launch help document is read from.
    QString helpDocumentPath = QStringLiteral(":/data/getHelp.orvane");
    /// Where audio exports make their temporary folders; empty: the user's private temporary folder.
    QString audioExportTemporaryDirectory;
    /// Where finished audio exports are announced; null: the desktop's notifications.
    platform::DesktopNotifications *notifications = nullptr;
};

class AppController : public QObject, public platform::CommandTarget {
    Q_OBJECT
public:
    using Services = AppControllerServices;

    /// Application identifier told to the support server.
    static inline const QString ApplicationIdentifier = QStringLiteral("com.quillfen.orvane");
    /// Application name and version name of the news feed.
    static inline const QString NewsApplicationName = QStringLiteral("OrvaneTrial");
    static inline const QString NewsCommonCategory = QStringLiteral("Quillfen");
    /// Tags of the main-menu items of the tag commands.
    static constexpr int TagsMenuAnchorItemTag = 30220;
    static constexpr int InsertAndReplaceTagsItemTag = 30221;
    static constexpr int RemoveAllTagsItemTag = 30222;

    explicit AppController(Services services = {}, QObject *parent = nullptr);
    ~AppController() override;

    /// The application's controller (null before one is made).
    static AppController *appController();

    // ---- Launch and quit

    /// Creates the document controller (it becomes the shared one), reloads the
    /// voices and moves the pronunciations of earlier installations.
    void applicationWillFinishLaunching();
    /// Inserts the tag items into the main menu, applies the global shortcuts,
    /// shows the help document on the first launch and reopens the palette.
    void applicationDidFinishLaunching();
    /// Opens each file, in order, with its window. A file that cannot be opened is
    /// reported to the user and skipped.
    void applicationOpenFiles(const QStringList &paths);
    /// Writes unsaved custom pronunciations.
    void applicationWillTerminate();
    /// Called when the program is started again while running: its files open
    /// here; without files, a window comes to the front (or a new document opens
    /// when there is none).
    void applicationShouldHandleReopen(const QStringList &paths);
    /// The whole start: the two launch steps, then the given files, or an untitled
    /// document when none opened (an error about a file is shown over it).
    void launch(const QStringList &paths);
    /// Closes every document (asking about edited ones) and quits.
    void terminate();

    /// The window to restore for `identifier`: the preferences window when the
    /// identifier is its own, else none.
    static QWidget *restoreWindowWithIdentifier(const QString &identifier);

    // ---- Managers, each made on first use and kept

    SettingsController *settingsController();
    VoicesManager *voicesManager();
    PronunciationsManager *pronunciationsManager();
    /// Made on first use, then given the highlight settings.
    SpeechController *speechController();
    /// The engine when it exists; never creates it.
    SpeechController *existingSpeechController() const { return m_speechController.get(); }
    /// The settings the tag analysis reads (languages, defaults, detection).
    SpeechDefaultsProvider *speechDefaultsProvider();
    DocumentController *documentController() const { return m_documentController.get(); }
    platform::DocumentCoordinator *documentCoordinator() const { return m_documentCoordinator.get(); }

    /// The running audio exports of the document windows.
    AudioExportManager *audioExportManager();
    // Managers of later parts: none until they are built in (see AppControllerHooks).
    ServerInteractionController *serverInteractionController() { return nullptr; }
    /// The tag find/replace engine: made on first use (at launch only when the
    /// palette was open) and kept.
    FindReplaceManager *findReplaceManager();
    FindReplaceManager *existingFindReplaceManager() const { return m_findReplaceManager.get(); }
    /// The global shortcuts' handler, made on first use.
    HotKeyHandler *globalHotKeysHandler();
    /// The handler when it exists; never creates it.
    HotKeyHandler *existingGlobalHotKeysHandler() const { return m_hotKeyHandler.get(); }
    /// The news manager: made on first use over the news servers of the
    /// installation, with its cache in the user's data folder ("RSSData"); it
    /// starts an update when today's has not run.
    MRBRSSAggregatorManager *rssAggregatorManager();
    /// The news manager's unread count (this makes the manager).
    uint64_t unreadArticlesCount();

    /// The News window: made on first use, kept, excluded from the window list.
    QWidget *articlesWindow();
    /// The hooks later parts fill.
    AppControllerHooks &hooks() { return m_hooks; }

    // ---- Menus and commands

    MainMenu *mainMenu();
    platform::CommandDispatcher *commandDispatcher() const { return m_dispatcher; }
    /// Gives `window` the main menu (its own menu bar showing the shared menus).
    void installMainMenu(QMainWindow *window);
    /// Inserts "InsertAndReplaceTags" and "RemoveAllTags" after the item tagged
    /// 30220 of the third menu, each only once.
    void insertMenuItemsForTagsEditingIfNeeded();

    bool respondsToCommand(const QString &command) const override;
    /// newDocument: only while text editing is allowed and no modal window runs;
    /// everything else enabled.
    bool validateUserInterfaceItem(QAction *item) override;
    void performCommand(const QString &command, QObject *sender) override;

    // ---- Highlight settings and the playback engine

    /// Gives the playback engine, when it exists, the highlight settings.
    void updateTextHighlightModeForSpeechController();
    /// Setting value 1 is sentence highlighting; every other value is word.
    static TextHighlightMode speechTextHighlightModeForTextHighlightType(quint32 type);

    // ---- Global shortcuts

    /// Applies every shortcut entry of the settings, in order, under its index + 1.
    void updateHotKeys();
    /// A changed entry: applied under the number of the first stored entry with
    /// its "Command"; nothing when none has it.
    void applyHotKey(const QVariantMap &entry);
    /// After a revert to the defaults: every entry again.
    void resetAllHotKeys();
    /// Registers (or removes) the shortcut of one entry under `hotKeyID` and
    /// mirrors it as the key equivalent of its main-menu item.
    void applyHotKeyByDictionary(const QVariantMap &entry, quint32 hotKeyID);
    /// Why the shortcut of the entry with `command` does not work (the desktop
    /// has no global shortcuts, another program holds it); empty when it works
    /// or is not asked for.
    QString hotKeyAvailabilityMessage(const QString &command) const;

    // ---- Services entry (text from another program, see SessionBus)

    /// Hands `text` (selected in another program) to the selection reader, then
    /// gives the front back to the program that had it, except on the first call
    /// of a process the service itself started. A null text does nothing.
    void speakSelectedTextService(const QString &text);

    bool isLaunchedAsServiceItem() const { return m_launchedAsServiceItem; }
    void setLaunchedAsServiceItem(bool launched) { m_launchedAsServiceItem = launched; }
    bool shouldReactivatePreviouslyActiveAppOnServiceCall() const { return m_reactivatePreviousApp; }
    void setShouldReactivatePreviouslyActiveAppOnServiceCall(bool on) { m_reactivatePreviousApp = on; }

signals:
    /// The launch sequence has finished and the first windows are shown.
    void launchFinished();

private:
    void showFirstLaunchHelpDocumentIfNeeded();
    void showRSSNews(QObject *sender);
    void showPlaceholderWindow(const QString &titleKey, QPointer<QWidget> &window);
    void applicationDidBecomeActive();
    void registerCommands();

    Services m_services;
    AppControllerHooks m_hooks;
    platform::CommandTable m_commands;
    std::unique_ptr<SettingsController> m_settingsController;
    std::unique_ptr<VoicesManager> m_voicesManager;
    std::unique_ptr<TagVoicesProvider> m_tagVoicesProvider;
    std::unique_ptr<SpeechDefaultsProvider> m_speechDefaultsProvider;
    std::unique_ptr<PronunciationsManager> m_pronunciationsManager;
    std::unique_ptr<SpeechController> m_speechController;
    std::unique_ptr<AudioExportManager> m_audioExportManager;
    std::unique_ptr<DocumentController> m_documentController;
    std::unique_ptr<platform::DocumentCoordinator> m_documentCoordinator;
    std::unique_ptr<MainMenu> m_mainMenu;
    platform::CommandDispatcher *m_dispatcher = nullptr;
    std::unique_ptr<MRBRSSAggregatorManager> m_rssAggregatorManager;
    std::unique_ptr<FindReplaceManager> m_findReplaceManager;
    std::unique_ptr<HotKeyHandler> m_hotKeyHandler;
    /// The status of the last registration of each shortcut number.
    QHash<quint32, int> m_hotKeyStatus;
    QPointer<QWidget> m_articlesWindow;
    QPointer<QWidget> m_articlesViewController;
    QPointer<QWidget> m_preferencesWindow;
    QPointer<QWidget> m_aboutWindow;
    QPointer<QWidget> m_contactSupportWindow;
    QPointer<QWidget> m_diagnosticsWindow;
    bool m_launchedAsServiceItem = false;
    bool m_reactivatePreviousApp = false;
    bool m_wasActive = true;
};

} // namespace orvane
