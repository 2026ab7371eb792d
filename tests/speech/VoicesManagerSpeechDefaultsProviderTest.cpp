// The voices manager and settings store as the tag analysis sees them when it
// decides the speech settings at a location.
#include <gtest/gtest.h>

#include <QLocale>

#include "VoicesTestSupport.h"
#include "app/SettingsController.h"
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/NotificationCenter.h"
#include "speech/VoicesManager.h"
#include "speech/VoicesManagerSpeechDefaultsProvider.h"
#include "tags/ControlTagClass.h"
#include "tags/LanguageTag.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsStateDirector.h"
#include "tags/VoiceTag.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

// Pins the default locale to en_US and builds a manager over three engine voices, Amy (en-us), Bob
// (en-gb) and Marie (fr-fr), with the active codes stored as fr then en.
class VoicesManagerSpeechDefaultsProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved so TearDown can restore it, because QLocale::setDefault changes the locale that
        // every later QLocale() in the test binary starts from.
        m_oldLocale = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        m_synth = makeSynthesizer(std::make_shared<TestBackend>(std::vector<BackendVoice>{
            engineVoice(QStringLiteral("Amy"), QStringLiteral("en-us"), 0),
            engineVoice(QStringLiteral("Bob"), QStringLiteral("en-gb"), 0),
            engineVoice(QStringLiteral("Marie"), QStringLiteral("fr-fr"), 0),
        }));
        m_manager = VoicesManager::create(m_store.settings.get(), m_store.center.get(), m_synth.get());
        m_store.settings->setActiveLanguageCodes({QStringLiteral("fr"), QStringLiteral("en")});
    }
    void TearDown() override
    {
        // Released first so the manager never outlives the settings store and synthesizer it was
        // given pointers into.
        m_manager.reset();
        QLocale::setDefault(m_oldLocale);
    }
    // Linear scan of the installed voices by display name; gives nullptr when no voice has that
    // name.
    OVVoiceIdentifierPtr voiceNamed(const QString &name)
    {
        for (const TTSVoicePtr &voice : m_manager->availableVoices()) {
            if (voice->name() == name)
                return voice->voiceIdentifier();
        }
        return nullptr;
    }

    QLocale m_oldLocale;
    MemorySettings m_store;
    std::unique_ptr<SpeechSynthesizer> m_synth;
    std::unique_ptr<VoicesManager> m_manager;
};

TEST_F(VoicesManagerSpeechDefaultsProviderTest, answersFromTheVoicesAndSettings)
{
    VoicesManagerSpeechDefaultsProvider provider(*m_manager);
    const TTSLanguagePtr french = m_manager->languageForLanguageCode(QStringLiteral("fr"));
    // Set on the manager's own language object; the checks below expect the provider to report
    // these same numbers, so it reads the shared object rather than a copy taken earlier.
    french->setRate(150);
    french->setVolume(0.7);

    const auto fr = provider.languageForLanguageCode(QStringLiteral("fr"));
    ASSERT_TRUE(fr);
    EXPECT_EQ(fr->languageCode, QStringLiteral("fr"));
    EXPECT_EQ(fr->voiceIdentifier, french->voice()->voiceIdentifier());
    EXPECT_EQ(fr->rate, 150);
    EXPECT_DOUBLE_EQ(fr->volume, 0.7);
    // An unknown code gives an empty result.
    EXPECT_FALSE(provider.languageForLanguageCode(QStringLiteral("xx")));
    ASSERT_TRUE(provider.defaultLanguage());
    // The default is the first active code, fr.
    EXPECT_EQ(provider.defaultLanguage()->languageCode, QStringLiteral("fr"));
    EXPECT_EQ(provider.activeLanguageCodes(), (QStringList{QStringLiteral("fr"), QStringLiteral("en")}));

    // The engine tag "en-gb" comes back as the Qt locale name "en_GB".
    EXPECT_EQ(provider.localeOfInstalledVoice(voiceNamed(QStringLiteral("Bob"))), QStringLiteral("en_GB"));
    // Both a null identifier and one that matches no installed voice give a null string, not
    // merely an empty one.
    EXPECT_TRUE(provider.localeOfInstalledVoice(nullptr).isNull());
    EXPECT_TRUE(provider.localeOfInstalledVoice(OVVoiceIdentifier::create(QStringLiteral("gone"), {}, 0, {})).isNull());

    // Toggled both ways to show that the provider reads the setting on each call.
    m_store.settings->setIsUsingAutoLanguageDetectionOnTheFly(false);
    EXPECT_FALSE(provider.isUsingAutoLanguageDetectionOnTheFly());
    m_store.settings->setIsUsingAutoLanguageDetectionOnTheFly(true);
    EXPECT_TRUE(provider.isUsingAutoLanguageDetectionOnTheFly());
}

TEST_F(VoicesManagerSpeechDefaultsProviderTest, speechSettingsOfATaggedText)
{
    // The built-in tag classes must be registered before any tagged text is analysed.
    ControlTagClass::registerBuiltInClasses();
    VoicesManagerSpeechDefaultsProvider provider(*m_manager);
    auto director = std::make_shared<TagsStateDirector>();
    director->setIsTagsEnabled(true);
    AttributedString text;
    const std::shared_ptr<ControlTag> voice =
        std::make_shared<VoiceTag>(voiceNamed(QStringLiteral("Bob")), ControlTagScopeGlobal);
    const std::shared_ptr<ControlTag> language = std::make_shared<LanguageTag>(QStringLiteral("en"), ControlTagScopeGlobal);
    // Both tags get the director, which has tags enabled, and go in as attachments ahead of
    // "Hello", so the analysed location at the end of the text lies within the scope of both
    // global tags.
    for (const std::shared_ptr<ControlTag> &tag : {voice, language}) {
        tag->setTagsStateDirector(director);
        text.append(AttributedString::withAttachment(tag));
    }
    text.append(AttributedString(QStringLiteral("Hello")));

    // British Bob speaks the tagged English.
    const SpeechAttributes attributes = TagsAnalysis::speechAttributesForLocation(text, text.length(), provider);
    EXPECT_EQ(attributes.languageCode, QStringLiteral("en"));
    EXPECT_EQ(attributes.voiceIdentifier, voiceNamed(QStringLiteral("Bob")));
    // With no rate tag in the text, the rate falls back to the English language's setting.
    EXPECT_EQ(attributes.rate, m_manager->languageForLanguageCode(QStringLiteral("en"))->rate());
}

TEST_F(VoicesManagerSpeechDefaultsProviderTest, detectsAmongTheAllowedLanguages)
{
    VoicesManagerSpeechDefaultsProvider provider(*m_manager);
    const QString french = QStringLiteral("Le petit chat dort tranquillement sur le canapé du salon depuis ce matin.");
    // Only the active codes, fr and en, are candidates, and a sentence this long gives the
    // detector enough text to settle on fr.
    EXPECT_EQ(provider.languageCodeForString(french, 5, provider.activeLanguageCodes()), QStringLiteral("fr"));
    // An empty string gives an empty code.
    EXPECT_TRUE(provider.languageCodeForString(QString(), 0, provider.activeLanguageCodes()).isEmpty());
}

} // namespace
