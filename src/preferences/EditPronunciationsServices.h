#pragma once
// What the pronunciation editor is given by the application.
#include "PreferencesServices.h"

#include <QIcon>

#include <functional>

namespace orvane {

namespace platform {
class SpeechSynthesizer;
}

class AlertRunner;
class PronunciationFilePanels;
class PronunciationsManager;
class SettingsController;
class VoicesManager;

struct EditPronunciationsServices {
    /// Required; all three must outlive the editor.
    SettingsController *settings = nullptr;
    VoicesManager *voices = nullptr;
    PronunciationsManager *pronunciations = nullptr;
    /// The synthesizer of the demonstrations; null: the program's.
    platform::SpeechSynthesizer *synthesizer = nullptr;
    /// The menu flag of a locale identifier; empty: no flags.
    std::function<QIcon(const QString &localeIdentifier)> flagForLocale;
    /// Opens the contact-support form; empty: the alerts offer no such button.
    std::function<void()> showContactSupport;
    /// Null: the standard alerts and file panels.
    AlertRunner *alerts = nullptr;
    PronunciationFilePanels *filePanels = nullptr;

    /// The preferences' services with the pronunciation store.
    static EditPronunciationsServices fromPreferences(const PreferencesServices &preferences,
                                                      PronunciationsManager *pronunciations)
    {
        EditPronunciationsServices services;
        services.settings = preferences.settings;
        services.voices = preferences.voices;
        services.pronunciations = pronunciations;
        services.synthesizer = preferences.synthesizer;
        services.flagForLocale = preferences.flagForLocale;
        services.showContactSupport = preferences.showContactSupport;
        return services;
    }
};

} // namespace orvane
