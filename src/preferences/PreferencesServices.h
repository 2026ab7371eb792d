#pragma once
// What the preferences window is given by the application: the settings store and
// the voices manager it edits, and the hooks into windows of other parts.
#include "app/InstallationSettings.h"
#include "speech/TTSLanguage.h"

#include <QIcon>
#include <QString>

#include <functional>

class QWidget;

namespace orvane {

namespace platform {
class SpeechSynthesizer;
}

class SettingsController;
class VoicesManager;

struct PreferencesServices {
    /// Required; both must outlive the preferences window.
    SettingsController *settings = nullptr;
    VoicesManager *voices = nullptr;
    /// The synthesizer of the voice samples; null: the program's.
    platform::SpeechSynthesizer *synthesizer = nullptr;
    /// Where the lock's recovery code is read.
    InstallationSettings installation;

    /// The menu flag of a locale identifier ("en_US"); empty: no flags.
    std::function<QIcon(const QString &localeIdentifier)> flagForLocale;
    /// Opens the pronunciation editor of a language as a sheet of `parent` and
    /// calls `didFinish` when the user is done; empty: the button is disabled.
    std::function<void(QWidget *parent, const TTSLanguagePtr &language, std::function<void()> didFinish)>
        editPronunciations;
    /// Opens the contact-support form; empty: the alerts offer no such button.
    std::function<void()> showContactSupport;
    /// Why the global shortcut of a command ("Command" of its entry) does not work
    /// (the desktop has none, another program holds it); empty when it works.
    /// Empty function: the shortcuts tab shows no such note.
    std::function<QString(const QString &command)> hotKeyAvailabilityMessage;
    /// Opens a help anchor of a help book; empty: the help buttons are hidden.
    std::function<void(const QString &book, const QString &anchor)> showHelp;

    /// The flag of a locale, or a null icon.
    QIcon flag(const QString &localeIdentifier) const
    {
        return flagForLocale && !localeIdentifier.isEmpty() ? flagForLocale(localeIdentifier) : QIcon();
    }
};

} // namespace orvane
