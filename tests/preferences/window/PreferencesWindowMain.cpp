// Opens the preferences window alone, over the settings of $XDG_CONFIG_HOME/orvane
// and the installed voices, as the application's Preferences command does.
#include "app/SettingsController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "preferences/SettingsWindowController.h"
#include "speech/VoicesManager.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    orvane::SettingsController settings;
    const std::unique_ptr<orvane::VoicesManager> voices = orvane::VoicesManager::create(&settings);

    orvane::PreferencesServices services;
    services.settings = &settings;
    services.voices = voices.get();
    // Show which notifications reach the rest of the application.
    settings.notificationCenter().addObserver(&settings, QString(), &settings,
                                              [](const orvane::platform::Notification &notification) {
                                                  OV_LOG(QStringLiteral("posted %1").arg(notification.name));
                                              });
    QObject::connect(&settings, &orvane::SettingsController::isUsingAutoLanguageDetectionOnTheFlyChanged,
                     [](bool on) { OV_LOG(QStringLiteral("isUsingAutoLanguageDetectionOnTheFly = %1").arg(on)); });
    orvane::SettingsWindowController::setSharedServices(std::move(services));
    // A stand-in for the application's Preferences command.
    QPushButton command(QStringLiteral("Preferences…"));
    command.setWindowTitle(QStringLiteral("Orvane"));
    QObject::connect(&command, &QPushButton::clicked,
                     [] { orvane::SettingsWindowController::sharedController()->showWindow(); });
    command.move(900, 600);
    command.resize(200, 60);
    command.show();
    orvane::SettingsWindowController::sharedController()->showWindow();
    return app.exec();
}
