/*
 * Builds the groups of the tags palette and keeps their child lists. The file-local builders make
 * one group each: the document's custom templates, the fixed built-in tags, the active languages
 * with their flags, and the installed voices nested by language, country and sometimes gender.
 * tagsGroupEntityForIndexType picks a builder by group type and falls back to the application's
 * voices manager when none is given. A group's children live in an optional list that the
 * constructor leaves unset for an empty input. insertTagEntity and appendChild create the list on
 * demand, while removeTagEntity and replaceByTagEntities do nothing until it exists.
 */
#include "tagpanel/TagEntitiesGroup.h"

#include "app/controller/AppController.h"
#include "platform/foundation/Localization.h"
#include "platform/speech/LocaleInfo.h"
#include "speech/TTSLanguage.h"
#include "speech/TTSVoice.h"
#include "speech/VoicesManager.h"
#include "tags/ChapterTag.h"
#include "tags/ControlTagImagesManager.h"
#include "tags/ControlTagScope.h"
#include "tags/CustomTagTemplate.h"
#include "tags/FlagsManager.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TagEntity.h"
#include "tags/TextModeTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

#include <algorithm>

namespace orvane {

using platform::LocaleInfo;
using platform::localized;

namespace {

constexpr uint64_t FullSize = 100;

// An explicit manager wins, then the application controller's. The result is null when neither
// exists; callers then build a language group with no entries and a voice group with only its
// label.
VoicesManager *voicesOrDefault(VoicesManager *voices)
{
    if (voices)
        return voices;
    AppController *app = AppController::appController();
    return app ? app->voicesManager() : nullptr;
}

std::shared_ptr<TagEntity> makeEntry(const ControlTagClass &tagClass, const QString &label, const QImage &image,
                                     const TagValue &value)
{
    auto entry = std::make_shared<TagEntity>();
    entry->setControlTagClass(&tagClass);
    entry->setLabel(label);
    entry->setPanelImage(image);
    // Every palette entry gets the same drag image size, FullSize (100).
    entry->setDragImageSize(FullSize);
    entry->setTagValue(value);
    return entry;
}

QImage paletteArtwork(const QString &name)
{
    return ControlTagImagesManager::artworkNamed(name).toImage();
}

QImage flagOfLanguage(const TTSLanguagePtr &language)
{
    // A null language, a language without a voice, or a voice with an empty locale all fall back
    // to the generic flag from std::nullopt.
    const TTSVoicePtr voice = language ? language->voice() : nullptr;
    if (!voice || voice->locale().isEmpty())
        return FlagsManager::menuFlagForLocale(std::nullopt);
    return FlagsManager::menuFlagForLocaleIdentifier(voice->locale());
}

std::shared_ptr<TagEntitiesGroup> labelledGroup(const QList<TagsGroupChild> &children, const QString &label)
{
    auto group = std::make_shared<TagEntitiesGroup>(children);
    group->setLabel(label);
    return group;
}

// The templates go in as the group's entities in list order. Copying the shared_ptrs shares the
// template objects themselves, so later edits to a template show in the palette.
std::shared_ptr<TagEntitiesGroup> customGroup(const QList<std::shared_ptr<CustomTagTemplate>> &templates)
{
    QList<TagsGroupChild> children;
    for (const auto &tagTemplate : templates)
        children.append({tagTemplate, nullptr});
    return labelledGroup(children, localized(QStringLiteral("CustomTagsGroup")));
}

std::shared_ptr<TagEntitiesGroup> defaultGroup()
{
    // Six fixed entries in this order, each with its class, localized label, artwork and starting
    // tag value.
    const QList<TagsGroupChild> children{
        {makeEntry(ChapterTag::staticTagClass(), localized(QStringLiteral("ChapterTagLabel")),
                   paletteArtwork(QStringLiteral("TagBarChapterTag")), TagValue()),
         nullptr},
        {makeEntry(TextModeTag::staticTagClass(), localized(QStringLiteral("TextModeTagLabel")),
                   paletteArtwork(QStringLiteral("TagBarTextModeTag")), TagValue::fromBool(true)),
         nullptr},
        {makeEntry(RateTag::staticTagClass(), localized(QStringLiteral("RateTagLabel")),
                   paletteArtwork(QStringLiteral("TagBarRateTag")), TagValue::fromReal(RateTagValueMedium)),
         nullptr},
        {makeEntry(VolumeTag::staticTagClass(), localized(QStringLiteral("VolumeTagLabel")),
                   paletteArtwork(QStringLiteral("TagBarVolumeTag")), TagValue::fromReal(VolumeTagValueMedium)),
         nullptr},
        {makeEntry(SilenceTag::staticTagClass(), localized(QStringLiteral("SilenceTagLabel")),
                   paletteArtwork(QStringLiteral("TagBarSilenceTag")), TagValue::fromInteger(1000)),
         nullptr},
        {makeEntry(SkipTextTag::staticTagClass(), localized(QStringLiteral("SkipTextTagLabel")),
                   paletteArtwork(QStringLiteral("Tag_DoNotRead_Global")), TagValue::fromBool(true)),
         nullptr},
    };
    return labelledGroup(children, localized(QStringLiteral("DefaultTagsGroup")));
}

std::shared_ptr<TagEntitiesGroup> languageGroup(VoicesManager *voices)
{
    QList<std::shared_ptr<TagEntity>> entries;
    const QString locale = LocaleInfo::currentLocaleIdentifier();
    // Without a voices manager the group is still returned, labelled, with no entries.
    if (voices) {
        for (const TTSLanguagePtr &language : voices->activeLanguages()) {
            const QString code = language->languageCode();
            const QString name = LocaleInfo::capitalized(LocaleInfo::displayNameForLanguageCode(code, locale));
            // The language code is kept as the tag value; the visible label is the capitalized
            // display name in the current locale, with a leading space.
            entries.append(makeEntry(LanguageTag::staticTagClass(), QStringLiteral(" ") + name,
                                     flagOfLanguage(language), TagValue::fromString(code)));
        }
    }
    // Sorting uses the full labels. Since every label carries the same leading space, the order
    // follows the display names; stable_sort keeps activeLanguages order for equal names.
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return LocaleInfo::localizedStandardCompare(a->label(), b->label()) < 0;
    });
    QList<TagsGroupChild> children;
    for (const auto &entry : entries)
        children.append({entry, nullptr});
    return labelledGroup(children, localized(QStringLiteral("LanguageTagsGroup")));
}

std::shared_ptr<TagEntity> voiceEntry(const TTSVoicePtr &voice)
{
    return makeEntry(VoiceTag::staticTagClass(), voice->name(),
                     ControlTagImagesManager::voiceTagImageForVoiceIdentifier(voice->voiceIdentifier(),
                                                                              ControlTagScopeGlobal, FullSize,
                                                                              false, false),
                     TagValue::fromObject(std::const_pointer_cast<OVVoiceIdentifier>(voice->voiceIdentifier())));
}

// The entries of one country: flat up to five voices, else by gender.
QList<TagsGroupChild> countryContent(const TTSVoiceList &voices)
{
    QList<TagsGroupChild> content;
    if (qsizetype(voices.size()) <= TagEntitiesGroup::MaxVoicesWithoutGenderGroups) {
        TTSVoiceList sorted = voices;
        std::stable_sort(sorted.begin(), sorted.end(), [](const TTSVoicePtr &a, const TTSVoicePtr &b) {
            return LocaleInfo::localizedStandardCompare(a->name(), b->name()) < 0;
        });
        for (const TTSVoicePtr &voice : sorted)
            content.append({voiceEntry(voice), nullptr});
        return content;
    }
    // With too many voices for a flat list, the voices are split into subgroups in the fixed order
    // female, male, neuter, each sorted by VoicesManager::sortedVoices. A gender with no voices
    // gets no subgroup. The label key carries the gender's numeric value.
    for (TTSVoiceGender gender : {TTSVoiceGenderFemale, TTSVoiceGenderMale, TTSVoiceGenderNeuter}) {
        const TTSVoiceList ofGender = VoicesManager::sortedVoices(voices, gender);
        if (ofGender.empty())
            continue;
        QList<TagsGroupChild> entries;
        for (const TTSVoicePtr &voice : ofGender)
            entries.append({voiceEntry(voice), nullptr});
        content.append(
            {nullptr, labelledGroup(entries, localized(QStringLiteral("TTSVoiceGender%1").arg(qint64(gender))))});
    }
    return content;
}

std::shared_ptr<TagEntitiesGroup> voiceGroup(VoicesManager *voices)
{
    auto group = labelledGroup({}, localized(QStringLiteral("VoiceTagsGroup")));
    if (!voices)
        return group;
    const QString locale = LocaleInfo::currentLocaleIdentifier();
    QStringList codes;
    QStringList names;
    const QStringList available = voices->availableLanguageCodes();
    VoicesManager::sortLanguageCodesByDisplayName(available, locale, &codes, &names);
    // Each iteration builds one language group. Its content is country subgroups when the language
    // has several countries, or the voice entries directly when it has one.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString &languageCode = codes[i];
        TTSVoiceList pool = voices->voicesForLanguageCode(languageCode);
        QStringList countries;
        VoicesManager::sortCountryCodesByDisplayNameForVoices(pool, locale, &countries);
        // Voices without a country are collected under the UndefinedCountryCode marker, always
        // placed after the sorted countries.
        if (std::any_of(pool.begin(), pool.end(), [](const TTSVoicePtr &v) { return v->countryCode().isEmpty(); }))
            countries.append(TagEntitiesGroup::UndefinedCountryCode);
        // The full list is kept here because pool shrinks below as each country takes its voices.
        const TTSVoiceList allVoices = pool;

        QList<TagsGroupChild> content;
        for (const QString &country : countries) {
            const bool undefined = country == TagEntitiesGroup::UndefinedCountryCode;
            const QString identifier = undefined ? QString() : LocaleInfo::identifierFromComponents(languageCode, country);
            TTSVoiceList members;
            TTSVoiceList rest;
            // Each country takes its matching voices out of the pool, and only the rest go on to
            // later countries, so a voice lands in the first country that matches. For example, a
            // pool of 3 voices where 2 match the first country leaves 1 for the next.
            for (const TTSVoicePtr &voice : pool) {
                const bool member = undefined ? voice->countryCode().isEmpty() : voice->locale() == identifier;
                (member ? members : rest).push_back(voice);
            }
            pool = rest;
            const QList<TagsGroupChild> entries = countryContent(members);
            if (entries.isEmpty())
                continue;
            // Only with more than one country does each country get its own labelled subgroup. An
            // undefined-country subgroup is named after its first member's locale.
            if (countries.size() > 1) {
                const QString localeOfCountry = undefined ? members.front()->locale() : identifier;
                content.append({nullptr, labelledGroup(entries, LocaleInfo::displayNameForLocaleIdentifier(
                                                                    localeOfCountry, locale))});
            } else {
                // With a single country this loop runs once, so this assignment is the whole
                // content.
                content = entries;
            }
        }
        // A language whose countries produced no entries gets no group.
        if (content.isEmpty())
            continue;
        QString label = names.value(i);
        // When the manager offers just one language with one country, the label names the full
        // locale (language plus country) instead of the bare language.
        if (codes.size() == 1 && countries.size() == 1) {
            const QString full = countries.front() == TagEntitiesGroup::UndefinedCountryCode
                                     ? allVoices.front()->locale()
                                     : LocaleInfo::identifierFromComponents(languageCode, countries.front());
            label = LocaleInfo::displayNameForLocaleIdentifier(full, locale);
        }
        group->appendChild({nullptr, labelledGroup(content, label)});
    }
    return group;
}

} // namespace

TagEntitiesGroup::TagEntitiesGroup(const QList<TagsGroupChild> &children)
{
    // An empty input leaves the list unset rather than empty; removeTagEntity and
    // replaceByTagEntities then have nothing to act on.
    if (!children.isEmpty())
        m_children = children;
}

void TagEntitiesGroup::insertTagEntity(const std::shared_ptr<TagEntity> &entity, qsizetype index)
{
    if (!m_children)
        m_children.emplace();
    // The index is clamped to the list bounds: with 3 children, index 7 inserts at 3 (the end) and
    // index -2 at 0.
    m_children->insert(std::clamp<qsizetype>(index, 0, m_children->size()), TagsGroupChild{entity, nullptr});
}

void TagEntitiesGroup::appendChild(const TagsGroupChild &child)
{
    if (!m_children)
        m_children.emplace();
    m_children->append(child);
}

void TagEntitiesGroup::removeTagEntity(const TagEntity *entity)
{
    if (!m_children)
        return;
    // Only entity rows are compared, never subgroup rows, and every occurrence of the entity is
    // removed.
    m_children->removeIf([entity](const TagsGroupChild &child) { return !child.group && child.entity.get() == entity; });
}

void TagEntitiesGroup::replaceByTagEntities(const QList<std::shared_ptr<TagEntity>> &entities)
{
    // An unset list stays unset, so replacement only affects groups that already hold children.
    if (!m_children)
        return;
    m_children->clear();
    for (const auto &entity : entities)
        m_children->append({entity, nullptr});
}

qsizetype TagEntitiesGroup::indexOfEntity(const TagEntity *entity) const
{
    // A null entity returns -1 at once. Subgroup rows carry a null entity, so they can never
    // match.
    if (!m_children || !entity)
        return -1;
    for (qsizetype i = 0; i < m_children->size(); ++i)
        if (m_children->at(i).entity.get() == entity)
            return i;
    return -1;
}

std::shared_ptr<TagEntitiesGroup>
TagEntitiesGroup::tagsGroupEntityForIndexType(quint64 indexType,
                                              const QList<std::shared_ptr<CustomTagTemplate>> &templates,
                                              VoicesManager *voices)
{
    // The custom and default groups ignore voices. An unknown index type yields a null group.
    switch (indexType) {
    case TagsGroupIndexTypeCustom:
        return customGroup(templates);
    case TagsGroupIndexTypeDefault:
        return defaultGroup();
    case TagsGroupIndexTypeLanguage:
        return languageGroup(voicesOrDefault(voices));
    case TagsGroupIndexTypeVoice:
        return voiceGroup(voicesOrDefault(voices));
    default:
        return nullptr;
    }
}

void TagEntitiesGroup::updatePanelImageForTagEntity(TagEntity &entity, quint64 indexType, VoicesManager *voices)
{
    // Only language entries have images that depend on the voices; other types keep their image.
    if (indexType != TagsGroupIndexTypeLanguage)
        return;
    voices = voicesOrDefault(voices);
    // The tag value holds the language code. An unknown code, or no voices manager, gives a null
    // language and so the generic flag.
    const QString code = entity.tagValue().toString();
    entity.setPanelImage(flagOfLanguage(voices ? voices->languageForLanguageCode(code) : nullptr));
}

} // namespace orvane
