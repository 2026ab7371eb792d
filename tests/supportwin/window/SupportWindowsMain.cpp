// Opens a small command window whose buttons do what the application's menu
// commands Contact Support, Diagnostics, About and Preferences do, with the
// pronunciation editor reachable from the preferences' Languages tab. Over the
// settings of $XDG_CONFIG_HOME/orvane, the installed voices, the pronunciation
// store of $XDG_DATA_HOME and the installation settings.
//
//   support_windows [contact|diagnostics|about|preferences|pronunciations <code>]
// opens that window at once as well.
#include "app/SettingsController.h"
#include "preferences/EditPronunciationsWindowController.h"
#include "preferences/SettingsWindowController.h"
#include "speech/PronunciationsManager.h"
#include "speech/VoicesManager.h"
#include "platform/network/HttpClient.h"
#include "support/widgets/SupportWindows.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvane;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    app.setProperty("bundleIdentifier", QStringLiteral("com.quillfen.orvane"));
    SettingsController settings;
    // The voices manager is built over the same settings and is shared by the preferences and the
    // pronunciations command.
    const std::unique_ptr<VoicesManager> voices = VoicesManager::create(&settings);
    PronunciationsManager pronunciations;
    // What the program does at start-up with the installation's further trusted authorities.
    platform::HttpClient::setAdditionalTrustedCertificatesPath(
        InstallationSettings().stringValue(platform::HttpClient::TrustedCertificatesSettingKey));
    SupportWindows support(&settings);
    // One lambda per command, shared by the buttons, the preferences and the command-line choice,
    // so every route goes through the same SupportWindows instance.
    const auto showContactSupport = [&] { support.showContactSupport(); };
    const auto showDiagnostics = [&] { support.showDiagnostics(); };
    const auto showAbout = [&] { support.showAbout(); };

    PreferencesServices preferences;
    preferences.settings = &settings;
    preferences.voices = voices.get();
    preferences.showContactSupport = showContactSupport;
    // Opens the pronunciation editor as a sheet on the given parent, with services derived from
    // the preferences plus the pronunciation store; done is passed on unchanged.
    preferences.editPronunciations = [&](QWidget *parent, const TTSLanguagePtr &language, std::function<void()> done) {
        EditPronunciationsWindowController::beginSheet(
            EditPronunciationsServices::fromPreferences(preferences, &pronunciations), parent, language, std::move(done));
    };
    // Set before sharedController() is first reached through the Preferences command or the
    // command line.
    SettingsWindowController::setSharedServices(preferences);

    QWidget commands;
    commands.setWindowTitle(QStringLiteral("Orvane"));
    auto *layout = new QVBoxLayout(&commands);
    // Each button is a child of the command window, so it is deleted with that window, and a click
    // runs its action.
    const auto command = [&](const QString &title, std::function<void()> action) {
        auto *button = new QPushButton(title, &commands);
        QObject::connect(button, &QPushButton::clicked, std::move(action));
        layout->addWidget(button);
    };
    command(QStringLiteral("Contact Support…"), showContactSupport);
    command(QStringLiteral("Diagnostics…"), showDiagnostics);
    command(QStringLiteral("About Orvane"), showAbout);
    command(QStringLiteral("Preferences…"), [] { SettingsWindowController::sharedController()->showWindow(); });
    commands.move(20, 20);
    commands.show();

    // The first argument names the window to open. The second is a language code used only by
    // pronunciations, "en" when absent.
    const QString open = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString code = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("en");
    // The 300 ms delay lets the event loop start and the command window appear before any modal
    // window opens. The referenced locals live until main returns, and an unknown name opens
    // nothing.
    QTimer::singleShot(300, [&] {
        if (open == u"contact")
            showContactSupport();
        else if (open == u"diagnostics")
            showDiagnostics();
        else if (open == u"about")
            showAbout();
        else if (open == u"preferences")
            SettingsWindowController::sharedController()->showWindow();
        else if (open == u"pronunciations")
            EditPronunciationsWindowController::beginSheet(
                EditPronunciationsServices::fromPreferences(preferences, &pronunciations), &commands,
                voices->languageForLanguageCode(code), [] {});
    });
    const int status = app.exec();
    // Pronunciation changes are synchronized once, after the event loop has ended.
    pronunciations.synchronize();
    return status;
}
