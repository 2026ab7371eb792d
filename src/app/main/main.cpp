// Orvane's program entry: hands the files of a second start to the running
// program, or starts the application with them.
#include "app/controller/AppController.h"
#include "app/controller/InstanceChannel.h"
#include "app/selectionreader/ScriptableApplication.h"
#include "app/selectionreader/SelectionReaderManager.h"
#include "findreplace/palette/FindReplaceWindowController.h"
#include "platform/desktop/SessionBus.h"
#include "platform/foundation/Localization.h"
#include "preferences/EditPronunciationsWindowController.h"
#include "preferences/SettingsWindowController.h"
#include "support/widgets/SupportWindows.h"
#include "tageditors/TagEditorFactory.h"
#include "tagpanel/CustomTagCreatorLink.h"
#include "tagpanel/EditTagsPanelViewController.h"
#include "tags/ControlTagImagesManager.h"
#include "tags/TagEditingViewController.h"
#include "window/MainWindowController.h"

#include <QApplication>
#include <QIcon>

#include <malloc.h>

namespace {

/// Plugs the windows of the other parts of the program into the application.
void installWindowsOfOtherParts(orvane::AppController &controller, orvane::SupportWindows &support)
{
    using orvane::SettingsWindowController;
    orvane::AppControllerHooks &hooks = controller.hooks();
    hooks.showAbout = [&support] { support.showAbout(); };
    hooks.showContactSupport = [&support] { support.showContactSupport(); };
    hooks.showDiagnostics = [&support] { support.showDiagnostics(); };
    auto preferences = [&controller] {
        static bool servicesGiven = false;
        if (!servicesGiven) {
            orvane::PreferencesServices services;
            services.settings = controller.settingsController();
            services.voices = controller.voicesManager();
            services.hotKeyAvailabilityMessage = [&controller](const QString &command) {
                return controller.hotKeyAvailabilityMessage(command);
            };
            services.showContactSupport = [&controller] {
                controller.performCommand(QStringLiteral("showContactSupport:"), &controller);
            };
            services.editPronunciations = [&controller, services](QWidget *parent,
                                                                   const orvane::TTSLanguagePtr &language,
                                                                   std::function<void()> didFinish) {
                orvane::EditPronunciationsWindowController::beginSheet(
                    orvane::EditPronunciationsServices::fromPreferences(services, controller.pronunciationsManager()),
                    parent, language, std::move(didFinish));
            };
            SettingsWindowController::setSharedServices(services);
            servicesGiven = true;
        }
        return SettingsWindowController::sharedController();
    };
    hooks.showPreferences = [preferences](QObject *) { preferences()->showWindow(); };
    hooks.preferencesWindow = [preferences]() -> QWidget * { return preferences()->window(); };
    hooks.preferencesWindowIdentifier = SettingsWindowController::windowNibName();
    // Text from other programs goes to the selection reader.
    hooks.displayAndReadAloudText = [](const QString &text) {
        orvane::SelectionReaderManager::sharedManager()->displayAndReadAloudText(text);
    };
    orvane::FindReplaceWindowController::install(controller);
    // A click on a tag opens the popover editor of its class.
    orvane::TagEditingViewController::setFactory(&orvane::TagEditorFactory::make);
    orvane::MainWindowController::setTagsPanelFactory(
        [](orvane::Document &document, orvane::EditTagsPanelViewControllerDelegate &delegate) -> orvane::TagsSidePanel * {
            auto *panel = new orvane::EditTagsPanelViewController(document, &delegate);
            orvane::CustomTagCreatorLink::install(*panel);
            return panel;
        });
}

} // namespace

int main(int argc, char **argv)
{
    // One malloc arena for every thread. Documents are read on worker threads and
    // freed on the main thread; with an arena per thread, memory freed that way
    // is reused badly, and reading a large document again took four times as
    // long and twice the memory.
    mallopt(M_ARENA_MAX, 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setApplicationDisplayName(orvane::platform::localized(QStringLiteral("ApplicationName")));
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("orvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/orvane.svg")));
    // Written into every saved package as the application that wrote it.
    app.setProperty("bundleIdentifier", QStringLiteral("com.quillfen.orvane"));
    // Tags draw their badges through the images manager from here on.
    orvane::ControlTagImagesManager::installAsTagImagesProvider();

    // Every argument Qt did not take is a file to open, but the mark of a start
    // by orvane-read-selection (the Services entry).
    QStringList files = QApplication::arguments().mid(1);
    const bool launchedAsService = files.removeAll(QStringLiteral("--launched-as-service")) > 0;
    const QString socket = orvane::InstanceChannel::defaultSocketPath();
    if (orvane::InstanceChannel::handOver(socket, files))
        return 0;
    orvane::InstanceChannel channel;
    channel.listen(socket);

    orvane::AppController controller;
    orvane::SupportWindows support(controller.settingsController());
    orvane::MainWindowController::install();
    installWindowsOfOtherParts(controller, support);
    controller.setLaunchedAsServiceItem(launchedAsService);
    // Other programs of this user hand text in over the session bus.
    orvane::platform::SessionBus sessionBus;
    QObject::connect(&sessionBus, &orvane::platform::SessionBus::speakSelectedTextRequested, &controller,
                     &orvane::AppController::speakSelectedTextService);
    QObject::connect(&sessionBus, &orvane::platform::SessionBus::makeUntitledDocumentRequested, &controller,
                     [](const QString &text) {
                         orvane::ScriptableApplication::handleMakeUntitledDocumentWithTextScriptCommand(
                             {{orvane::ScriptableApplication::TextContentKey, text}});
                     });
    sessionBus.registerOnBus();
    QObject::connect(&channel, &orvane::InstanceChannel::openRequested, &controller,
                     &orvane::AppController::applicationShouldHandleReopen);
    controller.launch(files);
    return app.exec();
}
