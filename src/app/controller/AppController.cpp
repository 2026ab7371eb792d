/*
 * Creates the application's shared managers (settings, voices, pronunciations, speech, audio
 * export, find/replace, news) on first request and destroys them in a fixed order in the
 * destructor. Startup runs applicationWillFinishLaunching, which builds the document controller,
 * the coordinator and the main menu, then applicationDidFinishLaunching, which adds the tag menu
 * items, applies global shortcuts and may open the help document, and finally opens any files.
 * Menu commands reach this object through a dispatcher whose chain puts the active window's
 * controller first. Global shortcuts come from the settings list, take IDs from their 1-based
 * position, and keep a per-ID status used for availability messages. The first controller
 * constructed becomes the one appController() returns.
 */
#include "AppController.h"

#include "HotKeyHandler.h"
#include "MainMenu.h"

#include "app/InstallationSettings.h"
#include "app/SettingsController.h"
#include "document/Document.h"
#include "document/DocumentController.h"
#include "findreplace/FindReplaceManager.h"
#include "mrb/MRBRSSAggregatorManager.h"
#include "mrb/view/MRBRSSArticlesViewController.h"
#include "platform/appkit/CommandDispatcher.h"
#include "platform/appkit/DocumentCoordinator.h"
#include "platform/appkit/KeyCodeTable.h"
#include "platform/appkit/MenuCommands.h"
#include "platform/appkit/WindowController.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/desktop/HotKeys.h"
#include "platform/network/HttpClient.h"
#include "speech/AudioExportManager.h"
#include "speech/PronunciationsManager.h"
#include "speech/VoicesManager.h"
#include "speech/VoicesManagerSpeechDefaultsProvider.h"
#include "speech/VoicesManagerTagVoicesProvider.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace orvane {

using platform::localized;

namespace {

// Holds the process-wide controller in a function-local static. Because it is a QPointer, it turns
// null when that controller is destroyed, so appController() cannot return a dangling pointer.
QPointer<AppController> &instance()
{
    static QPointer<AppController> controller;
    return controller;
}

platform::NotificationCenter &center()
{
    return platform::NotificationCenter::defaultCenter();
}

// Shows a hidden window, stacks it above the others and gives it focus. For a window that is
// already visible, only the last two steps have any effect.
void bringToFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

AppController::AppController(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    // Only the first controller registers itself. A controller constructed later leaves the
    // existing registration in place.
    if (!instance())
        instance() = this;
    // Commands go to the active document window's controller first, then here.
    m_dispatcher = new platform::CommandDispatcher(
        [this] {
            // The chain is rebuilt on every dispatch, so it follows whichever window is active at
            // that moment. When no document window is active, this controller is the only target.
            QList<platform::CommandTarget *> chain;
            if (auto *window = platform::WindowController::controllerForWidget(QApplication::activeWindow()))
                chain << window;
            chain << this;
            return chain;
        },
        this);
    // Commands are registered before any signal is connected, so the table is complete before
    // anything can dispatch.
    registerCommands();
    // The cast fails under a non-GUI core application. In that case neither the activation signal
    // nor the quit signal is connected.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            const bool active = state == Qt::ApplicationActive;
            // Acts only on the change from inactive to active. Repeated ApplicationActive states
            // do not call applicationDidBecomeActive again.
            if (active && !m_wasActive)
                applicationDidBecomeActive();
            m_wasActive = active;
        });
        connect(app, &QCoreApplication::aboutToQuit, this, &AppController::applicationWillTerminate);
    }
}

AppController::~AppController()
{
    // Observers are removed first so that no settings notification reaches a controller that is
    // partly destroyed.
    center().removeObserver(this);
    m_hotKeyHandler.reset();
    // These windows are top-level widgets with no parent, so they are deleted explicitly. A null
    // QPointer yields nullptr here, and deleting nullptr does nothing.
    delete m_articlesWindow.data();
    delete m_preferencesWindow.data();
    delete m_aboutWindow.data();
    delete m_contactSupportWindow.data();
    delete m_diagnosticsWindow.data();
    // The news manager goes after the articles window, which owns the articles view that was given
    // this manager.
    m_rssAggregatorManager.reset();
    // The palette's window goes while the widgets still run.
    m_findReplaceManager.reset();
    m_mainMenu.reset();
    // Documents and their windows go before the managers they use.
    m_documentCoordinator.reset();
    m_documentController.reset();
    // Documents go by deferred deletion; they go now, while their managers exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Exports still running end here and remove their files, before the voices go.
    m_audioExportManager.reset();
    m_speechController.reset();
    // The shared provider is cleared only if it is still this controller's. A provider set by
    // someone else stays in place.
    if (TagVoicesProvider::shared() == m_tagVoicesProvider.get())
        TagVoicesProvider::setShared(nullptr);
    m_tagVoicesProvider.reset();
    m_speechDefaultsProvider.reset();
    m_voicesManager.reset();
    m_pronunciationsManager.reset();
    // Settings go last because the voices manager and the export manager were given a pointer to
    // them.
    m_settingsController.reset();
    if (instance() == this)
        instance() = nullptr;
}

AppController *AppController::appController()
{
    return instance();
}

// ---- Managers

SettingsController *AppController::settingsController()
{
    // A factory from the injected services takes precedence over the default type. The observer is
    // added only once, on creation, with the new settings object as the sender filter. From then
    // on, highlight changes are pushed to the speech controller if one exists.
    if (!m_settingsController) {
        m_settingsController = m_services.makeSettingsController ? m_services.makeSettingsController()
                                                                  : std::make_unique<SettingsController>();
        center().addObserver(this, SettingsController::HighlightTextAttributesDidChangeNotification,
                             m_settingsController.get(),
                             [this](const platform::Notification &) { updateTextHighlightModeForSpeechController(); });
    }
    return m_settingsController.get();
}

VoicesManager *AppController::voicesManager()
{
    if (!m_voicesManager) {
        // create may return null. In that case no tag voices provider is installed, and the next
        // call tries creating the manager again because the member is still empty.
        m_voicesManager = VoicesManager::create(settingsController(), nullptr, m_services.synthesizer);
        if (m_voicesManager) {
            // New tags take the default voice and language of the installed voices.
            m_tagVoicesProvider = std::make_unique<VoicesManagerTagVoicesProvider>(*m_voicesManager);
            TagVoicesProvider::setShared(m_tagVoicesProvider.get());
        }
    }
    return m_voicesManager.get();
}

SpeechDefaultsProvider *AppController::speechDefaultsProvider()
{
    // Stays null while no voices manager can be made. Each later call tries again.
    if (!m_speechDefaultsProvider && voicesManager())
        m_speechDefaultsProvider = std::make_unique<VoicesManagerSpeechDefaultsProvider>(*voicesManager());
    return m_speechDefaultsProvider.get();
}

PronunciationsManager *AppController::pronunciationsManager()
{
    if (!m_pronunciationsManager)
        m_pronunciationsManager = std::make_unique<PronunciationsManager>();
    return m_pronunciationsManager.get();
}

SpeechController *AppController::speechController()
{
    if (!m_speechController) {
        SpeechControllerServices services;
        services.synthesizer = m_services.synthesizer;
        // Requesting the voices and pronunciations managers here creates them first if they do not
        // exist yet.
        m_speechController = SpeechController::create(voicesManager(), pronunciationsManager(), services);
        // Applies the current highlight settings to the new controller at once. Later changes
        // arrive through the observer set up in settingsController().
        updateTextHighlightModeForSpeechController();
    }
    return m_speechController.get();
}

AudioExportManager *AppController::audioExportManager()
{
    if (!m_audioExportManager) {
        // Filling this struct creates the voices manager, the pronunciations manager and the
        // settings controller if any of them is missing.
        AudioExportManager::Services services;
        services.voicesManager = voicesManager();
        services.pronunciationsManager = pronunciationsManager();
        services.settingsController = settingsController();
        services.synthesizer = m_services.synthesizer;
        services.notifications = m_services.notifications;
        services.temporaryDirectory = m_services.audioExportTemporaryDirectory;
        m_audioExportManager = std::make_unique<AudioExportManager>(services);
    }
    return m_audioExportManager.get();
}

FindReplaceManager *AppController::findReplaceManager()
{
    if (!m_findReplaceManager)
        m_findReplaceManager = std::make_unique<FindReplaceManager>();
    return m_findReplaceManager.get();
}

MRBRSSAggregatorManager *AppController::rssAggregatorManager()
{
    if (!m_rssAggregatorManager) {
        // An injected folder wins. Otherwise the folder is the generic data location plus
        // "/orvane/RSSData". If both are empty, an empty path is passed on unchanged.
        QString cacheFolder = m_services.newsCacheFolder;
        if (cacheFolder.isEmpty()) {
            const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
            if (!data.isEmpty())
                cacheFolder = data + QStringLiteral("/orvane/RSSData");
        }
        const InstallationSettings installation;
        // The URL templates come from the primary and backup news server entries in the
        // installation settings.
        const QStringList templates = MRBRSSAggregatorManager::applicationURLTemplates(
            installation.stringValue(MRBRSSAggregatorManager::NewsServerSettingKey),
            installation.stringValue(MRBRSSAggregatorManager::BackupNewsServerSettingKey));
        m_rssAggregatorManager =
            std::make_unique<MRBRSSAggregatorManager>(templates, NewsApplicationName, cacheFolder, nullptr);
        m_rssAggregatorManager->setApplicationVersionName(NewsApplicationName);
        m_rssAggregatorManager->setCommonCategory(NewsCommonCategory);
        // A news check starts as soon as the manager exists. Because of this, merely asking for
        // it, for example through unreadArticlesCount(), can trigger an update.
        m_rssAggregatorManager->updateRSSIfNeeded();
    }
    return m_rssAggregatorManager.get();
}

uint64_t AppController::unreadArticlesCount()
{
    return rssAggregatorManager()->unreadArticlesCount();
}

// ---- Highlight settings

TextHighlightMode AppController::speechTextHighlightModeForTextHighlightType(quint32 type)
{
    // A stored value of 1 selects sentence highlighting. Any other value, including 0, selects
    // word highlighting.
    return type == 1 ? TextHighlightModeSentence : TextHighlightModeWord;
}

void AppController::updateTextHighlightModeForSpeechController()
{
    // The engine is not made for this: it reads the settings when it is made.
    if (!m_speechController)
        return;
    SettingsController *settings = settingsController();
    // Word callbacks are turned on only when spoken-text highlighting is enabled, since word
    // highlighting depends on them.
    m_speechController->setShouldUseWordCallbacks(settings->doHighlightSpokenText());
    m_speechController->setCurrentTextHighlightMode(
        speechTextHighlightModeForTextHighlightType(settings->textHighlightMode()));
}

void AppController::applicationDidBecomeActive()
{
    // The sound output may have changed while another program was in front.
    if (m_speechController)
        m_speechController->handleApplicationWillBecomeActive();
}

// ---- Launch

void AppController::applicationWillFinishLaunching()
{
    // The installation may name further certificate authorities (a test server's).
    platform::HttpClient::setAdditionalTrustedCertificatesPath(
        InstallationSettings().stringValue(platform::HttpClient::TrustedCertificatesSettingKey));
    // Made first, the application's document controller is the shared one.
    if (!m_documentController) {
        // Guarded so that a repeated call keeps the existing documents and coordinator.
        m_documentController = std::make_unique<DocumentController>();
        // Recent documents are kept in the injected store, or in the "RecentDocuments" suite when
        // none is given. Saved versions similarly fall back to the default folder.
        platform::UserDefaults *recent = m_services.recentDocumentsStore
                                             ? m_services.recentDocumentsStore
                                             : &platform::UserDefaults::suite(QStringLiteral("RecentDocuments"));
        m_documentCoordinator = std::make_unique<platform::DocumentCoordinator>(
            *m_documentController, recent,
            m_services.savedVersionsFolder.isEmpty() ? platform::SavedVersions::defaultFolder()
                                                     : m_services.savedVersionsFolder);
    }
    // The menu must be built after the coordinator exists, because MainMenu receives the
    // coordinator pointer only once, at construction. A menu made before this point would hold
    // null.
    mainMenu();
    // The voice list is reloaded only if a voices manager could be created.
    if (VoicesManager *voices = voicesManager())
        voices->reloadVoicesList();
    pronunciationsManager()->movePronunciationsIntoAppGroupContainerDirectoryIfNeeded();
}

void AppController::applicationDidFinishLaunching()
{
    insertMenuItemsForTagsEditingIfNeeded();
    // Applies all stored shortcuts once. The observers added below then handle single-entry
    // changes and resets to defaults.
    updateHotKeys();
    SettingsController *settings = settingsController();
    center().addObserver(this, SettingsController::HotKeyDidChangeNotification, settings,
                         [this](const platform::Notification &notification) { applyHotKey(notification.userInfo); });
    center().addObserver(this, SettingsController::HotKeysDidRevertToDefaultsNotification, settings,
                         [this](const platform::Notification &) { resetAllHotKeys(); });
    showFirstLaunchHelpDocumentIfNeeded();
    // Reopens the tags palette when the settings record it as visible, using the same command the
    // menu uses.
    if (settings->tagsFindReplacePalleteVisible())
        performCommand(QStringLiteral("showInsertAndReplaceTagsWindow:"), this);
}

void AppController::showFirstLaunchHelpDocumentIfNeeded()
{
    SettingsController *settings = settingsController();
    if (!settings->isFirstLaunch())
        return;
    // The flag goes whatever happens below: a missing or broken help document is
    // not asked for again.
    settings->setIsFirstLaunch(false);

    // The package reader reads files: the help document is copied out of the
    // program's resources first.
    QTemporaryDir folder;
    // The temporary folder and the copied file are removed when the function returns. This is safe
    // only because the text is copied into a separate untitled document below.
    const QString path = folder.filePath(QStringLiteral("getHelp.orvane"));
    // If the folder cannot be created or the copy fails (for example because the resource is
    // missing), the function logs and stops. The first-launch flag is already cleared at this
    // point.
    if (!folder.isValid() || !QFile::copy(m_services.helpDocumentPath, path)) {
        OV_LOG(QStringLiteral("The help document %1 is missing.").arg(m_services.helpDocumentPath));
        return;
    }
    platform::Error error;
    // The document read here serves only as a source of text. Its shared pointer is released when
    // the function returns.
    const auto help = m_documentController->makeDocumentWithContentsOfUrl(QUrl::fromLocalFile(path),
                                                                          platform::DocumentTypeIds::Native, &error);
    const auto *helpDocument = dynamic_cast<const Document *>(help.get());
    if (!helpDocument) {
        OV_LOG(QStringLiteral("The help document cannot be read: %1").arg(error.toString()));
        return;
    }
    // The copy is an untitled document, so the window it shows is not tied to the temporary file.
    const auto copy = m_documentController->makeUntitledDocumentOfType(platform::DocumentTypeIds::Native, &error);
    auto *document = dynamic_cast<Document *>(copy.get());
    if (!document)
        return;
    // Editing is turned off before the document is registered and filled.
    document->setEditing(false);
    m_documentController->addDocument(copy);
    TextStorage &storage = document->textStorage();
    storage.beginEditing();
    // The range from 0 to the current length replaces the whole content. For a fresh, empty
    // document the length is 0, so this becomes an insertion at 0. The begin/end calls group the
    // change into a single edit.
    storage.replaceCharacters(platform::Range{0, storage.length()}, helpDocument->textStorage().realStorage());
    storage.endEditing();
    // The tags now belong to this document.
    document->bindTagsToDirector();
    // Windows are created only after the text and tags are in place, so the first display already
    // shows the help content.
    document->makeWindowControllers();
    document->showWindows();
}

void AppController::applicationOpenFiles(const QStringList &paths)
{
    // Before applicationWillFinishLaunching there is no coordinator, and requested files are
    // ignored.
    if (paths.isEmpty() || !m_documentCoordinator)
        return;
    QList<QUrl> urls;
    // Relative paths are resolved against the current working directory before they become file
    // URLs.
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    m_documentCoordinator->openUrls(urls);
}

void AppController::launch(const QStringList &paths)
{
    // Both launch phases run in order. Afterwards m_documentCoordinator exists, which the
    // unguarded use below relies on.
    applicationWillFinishLaunching();
    applicationDidFinishLaunching();
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // The completion may run after this controller is gone. The QPointer then reads null and the
    // callback does nothing.
    QPointer<AppController> guard(this);
    // The int passed to the completion is not used.
    m_documentCoordinator->openUrls(urls, [guard](int) {
        if (!guard)
            return;
        // Nothing to show (no file given, or none could be opened): an untitled
        // document, over which the errors appear. A start by the Services entry
        // shows the selection reader instead.
        if (guard->m_documentController->documents().empty() && !guard->m_launchedAsServiceItem)
            guard->m_documentCoordinator->newDocument();
        // launchFinished is emitted whether or not an untitled document was created.
        emit guard->launchFinished();
    });
}

void AppController::applicationShouldHandleReopen(const QStringList &paths)
{
    if (!m_documentCoordinator)
        return;
    if (!paths.isEmpty()) {
        applicationOpenFiles(paths);
        return;
    }
    // Walks the documents from the end of the list backwards. It shows the first window controller
    // of the first document that has one. Documents without windows are skipped, and a new
    // document is made only when none has a window.
    const auto &documents = m_documentController->documents();
    for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
        for (platform::WindowController *controller : platform::WindowController::controllersForDocument(it->get())) {
            controller->showWindow();
            return;
        }
    }
    m_documentCoordinator->newDocument();
}

void AppController::applicationWillTerminate()
{
    // Pronunciations are synchronized only if the manager was ever created. Quitting does not
    // create it.
    if (m_pronunciationsManager)
        m_pronunciationsManager->synchronize();
}

void AppController::terminate()
{
    if (!m_documentCoordinator) {
        QCoreApplication::quit();
        return;
    }
    // The application quits only when every document agreed to close. A cancelled close leaves the
    // application running.
    m_documentCoordinator->closeAllDocuments([](bool allClosed) {
        if (allClosed)
            QCoreApplication::quit();
    });
}

// Static, so it works through the shared instance. It returns null when there is no controller,
// when the identifier is not the preferences identifier, or when no preferences hook is set.
QWidget *AppController::restoreWindowWithIdentifier(const QString &identifier)
{
    AppController *app = appController();
    if (!app || identifier != app->m_hooks.preferencesWindowIdentifier || !app->m_hooks.preferencesWindow)
        return nullptr;
    return app->m_hooks.preferencesWindow();
}

// ---- Menus

MainMenu *AppController::mainMenu()
{
    // Built once with the dispatcher. The coordinator pointer it receives is whatever exists at
    // that moment.
    if (!m_mainMenu)
        m_mainMenu = std::make_unique<MainMenu>(*m_dispatcher, m_documentCoordinator.get());
    return m_mainMenu.get();
}

void AppController::installMainMenu(QMainWindow *window)
{
    if (window)
        mainMenu()->installInto(window->menuBar());
}

void AppController::insertMenuItemsForTagsEditingIfNeeded()
{
    // Works on the menu at index 2. If the anchor-tagged item is missing, nothing is inserted and
    // the menu is not attached to the dispatcher.
    QMenu *menu = mainMenu()->menuAt(2);
    QAction *anchor = platform::MenuCommands::actionWithTag(menu, TagsMenuAnchorItemTag);
    if (!anchor)
        return;
    // Returns the action that follows the given one, or nullptr when it is the last action or is
    // not found. insertAction appends at the end when its first argument is nullptr.
    auto nextAfter = [menu](QAction *action) -> QAction * {
        const QList<QAction *> actions = menu->actions();
        const qsizetype index = actions.indexOf(action);
        return index >= 0 && index + 1 < actions.size() ? actions[index + 1] : nullptr;
    };
    QAction *inserted = nullptr;
    // The tag checks make repeated calls add no duplicates.
    if (!platform::MenuCommands::actionWithTag(menu, InsertAndReplaceTagsItemTag)) {
        inserted = platform::MenuCommands::makeAction(localized(QStringLiteral("InsertAndReplaceTags")),
                                                      QStringLiteral("showInsertAndReplaceTagsWindow:"), menu,
                                                      InsertAndReplaceTagsItemTag,
                                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
        menu->insertAction(nextAfter(anchor), inserted);
    }
    if (!platform::MenuCommands::actionWithTag(menu, RemoveAllTagsItemTag)) {
        QAction *removeAll = platform::MenuCommands::makeAction(localized(QStringLiteral("RemoveAllTags")),
                                                                QStringLiteral("removeAllTags:"), menu,
                                                                RemoveAllTagsItemTag);
        // Remove All goes after the Insert item when one was added in this call, otherwise after
        // the anchor. For a menu [anchor, X], the result is [anchor, Insert, Remove All, X].
        menu->insertAction(nextAfter(inserted ? inserted : anchor), removeAll);
    }
    // The menu is attached each time the anchor is found, including on repeated calls.
    m_dispatcher->attachMenu(menu);
}

// ---- Commands

void AppController::registerCommands()
{
    // The coordinator is read when a command runs, not when it is registered. At registration
    // time, in the constructor, it does not exist yet, and the lambdas return null until it does.
    auto coordinator = [this] { return m_documentCoordinator.get(); };
    m_commands.add(QStringLiteral("newDocument:"), [coordinator](QObject *) {
        if (auto *c = coordinator())
            c->newDocument();
    });
    m_commands.add(QStringLiteral("openDocument:"), [coordinator](QObject *) {
        if (auto *c = coordinator())
            c->openDocumentWithPanel(QApplication::activeWindow());
    });
    m_commands.add(QStringLiteral("terminate:"), [this](QObject *) { terminate(); });
    m_commands.add(QStringLiteral("showPreferences:"), [this](QObject *) {
        if (m_hooks.showPreferences)
            m_hooks.showPreferences(this);
        else
            showPlaceholderWindow(QStringLiteral("PreferencesWindowTitle"), m_preferencesWindow);
    });
    // Windows of parts built later: their hook, else an empty window under their title.
    auto windowCommand = [this](const QString &command, std::function<void()> AppControllerHooks::*hook,
                                const QString &titleKey, QPointer<QWidget> AppController::*window) {
        m_commands.add(command, [this, hook, titleKey, window](QObject *) {
            if (m_hooks.*hook)
                (m_hooks.*hook)();
            else
                showPlaceholderWindow(titleKey, this->*window);
        });
    };
    windowCommand(QStringLiteral("showAbout:"), &AppControllerHooks::showAbout, QStringLiteral("AboutWindowTitle"),
                  &AppController::m_aboutWindow);
    windowCommand(QStringLiteral("showContactSupport:"), &AppControllerHooks::showContactSupport,
                  QStringLiteral("ContactSupportWindowTitle"), &AppController::m_contactSupportWindow);
    windowCommand(QStringLiteral("showDiagnostics:"), &AppControllerHooks::showDiagnostics,
                  QStringLiteral("DiagnosticsWindowTitle"), &AppController::m_diagnosticsWindow);
    m_commands.add(QStringLiteral("showRSSNews:"), [this](QObject *sender) { showRSSNews(sender); });
    m_commands.add(QStringLiteral("showInsertAndReplaceTagsWindow:"), [this](QObject *sender) {
        if (m_hooks.showInsertAndReplaceTagsWindow)
            m_hooks.showInsertAndReplaceTagsWindow(sender);
    });
    // A document window's own command is found first; here it does nothing.
    m_commands.add(QStringLiteral("removeAllTags:"), [](QObject *) {});
}

bool AppController::respondsToCommand(const QString &command) const
{
    return m_commands.contains(command);
}

bool AppController::validateUserInterfaceItem(QAction *item)
{
    // New Document is enabled only while text editing is allowed and no modal dialog is open.
    // Every other item is always enabled here.
    if (platform::MenuCommands::command(item) == QLatin1String("newDocument:"))
        return settingsController()->isTextEditingAllowed() && !QApplication::activeModalWidget();
    return true;
}

void AppController::performCommand(const QString &command, QObject *sender)
{
    m_commands.perform(command, sender);
}

// ---- Global shortcuts

HotKeyHandler *AppController::globalHotKeysHandler()
{
    // When the services give no factory, the handler is built with nullptr.
    if (!m_hotKeyHandler)
        m_hotKeyHandler = std::make_unique<HotKeyHandler>(m_services.makeHotKeys ? m_services.makeHotKeys() : nullptr);
    return m_hotKeyHandler.get();
}

void AppController::updateHotKeys()
{
    // Shortcut IDs are 1-based positions in the list, so the entry at index 0 gets ID 1. A missing
    // setting counts as an empty list.
    const QVariantList entries = settingsController()->hotKeys().value_or(QVariantList());
    for (qsizetype index = 0; index < entries.size(); ++index)
        applyHotKeyByDictionary(entries[index].toMap(), quint32(index + 1));
}

void AppController::applyHotKey(const QVariantMap &entry)
{
    // Finds the changed entry's position by its command value so that the ID matches the numbering
    // in updateHotKeys. It applies the entry passed in, not the stored one. A command not in the
    // list is ignored.
    const QVariant command = entry.value(SettingsController::HotKeyCommandKey);
    const QVariantList entries = settingsController()->hotKeys().value_or(QVariantList());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (entries[index].toMap().value(SettingsController::HotKeyCommandKey) == command) {
            applyHotKeyByDictionary(entry, quint32(index + 1));
            return;
        }
    }
}

void AppController::resetAllHotKeys()
{
    // A reset simply reapplies the whole stored list.
    updateHotKeys();
}

void AppController::applyHotKeyByDictionary(const QVariantMap &entry, quint32 hotKeyID)
{
    // The command and the menu item that shows the shortcut.
    QAction *item = nullptr;
    // The first menu item with the tag, searched across all menus, wins. Its command takes
    // precedence over the entry's selector. The selector is used when no item matches or the item
    // has no command.
    if (entry.contains(SettingsController::HotKeyMenuItemTagKey)) {
        const int tag = entry.value(SettingsController::HotKeyMenuItemTagKey).toInt();
        for (QMenu *menu : mainMenu()->menus()) {
            if ((item = platform::MenuCommands::actionWithTag(menu, tag)))
                break;
        }
    }
    QString action = item ? platform::MenuCommands::command(item) : QString();
    if (action.isEmpty())
        action = entry.value(SettingsController::HotKeyActionSelectorKey).toString();

    // A malformed shortcut is none.
    int keyCode = platform::KeyCodeTable::NoKeyCode;
    quint64 flags = 0;
    const QVariant shortcut = entry.value(SettingsController::HotKeyShortcutKey);
    // Both the key code and the modifier flags must be non-string numbers, and the code must lie
    // between 0 and 0xFFFF. A code stored as the text "49" converts to a number but is still
    // rejected, leaving NoKeyCode.
    if (shortcut.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = shortcut.toMap();
        const QVariant code = map.value(SettingsController::HotKeyKeyCodeKey);
        const QVariant modifiers = map.value(SettingsController::HotKeyModifierFlagsKey);
        bool codeIsNumber = false;
        bool flagsAreNumber = false;
        const qlonglong codeValue = code.toLongLong(&codeIsNumber);
        const qulonglong flagsValue = modifiers.toULongLong(&flagsAreNumber);
        const auto isNumber = [](const QVariant &value) {
            return value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray;
        };
        if (codeIsNumber && flagsAreNumber && isNumber(code) && isNumber(modifiers) && codeValue >= 0 &&
            codeValue <= 0xFFFF) {
            keyCode = int(codeValue);
            flags = flagsValue;
        }
    }

    HotKeyHandler *handler = globalHotKeysHandler();
    // The old registration and its status are removed before checking the new entry. This way, an
    // entry that is now inactive or malformed also drops its previous shortcut.
    handler->removeHotKeyForHotKeyID(hotKeyID);
    m_hotKeyStatus.remove(hotKeyID);
    const bool active = entry.value(SettingsController::HotKeyActiveKey).toBool();
    // If there is no key, no modifier flags, no action, or the entry is inactive, nothing is
    // registered and the menu item's shortcut is cleared.
    if (keyCode == platform::KeyCodeTable::NoKeyCode || flags == 0 || action.isEmpty() || !active) {
        if (item)
            item->setShortcut(QKeySequence());
        return;
    }
    const int status = handler->addHotKeyCode(quint32(keyCode), platform::HotKeys::modifiersFromFlags(flags), hotKeyID,
                                              0, nullptr, action);
    // The status is recorded even on failure, so hotKeyAvailabilityMessage can explain why the
    // shortcut does not work.
    m_hotKeyStatus.insert(hotKeyID, status);
    if (status != platform::HotKeys::NoError)
        OV_LOG(QStringLiteral("The global shortcut %1 is not available (status %2).").arg(hotKeyID).arg(status));
    // The menu shows the shortcut even when the desktop refused it.
    if (item)
        item->setShortcut(platform::KeyCodeTable::keySequence(keyCode, flags));
}

QString AppController::hotKeyAvailabilityMessage(const QString &command) const
{
    // A const method, so it does not create the settings controller. Without one, there is no
    // message.
    if (!m_settingsController)
        return {};
    const QVariantList entries = m_settingsController->hotKeys().value_or(QVariantList());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (entries[index].toMap().value(SettingsController::HotKeyCommandKey).toString() != command)
            continue;
        // IDs that were never registered, such as those of inactive entries, default to NoError
        // and give no message. Only the first entry matching the command is checked.
        switch (m_hotKeyStatus.value(quint32(index + 1), platform::HotKeys::NoError)) {
        case platform::HotKeys::NoError:
            return {};
        case platform::HotKeys::UnsupportedError:
            return localized(QStringLiteral("HotKeyUnsupportedByDesktop"));
        case platform::HotKeys::ExistsError:
            return localized(QStringLiteral("HotKeyHeldByAnotherProgram"));
        default:
            return localized(QStringLiteral("HotKeyCannotBeRegistered"));
        }
    }
    return {};
}

// ---- Services entry

void AppController::speakSelectedTextService(const QString &text)
{
    // A null string is ignored. An empty but non-null string is still passed to the hook.
    if (text.isNull())
        return;
    if (m_hooks.displayAndReadAloudText)
        m_hooks.displayAndReadAloudText(text);
    // The first call of a process the service started leaves the front as it is.
    if (m_launchedAsServiceItem && !m_reactivatePreviousApp) {
        m_reactivatePreviousApp = true;
        return;
    }
    if (m_hooks.reactivatePreviousApplication)
        m_hooks.reactivatePreviousApplication();
}

// ---- Windows

QWidget *AppController::articlesWindow()
{
    if (!m_articlesWindow) {
        // A top-level window with no parent. The destructor deletes it through m_articlesWindow.
        auto *window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("NewsWindow"));
        window->setWindowTitle(localized(QStringLiteral("News")));
        window->setMinimumSize(644, 300);
        window->resize(1100, 600);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Centred on the available area of the primary screen. Without a screen it keeps the
        // default position.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
        m_articlesWindow = window;
    }
    return m_articlesWindow;
}

void AppController::showRSSNews(QObject *)
{
    QWidget *window = articlesWindow();
    // The view controller is created once and added to the window's zero-margin layout, which
    // makes the window its parent.
    if (!m_articlesViewController) {
        m_articlesViewController =
            MRBRSSArticlesViewController::instantiateInitialViewController(rssAggregatorManager(), window);
        window->layout()->addWidget(m_articlesViewController);
    }
    bringToFront(window);
}

void AppController::showPlaceholderWindow(const QString &titleKey, QPointer<QWidget> &window)
{
    // The window of a part not built yet: it opens, empty, under its title.
    if (!window) {
        // Created once for each pointer slot and reused on later calls. The slot is a member, so
        // the destructor deletes the window.
        window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(titleKey);
        window->setWindowTitle(localized(titleKey));
        window->resize(480, 320);
    }
    bringToFront(window);
}

} // namespace orvane
