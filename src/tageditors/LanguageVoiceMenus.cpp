/*
 * Builds the language and voice pop-up menus as plain SpeechMenu item lists from the
 * VoicesManager, then copies a finished list into a QComboBox with fill. languageMenu and
 * voiceMenu each compute which item to select while building. Each item adds exactly one row in
 * fill, so selectedIndex and the box's row index are the same number. Every item stores its
 * language code or voice identifier under a private item-data role, and representedObject reads it
 * back. alignedVoice chooses the voice to keep after the language selection changes.
 */
#include "tageditors/LanguageVoiceMenus.h"

#include "platform/foundation/Localization.h"
#include "platform/speech/LocaleInfo.h"
#include "speech/TTSLanguage.h"
#include "speech/VoicesManager.h"
#include "tags/FlagsManager.h"

#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QStandardItemModel>

#include <algorithm>

namespace orvane {

using platform::LocaleInfo;
using platform::localized;

namespace {

// One above Qt::UserRole, so this data stays apart from the userData role that QComboBox::addItem
// writes.
constexpr int RepresentedObjectRole = Qt::UserRole + 1;

// A voice entry shows the voice's name and the flag of its locale, and stores the voice
// identifier, so representedObject gives back an OVVoiceIdentifierPtr for it.
SpeechMenuItem voiceItem(const TTSVoicePtr &voice)
{
    SpeechMenuItem item;
    item.title = voice->name();
    item.hasImage = true;
    item.imageLocale = voice->locale();
    item.representedObject = QVariant::fromValue(voice->voiceIdentifier());
    return item;
}

// Orders voices with the platform's localized standard comparison, so "Voice 2" sorts before
// "Voice 10".
bool byName(const TTSVoicePtr &a, const TTSVoicePtr &b)
{
    return LocaleInfo::localizedStandardCompare(a->name(), b->name()) < 0;
}

} // namespace

QStringList LanguageVoiceMenus::availableLanguageCodes(const QString &subjectCode) const
{
    QStringList codes;
    // Prefers the language of the voice's locale over the language's own code; duplicates keep
    // their first position, so voices for en-US and en-GB yield one "en".
    for (const TTSLanguagePtr &language : m_voices.activeLanguages()) {
        const TTSVoicePtr voice = language->voice();
        const QString code = voice ? LocaleInfo::languageCode(voice->locale()) : language->languageCode();
        if (!code.isEmpty() && !codes.contains(code))
            codes << code;
    }
    // The subject's code is appended last, so a tag in a language without an active voice can
    // still be listed and selected.
    if (!subjectCode.isEmpty() && !codes.contains(subjectCode))
        codes << subjectCode;
    return codes;
}

SpeechMenu LanguageVoiceMenus::languageMenu(const QStringList &codes, const QString &subjectCode) const
{
    const QString locale = LocaleInfo::currentLocaleIdentifier();
    SpeechMenu menu;
    for (const QString &code : codes) {
        SpeechMenuItem item;
        item.title = LocaleInfo::capitalized(LocaleInfo::displayNameForLanguageCode(code, locale));
        item.hasImage = true;
        const TTSLanguagePtr language = m_voices.languageForLanguageCode(code);
        // A language with no voice gets an empty image locale, which fill turns into the
        // undefined-language flag.
        const TTSVoicePtr voice = language ? language->voice() : nullptr;
        item.imageLocale = voice ? voice->locale() : QString();
        item.representedObject = code;
        menu.items.push_back(item);
    }
    // The sort is stable, so two codes with the same display title keep their order from `codes`.
    std::stable_sort(menu.items.begin(), menu.items.end(), [](const SpeechMenuItem &a, const SpeechMenuItem &b) {
        return LocaleInfo::localizedStandardCompare(a.title, b.title) < 0;
    });
    // The selection is searched after sorting, so the index points at the sorted position; a null
    // subject code selects nothing.
    for (size_t i = 0; i < menu.items.size(); ++i) {
        if (!subjectCode.isNull() && menu.items[i].representedObject.toString() == subjectCode) {
            menu.selectedIndex = int(i);
            break;
        }
    }
    return menu;
}

SpeechMenu LanguageVoiceMenus::voiceMenu(const std::optional<QString> &languageCode,
                                         const OVVoiceIdentifierPtr &subjectVoice, bool showMissingVoice) const
{
    const QString locale = LocaleInfo::currentLocaleIdentifier();
    QStringList codes;
    if (languageCode)
        VoicesManager::sortLanguageCodesByDisplayName({*languageCode}, locale, &codes, nullptr);
    else
        VoicesManager::sortLanguageCodesByDisplayName(m_voices.availableLanguageCodes(), locale, &codes, nullptr);
    // The already sorted codes are sorted again only to get the display names, which the loop
    // reads by the same index i as `codes`.
    QStringList names;
    VoicesManager::sortLanguageCodesByDisplayName(codes, locale, nullptr, &names);

    SpeechMenu menu;
    auto &items = menu.items;
    const bool severalLanguages = codes.size() > 1;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString &code = codes[i];
        const TTSVoiceList voices = m_voices.voicesForLanguageCode(code);
        QStringList countries;
        VoicesManager::sortCountryCodesByDisplayNameForVoices(voices, locale, &countries);
        // Voices without a country are collected into one final UndefinedCountryCode group after
        // the named countries.
        if (std::any_of(voices.begin(), voices.end(), [](const TTSVoicePtr &v) { return v->countryCode().isEmpty(); }))
            countries << VoicesManager::UndefinedCountryCode;
        // Each country group takes its voices out of `remaining`, so a voice can appear in at most
        // one group.
        TTSVoiceList remaining = voices;

        // Example: one language with one country gets no bold heading; three languages get one
        // heading each, separated from the previous language.
        if (severalLanguages || countries.size() > 1) {
            if (i > 0)
                items.push_back(SpeechMenuItem::makeSeparator());
            items.push_back(SpeechMenuItem::heading(names.value(i), true));
        }
        for (qsizetype j = 0; j < countries.size(); ++j) {
            const QString &country = countries[j];
            const bool undefined = country == VoicesManager::UndefinedCountryCode;
            // A named country matches voices whose locale equals exactly the identifier built from
            // language and country.
            const QString identifier = undefined ? QString() : LocaleInfo::identifierFromComponents(code, country);
            TTSVoiceList members;
            for (auto it = remaining.begin(); it != remaining.end();) {
                const bool member = undefined ? (*it)->countryCode().isEmpty() : (*it)->locale() == identifier;
                if (member) {
                    members.push_back(*it);
                    it = remaining.erase(it);
                } else {
                    ++it;
                }
            }
            // Country headings appear when the language has several countries, or when only one
            // language is listed; the undefined group never gets a heading.
            if (countries.size() > 1 || !severalLanguages) {
                if (j > 0)
                    items.push_back(SpeechMenuItem::makeSeparator());
                if (!undefined)
                    items.push_back(SpeechMenuItem::heading(
                        localized(LocaleInfo::displayNameForLocaleIdentifier(identifier, locale))));
            }
            std::vector<TTSVoiceList> groups;
            std::vector<QString> headings;
            // Below the threshold the group is a single name-sorted list under a null heading,
            // which the loop at the end skips; from six voices on, it splits into female, male and
            // neuter lists, and empty ones are dropped.
            if (members.size() < GenderGroupingThreshold) {
                std::stable_sort(members.begin(), members.end(), byName);
                groups.push_back(members);
                headings.emplace_back();
            } else {
                for (const TTSVoiceGender gender : {TTSVoiceGenderFemale, TTSVoiceGenderMale, TTSVoiceGenderNeuter}) {
                    TTSVoiceList sorted = VoicesManager::sortedVoices(members, gender);
                    if (sorted.empty())
                        continue;
                    groups.push_back(sorted);
                    headings.push_back(localized(QStringLiteral("TTSVoiceGender%1").arg(quint64(gender))));
                }
            }
            for (size_t g = 0; g < groups.size(); ++g) {
                if (!headings[g].isNull())
                    items.push_back(SpeechMenuItem::heading(headings[g]));
                for (const TTSVoicePtr &voice : groups[g]) {
                    // items.size() is taken before the push, so it is the index of the item about
                    // to be added; the first matching voice wins.
                    if (menu.selectedIndex < 0 && subjectVoice && voice->voiceIdentifier() &&
                        subjectVoice->isEqual(voice->voiceIdentifier().get()))
                        menu.selectedIndex = int(items.size());
                    items.push_back(voiceItem(voice));
                }
            }
        }
    }
    // Nothing was selected, so inserting two items at the front shifts no selection; the name row
    // is a disabled heading, and its empty image locale shows the undefined-language flag.
    if (menu.selectedIndex < 0 && showMissingVoice && subjectVoice && !subjectVoice->voiceName().isEmpty()) {
        SpeechMenuItem missing = SpeechMenuItem::heading(subjectVoice->voiceName());
        missing.hasImage = true;
        items.insert(items.begin(), {missing, SpeechMenuItem::makeSeparator()});
        menu.selectedIndex = 0;
    }
    return menu;
}

OVVoiceIdentifierPtr LanguageVoiceMenus::alignedVoice(const OVVoiceIdentifierPtr &voice,
                                                      const QString &selectedCode) const
{
    // A null or uninstalled voice skips straight to the language's own voice; the result is null
    // when the language has no voice.
    const TTSVoicePtr installed = voice ? m_voices.voiceWithIdentifier(voice) : nullptr;
    if (installed && installed->languageCode() == selectedCode)
        return voice;
    const TTSLanguagePtr language = m_voices.languageForLanguageCode(selectedCode);
    const TTSVoicePtr languageVoice = language ? language->voice() : nullptr;
    return languageVoice ? languageVoice->voiceIdentifier() : nullptr;
}

void LanguageVoiceMenus::fill(QComboBox *box, const SpeechMenu &menu)
{
    // The blocker keeps clear, addItem and setCurrentIndex from emitting selection signals while
    // the box is rebuilt.
    const QSignalBlocker quiet(box);
    box->clear();
    // With a model that is not a QStandardItemModel, rows are still added but the disabled and
    // bold styling is skipped.
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    for (const SpeechMenuItem &item : menu.items) {
        if (item.separator) {
            box->insertSeparator(box->count());
            continue;
        }
        QIcon icon;
        if (item.hasImage) {
            const QImage flag = FlagsManager::menuFlagForLocaleIdentifier(
                item.imageLocale.isEmpty() ? FlagsManager::UndefinedLanguageIdentifier : item.imageLocale);
            if (!flag.isNull())
                icon = QIcon(QPixmap::fromImage(flag));
        }
        box->addItem(icon, item.title);
        const int row = box->count() - 1;
        box->setItemData(row, item.representedObject, RepresentedObjectRole);
        if (QStandardItem *entry = model ? model->item(row) : nullptr) {
            if (!item.enabled)
                entry->setFlags(entry->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            if (item.bold) {
                QFont font = box->font();
                font.setBold(true);
                entry->setFont(font);
            }
        }
    }
    // A selectedIndex of -1 leaves the box with no current item.
    box->setCurrentIndex(menu.selectedIndex);
}

QVariant LanguageVoiceMenus::representedObject(const QComboBox *box, int index)
{
    // A negative index, such as currentIndex() of an empty box, gives an invalid QVariant.
    return index >= 0 ? box->itemData(index, RepresentedObjectRole) : QVariant();
}

} // namespace orvane
