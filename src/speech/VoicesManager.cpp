/*
 * Caches the installed voices and the per-language records built from them, and keeps the stored
 * settings in step with what is installed. Voices load on first use and languages are built from
 * them, both under m_mutex. reloadVoicesList refreshes the voices, drops the languages so the next
 * request rebuilds them, and posts a notice. Building languages and reading the active languages
 * repair stale settings through writeSettings. The menu code groups one language's voices by
 * country and, for large groups, by gender.
 */
#include "VoicesManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>

#include "TTSUtils.h"
#include "app/SettingsController.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/speech/LocaleInfo.h"
#include "platform/speech/SpeechSynthesizer.h"

namespace orvane {

using namespace platform;

namespace {

bool nameOrder(const TTSVoicePtr &a, const TTSVoicePtr &b)
{
    // Orders voices by name using the platform's localized standard comparison rather than raw
    // character codes.
    return LocaleInfo::localizedStandardCompare(a->name(), b->name()) < 0;
}

MenuModel::Item voiceItem(const TTSVoicePtr &voice)
{
    MenuModel::Item item;
    item.title = voice->name();
    item.imageLocale = voice->locale();
    // The item carries the voice identifier, which voiceWithIdentifier can turn back into a voice
    // when the item is chosen.
    item.representedObject = QVariant::fromValue(voice->voiceIdentifier());
    return item;
}

/// Codes paired with their display names, sorted by name (stable for equal names).
std::vector<std::pair<QString, QString>> sortedByDisplayName(std::vector<std::pair<QString, QString>> records)
{
    std::stable_sort(records.begin(), records.end(), [](const auto &a, const auto &b) {
        return LocaleInfo::localizedStandardCompare(a.second, b.second) < 0;
    });
    return records;
}

} // namespace

std::unique_ptr<VoicesManager> VoicesManager::create(SettingsController *settingsController, NotificationCenter *center,
                                                     SpeechSynthesizer *synthesizer)
{
    // Without a settings controller there is nothing to read or repair, so no manager is made. A
    // null center means the default one.
    if (!settingsController)
        return nullptr;
    return std::unique_ptr<VoicesManager>(
        new VoicesManager(settingsController, center ? *center : NotificationCenter::defaultCenter(), synthesizer));
}

VoicesManager::VoicesManager(SettingsController *settings, NotificationCenter &center, SpeechSynthesizer *synthesizer)
    : m_settings(settings), m_center(center), m_synthesizer(synthesizer)
{
}

void VoicesManager::writeSettings(std::function<void(SettingsController &)> write)
{
    const QCoreApplication *app = QCoreApplication::instance();
    // The write runs at once when there is no application object, or when called on the main
    // thread or the settings' own thread. From any other thread it is queued and runs later, so a
    // caller reading the settings right after may still see the old values.
    if (!app || QThread::currentThread() == app->thread() || m_settings->thread() == QThread::currentThread()) {
        write(*m_settings);
        return;
    }
    // The store posts its notifications where it is written: on the main thread.
    QMetaObject::invokeMethod(
        m_settings, [settings = QPointer<SettingsController>(m_settings), write = std::move(write)] {
            // If the controller is gone by the time the queued call runs, the write is dropped.
            if (settings)
                write(*settings);
        },
        Qt::QueuedConnection);
}

// Voices -------------------------------------------------------------------------

void VoicesManager::loadVoicesIfNeeded()
{
    // Callers hold m_mutex. When counting fails, an empty list is cached and stays until
    // reloadVoicesList.
    if (!m_availableVoices)
        m_availableVoices = TTSUtils::availableVoices(m_synthesizer).value_or(TTSVoiceList{});
}

TTSVoiceList VoicesManager::availableVoices()
{
    std::lock_guard lock(m_mutex);
    loadVoicesIfNeeded();
    // This returns a copy of the pointers, so callers can walk it while another thread reloads.
    return *m_availableVoices;
}

void VoicesManager::reloadVoicesList()
{
    {
        std::lock_guard lock(m_mutex);
        // The synthesizer keeps its list too: make it look at the engine again.
        (m_synthesizer ? *m_synthesizer : SpeechSynthesizer::shared()).reloadVoices();
        m_availableVoices = TTSUtils::availableVoices(m_synthesizer).value_or(TTSVoiceList{});
        // Language records are rebuilt on the next request. Anyone holding the old records keeps
        // objects the manager no longer returns.
        m_availableLanguages.reset();
    }
    // Posted after the lock is released, so observers that call back into the manager see the new
    // list.
    m_center.post(VoicesListDidChangeNotification, this);
}

TTSVoicePtr VoicesManager::voiceWithIdentifier(const OVVoiceIdentifierPtr &identifier)
{
    if (!identifier)
        return nullptr;
    std::lock_guard lock(m_mutex);
    loadVoicesIfNeeded();
    // A voice with the same system identifier wins over one that matches only by
    // synthesizer and voice number.
    if (!identifier->cocoaVoiceId().isEmpty()) {
        for (const TTSVoicePtr &voice : *m_availableVoices) {
            if (voice->voiceIdentifier() && voice->voiceIdentifier()->cocoaVoiceId() == identifier->cocoaVoiceId())
                return voice;
        }
    }
    for (const TTSVoicePtr &voice : *m_availableVoices) {
        if (voice->voiceIdentifier() && voice->voiceIdentifier()->isEqual(identifier.get()))
            return voice;
    }
    return nullptr;
}

TTSVoiceList VoicesManager::voicesForLanguageCode(const QString &languageCode)
{
    std::lock_guard lock(m_mutex);
    loadVoicesIfNeeded();
    TTSVoiceList voices;
    // An empty code matches nothing, even though voices without a locale also have an empty
    // language code.
    if (languageCode.isEmpty())
        return voices;
    for (const TTSVoicePtr &voice : *m_availableVoices) {
        if (voice->languageCode() == languageCode)
            voices.push_back(voice);
    }
    return voices;
}

TTSVoicePtr VoicesManager::systemDefaultVoice()
{
    // Assumes the voices are already loaded; both callers run loadVoicesIfNeeded first.
    return TTSUtils::defaultVoiceFromVoices(*m_availableVoices, m_synthesizer);
}

// Languages ----------------------------------------------------------------------

void VoicesManager::buildLanguages()
{
    // Caller holds m_mutex. Builds one record per distinct non-empty language code, in the order
    // each code first appears in the voices list. For voices en_US, de_DE, en_GB the languages are
    // en, then de.
    loadVoicesIfNeeded();
    const TTSVoicePtr systemVoice = systemDefaultVoice();
    const QString systemLanguage = systemVoice ? systemVoice->languageCode() : QString();
    std::vector<TTSLanguagePtr> languages;
    std::vector<std::pair<QString, OVVoiceIdentifierPtr>> repairs;
    QSet<QString> seen;
    for (const TTSVoicePtr &voice : *m_availableVoices) {
        const QString code = voice->languageCode();
        if (code.isEmpty() || seen.contains(code))
            continue;
        seen.insert(code);
        TTSVoicePtr candidate;
        // A stored voice that is no longer installed gives no candidate and falls into the repair
        // below, as does a code with no stored voice.
        if (const OVVoiceIdentifierPtr stored = m_settings->defaultVoiceIDForLanguageCode(code))
            candidate = voiceWithIdentifier(stored);
        if (!candidate) {
            // The system default voice when it speaks the language, else the first
            // voice met for it; the settings are repaired below.
            candidate = code == systemLanguage ? systemVoice : voice;
            // candidate is never null here, because systemLanguage equals code only when the
            // system voice exists and speaks that language.
            repairs.emplace_back(code, candidate->voiceIdentifier());
        }
        if (TTSLanguagePtr language = TTSLanguage::create(code, candidate, m_settings->defaultRateForLanguageCode(code),
                                                          m_settings->defaultVolumeForLanguageCode(code)))
            languages.push_back(std::move(language));
    }
    // Kept before the settings are written: observers of the settings' notices
    // that ask for the languages get these very objects.
    m_availableLanguages = std::move(languages);
    // This only sets languages active. Fresh records start inactive, so languages missing from the
    // active list stay inactive.
    for (const TTSLanguagePtr &language : activeLanguages())
        language->setActive(true);
    // One write for all of them: a new profile repairs every installed language.
    if (!repairs.empty())
        writeSettings([repairs = std::move(repairs)](SettingsController &settings) {
            settings.setDefaultVoiceIDs(repairs);
        });
}

std::vector<TTSLanguagePtr> VoicesManager::availableLanguages()
{
    std::lock_guard lock(m_mutex);
    if (!m_availableLanguages)
        buildLanguages();
    // Returns the shared records themselves, so setters called on them change what every later
    // caller sees.
    return *m_availableLanguages;
}

QStringList VoicesManager::availableLanguageCodes()
{
    QStringList codes;
    // Codes come in the same order as availableLanguages, which follows the voices list.
    for (const TTSLanguagePtr &language : availableLanguages())
        codes << language->languageCode();
    return codes;
}

TTSLanguagePtr VoicesManager::languageForLanguageCode(const QString &languageCode)
{
    std::lock_guard lock(m_mutex);
    if (!m_availableLanguages)
        buildLanguages();
    for (const TTSLanguagePtr &language : *m_availableLanguages) {
        if (language->languageCode() == languageCode)
            return language;
    }
    // Returns null for a code with no installed voice, including the empty code.
    return nullptr;
}

std::vector<TTSLanguagePtr> VoicesManager::activeLanguages()
{
    std::lock_guard lock(m_mutex);
    availableLanguages(); // built first: building marks the active ones and may store a repaired list
    const QStringList stored = m_settings->activeLanguageCodes();
    QStringList kept;
    std::vector<TTSLanguagePtr> languages;
    bool changed = false;
    // Stored codes with no installed language are dropped and mark the list as changed. With
    // stored fr and xx, and fr and en installed, fr is kept and written back.
    for (const QString &code : stored) {
        if (const TTSLanguagePtr language = languageForLanguageCode(code)) {
            kept << code;
            languages.push_back(language);
        } else {
            changed = true;
        }
    }
    // With nothing left, the language of the system default voice becomes the only active one. If
    // that voice has no language code, languages stays empty; an empty list is written only when
    // codes were dropped.
    if (kept.isEmpty()) {
        loadVoicesIfNeeded();
        const TTSVoicePtr voice = systemDefaultVoice();
        const QString code = voice ? voice->languageCode() : QString();
        if (!code.isEmpty()) {
            kept << code;
            changed = true;
            if (const TTSLanguagePtr language = languageForLanguageCode(code))
                languages.push_back(language);
        }
    }
    // Written only on change, and queued when off the main thread, so a second call before the
    // write lands repeats the same repair.
    if (changed)
        writeSettings([kept](SettingsController &settings) { settings.setActiveLanguageCodes(kept); });
    return languages;
}

TTSLanguagePtr VoicesManager::defaultLanguage()
{
    std::lock_guard lock(m_mutex);
    // The first stored code wins when it is installed, without the cleanup activeLanguages does;
    // otherwise the cleaned active list decides.
    const QStringList codes = m_settings->activeLanguageCodes();
    if (!codes.isEmpty()) {
        if (TTSLanguagePtr language = languageForLanguageCode(codes.first()))
            return language;
    }
    const std::vector<TTSLanguagePtr> active = activeLanguages();
    return active.empty() ? nullptr : active.front();
}

TTSVoicePtr VoicesManager::defaultVoice()
{
    const TTSLanguagePtr language = defaultLanguage();
    // Returns the language's current voice, which the preferences can change on the shared record.
    return language ? language->voice() : nullptr;
}

// Sorting --------------------------------------------------------------------------

TTSVoiceList VoicesManager::sortedVoices(const TTSVoiceList &voices, TTSVoiceGender gender)
{
    // Null entries and other genders are left out, and names that compare equal keep their input
    // order.
    TTSVoiceList out;
    std::copy_if(voices.begin(), voices.end(), std::back_inserter(out),
                 [gender](const TTSVoicePtr &voice) { return voice && voice->gender() == gender; });
    std::stable_sort(out.begin(), out.end(), nameOrder);
    return out;
}

void VoicesManager::sortCountryCodesByDisplayNameForVoices(const TTSVoiceList &voices, const QString &locale,
                                                           QStringList *outCountryCodes)
{
    if (!outCountryCodes)
        return;
    std::vector<std::pair<QString, QString>> records;
    QSet<QString> seen;
    for (const TTSVoicePtr &voice : voices) {
        const QString country = voice ? voice->countryCode() : QString();
        // Voices without a country and repeated countries are skipped, so each country code
        // appears once.
        if (country.isEmpty() || seen.contains(country))
            continue;
        seen.insert(country);
        records.emplace_back(country, LocaleInfo::displayNameForCountryCode(country, locale));
    }
    outCountryCodes->clear();
    for (const auto &record : sortedByDisplayName(std::move(records)))
        *outCountryCodes << record.first;
}

void VoicesManager::sortLanguageCodesByDisplayName(const QStringList &languageCodes, const QString &locale,
                                                   QStringList *outLanguageCodes, QStringList *outDisplayNames)
{
    // Both outputs share one order: the display name at an index belongs to the code at the same
    // index. Duplicate codes are kept.
    if (!outLanguageCodes && !outDisplayNames)
        return;
    std::vector<std::pair<QString, QString>> records;
    for (const QString &code : languageCodes)
        records.emplace_back(code, LocaleInfo::displayNameForLanguageCode(code, locale));
    records = sortedByDisplayName(std::move(records));
    if (outLanguageCodes) {
        outLanguageCodes->clear();
        for (const auto &record : records)
            *outLanguageCodes << record.first;
    }
    if (outDisplayNames) {
        outDisplayNames->clear();
        for (const auto &record : records)
            *outDisplayNames << record.second;
    }
}

// Voice menu -----------------------------------------------------------------------

void VoicesManager::appendCountryGroup(MenuModel &menu, const TTSVoiceList &members, const QString &languageCode,
                                       const QString &countryCode, bool separated, bool headed, const QString &locale)
{
    if (members.empty())
        return;
    // No separator is placed before the first items of the menu.
    if (separated && !menu.isEmpty())
        menu.items.push_back(MenuModel::Item::separator());
    // Voices without a country get no heading.
    if (headed && countryCode != UndefinedCountryCode) {
        const QString identifier = LocaleInfo::identifierFromComponents(languageCode, countryCode);
        menu.items.push_back(MenuModel::Item::heading(localized(LocaleInfo::displayNameForLocaleIdentifier(identifier, locale))));
    }
    // Groups below the threshold list voices by name alone. Larger groups split into female, male
    // and neuter sections.
    if (members.size() < GenderGroupingThreshold) {
        TTSVoiceList sorted = members;
        std::stable_sort(sorted.begin(), sorted.end(), nameOrder);
        for (const TTSVoicePtr &voice : sorted)
            menu.items.push_back(voiceItem(voice));
        return;
    }
    for (const TTSVoiceGender gender : {TTSVoiceGenderFemale, TTSVoiceGenderMale, TTSVoiceGenderNeuter}) {
        const TTSVoiceList voices = sortedVoices(members, gender);
        if (voices.empty())
            continue;
        // The heading text is looked up by gender number; male gives the key TTSVoiceGender1.
        menu.items.push_back(MenuModel::Item::heading(localized(QStringLiteral("TTSVoiceGender%1").arg(quint64(gender)))));
        for (const TTSVoicePtr &voice : voices)
            menu.items.push_back(voiceItem(voice));
    }
}

MenuModel VoicesManager::menuWithVoicesForTTSLanguage(const TTSLanguagePtr &language)
{
    MenuModel menu;
    if (!language)
        return menu;
    const QString locale = LocaleInfo::currentLocaleIdentifier();
    const QString languageCode = language->languageCode();
    const TTSVoiceList voices = voicesForLanguageCode(languageCode);
    QStringList groups;
    sortCountryCodesByDisplayNameForVoices(voices, locale, &groups);
    // Voices without a country form one last group after the named countries.
    if (std::any_of(voices.begin(), voices.end(), [](const TTSVoicePtr &voice) { return voice->countryCode().isEmpty(); }))
        groups << UndefinedCountryCode;

    TTSVoiceList remaining = voices;
    // With a single group there are no separators or headings, so the menu is a flat or
    // gender-split list.
    const bool several = groups.size() >= 2;
    for (const QString &group : groups) {
        TTSVoiceList members;
        const QString identifier = LocaleInfo::identifierFromComponents(languageCode, group);
        // Country groups match on the whole locale identifier. Each voice is removed from
        // remaining once matched, so it appears under one group at most.
        auto isMember = [&](const TTSVoicePtr &voice) {
            return group == UndefinedCountryCode ? voice->countryCode().isEmpty() : voice->locale() == identifier;
        };
        for (auto it = remaining.begin(); it != remaining.end();) {
            if (isMember(*it)) {
                members.push_back(*it);
                it = remaining.erase(it);
            } else {
                ++it;
            }
        }
        appendCountryGroup(menu, members, languageCode, group, several, several, locale);
    }
    return menu;
}

} // namespace orvane
