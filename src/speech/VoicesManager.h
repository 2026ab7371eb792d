#pragma once
// The program's one view of the installed voices and of the spoken languages:
// voices grouped by language, each language with its default voice, rate and
// volume from the settings (a stored voice that is no longer installed is
// replaced and the settings repaired), the user's ordered active languages, the
// default language and voice, and the voice menus of the interface.
//
// Built and reloaded on the main thread; the export thread reads it too, so its
// state is behind a lock. Settings it repairs from another thread are written on
// the main thread.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "MenuModel.h"
#include "TTSLanguage.h"
#include "TTSVoice.h"

namespace orvane {

namespace platform {
class NotificationCenter;
class SpeechSynthesizer;
} // namespace platform

class SettingsController;

class VoicesManager {
public:
    static inline const QString VoicesListDidChangeNotification =
        QStringLiteral("VoicesManagerVoicesListDidChangeNotification");
    /// Pseudo country of the menu group of voices without a country.
    static inline const QString UndefinedCountryCode = QStringLiteral("undefinedCountryCode");
    static inline const QString CountryCodeKey = QStringLiteral("countryCode");
    static inline const QString LanguageCodeKey = QStringLiteral("languageCode");
    static inline const QString DisplayNameKey = QStringLiteral("displayName");
    /// From this many voices of one country on, a menu groups them by gender.
    static constexpr size_t GenderGroupingThreshold = 6;

    /// A manager over the settings store (which must outlive it); null without one.
    /// `center` null: the default notification centre; `synthesizer` null: the
    /// program's synthesizer.
    static std::unique_ptr<VoicesManager> create(SettingsController *settingsController,
                                                 platform::NotificationCenter *center = nullptr,
                                                 platform::SpeechSynthesizer *synthesizer = nullptr);

    SettingsController *settingsController() const { return m_settings; }

    /// The installed voices in the synthesizer's order (read on first use).
    TTSVoiceList availableVoices();
    /// Reads the installed voices again, drops the languages and posts
    /// "VoicesManagerVoicesListDidChangeNotification". Main thread.
    void reloadVoicesList();
    /// The installed voice with that identifier: by system voice identifier first,
    /// else by identifier equality; null when none.
    TTSVoicePtr voiceWithIdentifier(const OVVoiceIdentifierPtr &identifier);
    /// The installed voices whose locale's language is `languageCode`.
    TTSVoiceList voicesForLanguageCode(const QString &languageCode);

    /// One language per language code of the installed voices, made once per voice
    /// list and shared; the active ones are marked.
    std::vector<TTSLanguagePtr> availableLanguages();
    /// The distinct codes of the available languages.
    QStringList availableLanguageCodes();
    /// The language of that code; null when no installed voice speaks it.
    TTSLanguagePtr languageForLanguageCode(const QString &languageCode);
    /// The languages of the stored active codes in the user's order. Unknown codes
    /// are dropped; with none left, the default voice's language becomes the one
    /// active code; a changed list is stored again.
    std::vector<TTSLanguagePtr> activeLanguages();
    /// The language of the first stored active code when installed, else the first
    /// active language; null without voices.
    TTSLanguagePtr defaultLanguage();
    /// The voice of the default language; null without voices.
    TTSVoicePtr defaultVoice();

    /// The voices of the language grouped by country (headed when there are two or
    /// more countries) and, for six or more voices of a country, by gender.
    MenuModel menuWithVoicesForTTSLanguage(const TTSLanguagePtr &language);

    /// The voices of that gender sorted by name.
    static TTSVoiceList sortedVoices(const TTSVoiceList &voices, TTSVoiceGender gender);
    /// The distinct country codes of the voices (voices without one are passed
    /// over), sorted by their names in `locale`. Nothing happens without an out-list.
    static void sortCountryCodesByDisplayNameForVoices(const TTSVoiceList &voices, const QString &locale,
                                                       QStringList *outCountryCodes);
    /// The codes sorted by their names in `locale`, and those names in the same
    /// order. Nothing happens without an out-list.
    static void sortLanguageCodesByDisplayName(const QStringList &languageCodes, const QString &locale,
                                               QStringList *outLanguageCodes, QStringList *outDisplayNames);

private:
    VoicesManager(SettingsController *settings, platform::NotificationCenter &center,
                  platform::SpeechSynthesizer *synthesizer);
    void loadVoicesIfNeeded();
    void buildLanguages();
    TTSVoicePtr systemDefaultVoice();
    /// Runs a settings write on the main thread (now, when already there).
    void writeSettings(std::function<void(SettingsController &)> write);
    void appendCountryGroup(MenuModel &menu, const TTSVoiceList &members, const QString &languageCode,
                            const QString &countryCode, bool separated, bool headed, const QString &locale);

    std::recursive_mutex m_mutex;
    std::optional<TTSVoiceList> m_availableVoices;
    std::optional<std::vector<TTSLanguagePtr>> m_availableLanguages;
    SettingsController *m_settings;
    platform::NotificationCenter &m_center;
    platform::SpeechSynthesizer *m_synthesizer;
};

} // namespace orvane
