// The voices manager over a chosen voice list and a settings store in memory:
// languages and their repaired default voices, active languages, lookups, voice
// menus and sorting.
#include <gtest/gtest.h>

#include <QLocale>

#include <thread>

#include "VoicesTestSupport.h"
#include "app/SettingsController.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/speech/LocaleInfo.h"
#include "speech/VoicesManager.h"
#include "speech/VoicesManagerTagVoicesProvider.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

/// Gender 0 gives one neuter voice; 1 and 2 give a voice and its variant of the other gender.
std::vector<BackendVoice> standardVoices()
{
    // Ten engine voices. The tags en-us, en-gb and en all count as English, and Nobody has no
    // locale at all.
    return {
        engineVoice(QStringLiteral("Amy"), QStringLiteral("en-us"), 1),  // Amy, Amy Female
        engineVoice(QStringLiteral("Bea"), QStringLiteral("en-us"), 2),  // Bea, Bea Male
        engineVoice(QStringLiteral("Cy"), QStringLiteral("en-us"), 0),
        engineVoice(QStringLiteral("Dot"), QStringLiteral("en-us"), 0),
        engineVoice(QStringLiteral("Bob"), QStringLiteral("en-gb"), 0),
        engineVoice(QStringLiteral("Enzo"), QStringLiteral("en"), 0),
        engineVoice(QStringLiteral("Hans"), QStringLiteral("de"), 0),
        engineVoice(QStringLiteral("Marie"), QStringLiteral("fr-fr"), 0),
        engineVoice(QStringLiteral("Albert"), QStringLiteral("fr-fr"), 0),
        engineVoice(QStringLiteral("Nobody"), QString(), 0),
    };
}

// Same locale pinning as the provider tests; use() lets a test swap in its own voice list while
// the settings store stays the same.
class VoicesManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldLocale = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        use(standardVoices());
    }
    void TearDown() override
    {
        m_manager.reset();
        QLocale::setDefault(m_oldLocale);
    }

    void use(std::vector<BackendVoice> voices)
    {
        // The old manager points at the old synthesizer, so it goes before that synthesizer is
        // replaced.
        m_manager.reset();
        m_backend = std::make_shared<TestBackend>(std::move(voices));
        m_synth = makeSynthesizer(m_backend);
        m_manager = VoicesManager::create(m_store.settings.get(), m_store.center.get(), m_synth.get());
    }
    SettingsController &settings() { return *m_store.settings; }
    TTSVoicePtr voiceNamed(const QString &name)
    {
        for (const TTSVoicePtr &voice : m_manager->availableVoices()) {
            if (voice->name() == name)
                return voice;
        }
        return nullptr;
    }
    /// The language of the synthesizer's own default voice.
    QString systemLanguage() { return LocaleInfo::languageCode(m_synth->defaultVoice()->localeIdentifier); }
    static QStringList codes(const std::vector<TTSLanguagePtr> &languages)
    {
        QStringList out;
        for (const TTSLanguagePtr &language : languages)
            out << language->languageCode();
        return out;
    }
    // Separators show as "---" and disabled items such as headings get a "#" prefix, so the
    // expected lists show the menu structure as well as the titles.
    static QStringList titles(const MenuModel &menu)
    {
        QStringList out;
        for (const MenuModel::Item &item : menu.items)
            out << (item.isSeparator() ? QStringLiteral("---") : item.enabled ? item.title : QLatin1Char('#') + item.title);
        return out;
    }

    QLocale m_oldLocale;
    MemorySettings m_store;
    std::shared_ptr<TestBackend> m_backend;
    std::unique_ptr<SpeechSynthesizer> m_synth;
    std::unique_ptr<VoicesManager> m_manager;
};

} // namespace

TEST_F(VoicesManagerTest, needsASettingsStore)
{
    // Without a settings store no manager is made.
    EXPECT_FALSE(VoicesManager::create(nullptr, m_store.center.get(), m_synth.get()));
}

TEST_F(VoicesManagerTest, languagesPerCodeWithLookups)
{
    const auto languages = m_manager->availableLanguages();
    QStringList all = codes(languages);
    all.sort();
    EXPECT_EQ(all, (QStringList{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")}));
    // Pointer equality: repeated calls hand out the same language objects rather than fresh ones.
    EXPECT_EQ(m_manager->availableLanguages(), languages); // the same shared objects
    EXPECT_EQ(m_manager->availableLanguageCodes().size(), 3);
    EXPECT_EQ(m_manager->languageForLanguageCode(QStringLiteral("de"))->displayName(), QStringLiteral("German"));
    EXPECT_FALSE(m_manager->languageForLanguageCode(QStringLiteral("xx")));
    // Eight English voices: Amy, Amy Female, Bea, Bea Male, Cy and Dot from en-us, Bob from en-gb,
    // and Enzo from plain en.
    EXPECT_EQ(m_manager->voicesForLanguageCode(QStringLiteral("en")).size(), 8u);
    EXPECT_TRUE(m_manager->voicesForLanguageCode(QString()).empty());
    // A voice without a locale is installed but speaks no language.
    ASSERT_TRUE(voiceNamed(QStringLiteral("Nobody")));
    EXPECT_TRUE(voiceNamed(QStringLiteral("Nobody"))->languageCode().isEmpty());
}

TEST_F(VoicesManagerTest, activeLanguagesDropUnknownCodesAndStoreTheList)
{
    settings().setActiveLanguageCodes({QStringLiteral("fr"), QStringLiteral("xx"), QStringLiteral("en")});
    int posted = 0;
    // Registered after the stored list is set, so only the manager's own repair write is counted.
    m_store.center->addObserver(this, SettingsController::ActiveLanguagesDidChangeNotification, nullptr,
                                [&](const Notification &) { ++posted; });
    EXPECT_EQ(codes(m_manager->activeLanguages()), (QStringList{QStringLiteral("fr"), QStringLiteral("en")}));
    EXPECT_EQ(settings().activeLanguageCodes(), (QStringList{QStringLiteral("fr"), QStringLiteral("en")}));
    // Dropping xx changes the list, so it is written back exactly once.
    EXPECT_EQ(posted, 1);
    // The stored list is valid now: asking again writes nothing.
    m_manager->activeLanguages();
    EXPECT_EQ(posted, 1);
    // The default language is the first active code after repair.
    EXPECT_EQ(m_manager->defaultLanguage()->languageCode(), QStringLiteral("fr"));
    EXPECT_TRUE(m_manager->languageForLanguageCode(QStringLiteral("fr"))->isActive());
    EXPECT_FALSE(m_manager->languageForLanguageCode(QStringLiteral("de"))->isActive());
    m_store.center->removeObserver(this);
}

TEST_F(VoicesManagerTest, withoutActiveCodesTheSystemVoiceLanguageIsActive)
{
    // An empty active list is replaced by the language of the synthesizer's default voice, and
    // that replacement is stored as well.
    settings().setActiveLanguageCodes({});
    EXPECT_EQ(codes(m_manager->activeLanguages()), QStringList{systemLanguage()});
    EXPECT_EQ(settings().activeLanguageCodes(), QStringList{systemLanguage()});
    EXPECT_EQ(m_manager->defaultLanguage()->languageCode(), systemLanguage());
    EXPECT_EQ(m_manager->defaultVoice(), m_manager->defaultLanguage()->voice());
}

TEST_F(VoicesManagerTest, uninstalledDefaultVoicesAreRepaired)
{
    // This identifier matches no installed voice; it is stored as the default for two different
    // languages.
    const OVVoiceIdentifierPtr gone = OVVoiceIdentifier::create(QStringLiteral("espeak-ng:gone"), QStringLiteral("espk"), 1, QStringLiteral("Gone"));
    const QString system = systemLanguage();
    // Chosen so that the second language always differs from the system one.
    const QString other = system == QStringLiteral("fr") ? QStringLiteral("de") : QStringLiteral("fr");
    settings().setDefaultVoiceID(gone, system);
    settings().setDefaultVoiceID(gone, other);
    const OVVoiceIdentifierPtr kept = voiceNamed(QStringLiteral("Hans"))->voiceIdentifier();
    // German keeps a valid stored default, but only when German is not one of the two languages
    // being broken.
    if (system != QStringLiteral("de") && other != QStringLiteral("de"))
        settings().setDefaultVoiceID(kept, QStringLiteral("de"));

    // Looked up by the synthesizer's own voice identifier alone.
    const TTSVoicePtr systemVoice = m_manager->voiceWithIdentifier(
        OVVoiceIdentifier::create(m_synth->defaultVoice()->identifier, QString(), 0, QString()));
    ASSERT_TRUE(systemVoice);
    // The system language is repaired to the synthesizer's default voice, and that choice is
    // written back to the settings.
    EXPECT_EQ(m_manager->languageForLanguageCode(system)->voice(), systemVoice);
    EXPECT_TRUE(OVVoiceIdentifier::equal(settings().defaultVoiceIDForLanguageCode(system), systemVoice->voiceIdentifier()));
    // Another language gets a voice of its own, stored as well.
    const TTSVoicePtr replacement = m_manager->languageForLanguageCode(other)->voice();
    ASSERT_TRUE(replacement);
    EXPECT_EQ(replacement->languageCode(), other);
    EXPECT_TRUE(OVVoiceIdentifier::equal(settings().defaultVoiceIDForLanguageCode(other), replacement->voiceIdentifier()));
    if (system != QStringLiteral("de") && other != QStringLiteral("de"))
        EXPECT_EQ(m_manager->languageForLanguageCode(QStringLiteral("de"))->voice()->name(), QStringLiteral("Hans"));
}

TEST_F(VoicesManagerTest, ratesAndVolumesFromTheSettings)
{
    // Per-language overrides; French has none and the test expects it to report a rate of 180 and
    // a volume of 1.0.
    settings().setDefaultRate(250, QStringLiteral("de"));
    settings().setDefaultVolume(0.25, QStringLiteral("de"));
    EXPECT_EQ(m_manager->languageForLanguageCode(QStringLiteral("de"))->rate(), 250);
    EXPECT_EQ(m_manager->languageForLanguageCode(QStringLiteral("de"))->volume(), 0.25);
    EXPECT_EQ(m_manager->languageForLanguageCode(QStringLiteral("fr"))->rate(), 180);
    EXPECT_EQ(m_manager->languageForLanguageCode(QStringLiteral("fr"))->volume(), 1.0);
}

TEST_F(VoicesManagerTest, voiceWithIdentifierPrefersTheSystemIdentifier)
{
    const TTSVoicePtr amy = voiceNamed(QStringLiteral("Amy"));
    const TTSVoicePtr bob = voiceNamed(QStringLiteral("Bob"));
    // Amy's system identifier combined with Bob's synthesizer number; the lookup returns Amy, so
    // the system identifier wins over the number.
    const auto mixed = OVVoiceIdentifier::create(amy->voiceIdentifier()->cocoaVoiceId(), QStringLiteral("espk"),
                                                 bob->voiceIdentifier()->synthesizerVoiceId(), QString());
    EXPECT_EQ(m_manager->voiceWithIdentifier(mixed), amy);
    // With no system identifier, the engine code and Bob's number still find Bob.
    const auto byNumber = OVVoiceIdentifier::create(QString(), QStringLiteral("espk"), bob->voiceIdentifier()->synthesizerVoiceId(), QString());
    EXPECT_EQ(m_manager->voiceWithIdentifier(byNumber), bob);
    // An identifier that matches nothing gives null, and so does nullptr.
    EXPECT_FALSE(m_manager->voiceWithIdentifier(
        OVVoiceIdentifier::create(QStringLiteral("espeak-ng:none"), QStringLiteral("espk"), 3, QString())));
    EXPECT_FALSE(m_manager->voiceWithIdentifier(nullptr));
}

TEST_F(VoicesManagerTest, noVoicesAtAll)
{
    // With no voices, the stored active code en cannot be met, so the stored list is emptied and
    // there is no default.
    use({});
    settings().setActiveLanguageCodes({QStringLiteral("en")});
    EXPECT_TRUE(m_manager->availableVoices().empty());
    EXPECT_TRUE(m_manager->availableLanguages().empty());
    EXPECT_TRUE(m_manager->activeLanguages().empty());
    EXPECT_TRUE(settings().activeLanguageCodes().isEmpty());
    EXPECT_FALSE(m_manager->defaultLanguage());
    EXPECT_FALSE(m_manager->defaultVoice());
    EXPECT_TRUE(m_manager->menuWithVoicesForTTSLanguage(nullptr).isEmpty());
}

TEST_F(VoicesManagerTest, reloadPostsAndRebuildsLanguages)
{
    // Kept so the test can compare it against the object rebuilt after the reload.
    const TTSLanguagePtr before = m_manager->languageForLanguageCode(QStringLiteral("en"));
    int posted = 0;
    // Filtered on the manager as sender.
    m_store.center->addObserver(this, VoicesManager::VoicesListDidChangeNotification, m_manager.get(),
                                [&](const Notification &) { ++posted; });
    EXPECT_FALSE(m_manager->languageForLanguageCode(QStringLiteral("ja")));
    std::vector<BackendVoice> voices = standardVoices();
    voices.push_back(engineVoice(QStringLiteral("Kaori"), QStringLiteral("ja"), 0));
    // The backend now has a Japanese voice, but the manager picks it up only when reloadVoicesList
    // runs.
    m_backend->setVoices(voices);
    m_manager->reloadVoicesList();
    EXPECT_EQ(posted, 1);
    // The reload builds new language objects, so pointers held from before it no longer match.
    EXPECT_NE(m_manager->languageForLanguageCode(QStringLiteral("en")), before);
    EXPECT_TRUE(m_manager->languageForLanguageCode(QStringLiteral("ja")));
    m_store.center->removeObserver(this);
}

TEST_F(VoicesManagerTest, menuOfOneCountryIsFlat)
{
    // Both French voices are fr-fr, a single country, so the menu is a flat list in name order
    // with no headings.
    const MenuModel menu = m_manager->menuWithVoicesForTTSLanguage(m_manager->languageForLanguageCode(QStringLiteral("fr")));
    EXPECT_EQ(titles(menu), (QStringList{QStringLiteral("Albert"), QStringLiteral("Marie")}));
    const MenuModel::Item &item = menu.items.front();
    // Each item carries its voice's locale for the image and the voice identifier as its
    // represented object.
    EXPECT_EQ(item.imageLocale, QStringLiteral("fr_FR"));
    EXPECT_TRUE(OVVoiceIdentifier::equal(item.representedObject.value<OVVoiceIdentifierPtr>(),
                                         voiceNamed(QStringLiteral("Albert"))->voiceIdentifier()));
    // Voices without a country alone: still no heading.
    EXPECT_EQ(titles(m_manager->menuWithVoicesForTTSLanguage(m_manager->languageForLanguageCode(QStringLiteral("de")))),
              QStringList{QStringLiteral("Hans")});
}

TEST_F(VoicesManagerTest, menuGroupsCountriesAndGenders)
{
    // English spans GB, US and no country: each country gets a disabled heading and a separator
    // after its block, US voices are split under disabled gender subheadings, and Enzo, who has no
    // country, comes last with no heading.
    const MenuModel menu = m_manager->menuWithVoicesForTTSLanguage(m_manager->languageForLanguageCode(QStringLiteral("en")));
    const QString female = QLatin1Char('#') + localized(QStringLiteral("TTSVoiceGender0"));
    const QString male = QLatin1Char('#') + localized(QStringLiteral("TTSVoiceGender1"));
    const QString neuter = QLatin1Char('#') + localized(QStringLiteral("TTSVoiceGender2"));
    EXPECT_EQ(titles(menu), (QStringList{
                                QStringLiteral("#English (United Kingdom)"), QStringLiteral("Bob"), QStringLiteral("---"),
                                QStringLiteral("#English (United States)"), female, QStringLiteral("Amy Female"),
                                QStringLiteral("Bea"), male, QStringLiteral("Amy"), QStringLiteral("Bea Male"), neuter,
                                QStringLiteral("Cy"), QStringLiteral("Dot"), QStringLiteral("---"), QStringLiteral("Enzo")}));
    EXPECT_EQ(localized(QStringLiteral("TTSVoiceGender0")), QStringLiteral("Female"));
}

TEST_F(VoicesManagerTest, sorting)
{
    const TTSVoiceList voices = m_manager->availableVoices();
    QStringList names;
    // Only the female voices are kept: Amy's female variant and Bea.
    for (const TTSVoicePtr &voice : VoicesManager::sortedVoices(voices, TTSVoiceGenderFemale))
        names << voice->name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Amy Female"), QStringLiteral("Bea")}));

    QStringList countries;
    // Country codes of all voices, ordered by their en_US display names France, United Kingdom,
    // United States; Enzo, Hans and Nobody have no country and add nothing.
    VoicesManager::sortCountryCodesByDisplayNameForVoices(voices, QStringLiteral("en_US"), &countries);
    EXPECT_EQ(countries, (QStringList{QStringLiteral("FR"), QStringLiteral("GB"), QStringLiteral("US")}));
    // A null output list is accepted.
    VoicesManager::sortCountryCodesByDisplayNameForVoices(voices, QStringLiteral("en_US"), nullptr); // nothing to do

    QStringList sortedCodes, displayNames;
    // Ordered by the German display names, with both outputs filled in the same order.
    VoicesManager::sortLanguageCodesByDisplayName({QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("en")},
                                                  QStringLiteral("de_DE"), &sortedCodes, &displayNames);
    EXPECT_EQ(sortedCodes, (QStringList{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")}));
    EXPECT_EQ(displayNames, (QStringList{QStringLiteral("Deutsch"), QStringLiteral("Englisch"), QStringLiteral("Französisch")}));
    QStringList namesOnly;
    // Either output may be null.
    VoicesManager::sortLanguageCodesByDisplayName({QStringLiteral("fr"), QStringLiteral("de")}, QStringLiteral("en_US"), nullptr,
                                                  &namesOnly);
    EXPECT_EQ(namesOnly, (QStringList{QStringLiteral("French"), QStringLiteral("German")}));
}

TEST_F(VoicesManagerTest, repairsFromAnotherThreadAreWrittenOnTheMainThread)
{
    // The worker gets the repaired list back at once, but the stored list changes only after the
    // main thread processes events, so the check polls with waitFor.
    settings().setActiveLanguageCodes({QStringLiteral("xx"), QStringLiteral("de")});
    QStringList fromWorker;
    std::thread worker([&] { fromWorker = codes(m_manager->activeLanguages()); });
    worker.join();
    EXPECT_EQ(fromWorker, QStringList{QStringLiteral("de")});
    EXPECT_TRUE(waitFor([&] { return settings().activeLanguageCodes() == QStringList{QStringLiteral("de")}; }));
}

TEST_F(VoicesManagerTest, answersTheTagClasses)
{
    settings().setActiveLanguageCodes({QStringLiteral("fr"), QStringLiteral("de")});
    VoicesManagerTagVoicesProvider provider(*m_manager);
    EXPECT_EQ(provider.defaultLanguageCode(), QStringLiteral("fr"));
    EXPECT_EQ(provider.defaultVoiceIdentifier(), m_manager->languageForLanguageCode(QStringLiteral("fr"))->voice()->voiceIdentifier());
    EXPECT_EQ(provider.installedVoiceName(voiceNamed(QStringLiteral("Bob"))->voiceIdentifier()), QStringLiteral("Bob"));
    EXPECT_TRUE(provider.installedVoiceName(nullptr).isNull());
    // French voices all carry FR. Hans has no country, which gives an empty but non-null string,
    // and an unknown code gives a null string.
    EXPECT_EQ(provider.countryCodeForLanguageCode(QStringLiteral("fr")), QStringLiteral("FR"));
    EXPECT_TRUE(provider.countryCodeForLanguageCode(QStringLiteral("de")).isEmpty());
    EXPECT_FALSE(provider.countryCodeForLanguageCode(QStringLiteral("de")).isNull());
    EXPECT_TRUE(provider.countryCodeForLanguageCode(QStringLiteral("xx")).isNull());
}

TEST_F(VoicesManagerTest, observersOfTheRepairsSeeTheSharedLanguages)
{
    std::vector<TTSLanguagePtr> seenByObserver;
    // Fires during the repair of default voices; the test expects the observer to see the same
    // language objects that later calls return.
    m_store.center->addObserver(this, SettingsController::DefaultSpeechAttributeDidChangeNotification, nullptr,
                                [&](const Notification &) { seenByObserver = m_manager->availableLanguages(); });
    const auto languages = m_manager->availableLanguages();
    EXPECT_EQ(seenByObserver, languages);
    m_store.center->removeObserver(this);
}
