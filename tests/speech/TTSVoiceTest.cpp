// Installed voices, the default voice, spoken-language records and locale names.
#include <gtest/gtest.h>

#include <QLocale>

#include "VoicesTestSupport.h"
#include "platform/speech/LocaleInfo.h"
#include "speech/TTSLanguage.h"
#include "speech/TTSUtils.h"
#include "speech/TTSVoice.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

// Builds a description with a fixed synthesizer number 7 and age 30. The creator code defaults to
// "espk", and the language code is taken from the locale through LocaleInfo.
SpeechVoiceDescription description(const QString &name, const QString &locale, int16_t gender = SpeechVoiceDescriptionMale,
                                   const QString &creator = QStringLiteral("espk"))
{
    SpeechVoiceDescription d;
    d.spec = {fourCharCode(creator), 7};
    d.identifier = QStringLiteral("espeak-ng:") + name;
    d.name = name;
    d.localeIdentifier = locale;
    d.languageCode = LocaleInfo::languageCode(locale);
    d.gender = gender;
    d.age = 30;
    d.demoText = QStringLiteral("Hello.");
    return d;
}

// Returns the first voice carrying the name, or nullptr when none does.
TTSVoicePtr findByName(const TTSVoiceList &voices, const QString &name)
{
    for (const TTSVoicePtr &voice : voices) {
        if (voice->name() == name)
            return voice;
    }
    return nullptr;
}

// Sets the default QLocale for one scope. The previous default is captured before the change and
// restored in the destructor, even when an assertion leaves the test early.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale &locale) : m_old(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

} // namespace

TEST(TTSVoiceTest, recordFromDescription)
{
    // The second argument becomes the voice identifier's cocoaVoiceId.
    const TTSVoicePtr voice = TTSVoice::create(description(QStringLiteral("Anna"), QStringLiteral("en_GB"),
                                                           SpeechVoiceDescriptionFemale),
                                               QStringLiteral("espeak-ng:Anna"));
    EXPECT_EQ(voice->name(), QStringLiteral("Anna"));
    EXPECT_EQ(voice->gender(), TTSVoiceGenderFemale);
    EXPECT_EQ(voice->age(), 30u);
    EXPECT_EQ(voice->creator(), TTSVoiceCreatorKindLowercase);
    EXPECT_EQ(voice->locale(), QStringLiteral("en_GB"));
    EXPECT_EQ(voice->languageCode(), QStringLiteral("en"));
    EXPECT_EQ(voice->countryCode(), QStringLiteral("GB"));
    EXPECT_EQ(voice->demoText(), QStringLiteral("Hello."));
    ASSERT_TRUE(voice->voiceIdentifier());
    EXPECT_EQ(voice->voiceIdentifier()->cocoaVoiceId(), QStringLiteral("espeak-ng:Anna"));
    // The synthesizer id is the creator code as text, and the voice id is the description's number
    // 7.
    EXPECT_EQ(voice->voiceIdentifier()->synthesizerId(), QStringLiteral("espk"));
    EXPECT_EQ(voice->voiceIdentifier()->synthesizerVoiceId(), 7u);
    EXPECT_EQ(voice->voiceIdentifier()->voiceName(), QStringLiteral("Anna"));
    EXPECT_TRUE(voice->description().startsWith(QStringLiteral("VoiceID = '")));
    EXPECT_TRUE(voice->description().contains(QStringLiteral("Gender = 'Female'. Age = '30'. Locale = 'en_GB'")));
}

TEST(TTSVoiceTest, genderAndCreatorKinds)
{
    // Gender numbers 2, 1 and 0 map to female, male and neuter.
    EXPECT_EQ(TTSVoice::create(description(QStringLiteral("a"), QStringLiteral("en"), 2), {})->gender(), TTSVoiceGenderFemale);
    EXPECT_EQ(TTSVoice::create(description(QStringLiteral("a"), QStringLiteral("en"), 1), {})->gender(), TTSVoiceGenderMale);
    EXPECT_EQ(TTSVoice::create(description(QStringLiteral("a"), QStringLiteral("en"), 0), {})->gender(), TTSVoiceGenderNeuter);

    const struct {
        const char *code;
        TTSVoiceCreatorKind kind;
    } rows[] = {{"AGix", TTSVoiceCreatorKindAGix}, {"espk", TTSVoiceCreatorKindLowercase},
                {"purr", TTSVoiceCreatorKindLowercase}, {"ABCD", TTSVoiceCreatorKindOther},
                {"1234", TTSVoiceCreatorKindOther}, {"agix", TTSVoiceCreatorKindLowercase}};
    for (const auto &row : rows)
        EXPECT_EQ(TTSVoice::creatorKindForCode(QLatin1String(row.code)), row.kind) << row.code;

    const TTSVoicePtr agix = TTSVoice::create(description(QStringLiteral("a"), QStringLiteral("en"), 1, QStringLiteral("AGix")), {});
    // An "AGix" voice has a rate ceiling of 600.
    EXPECT_EQ(agix->rateCeiling(), 600);
    EXPECT_FALSE(agix->hasPurrCreator());
    EXPECT_TRUE(TTSVoice::create(description(QStringLiteral("a"), QStringLiteral("en"), 1, QStringLiteral("purr")), {})->hasPurrCreator());
}

TEST(TTSVoiceTest, voiceWithoutLocaleIsKeptAndLogged)
{
    LogRecorder log;
    // An empty locale does not reject the voice: it is kept with a null locale, an empty language
    // code and one log line.
    const TTSVoicePtr voice = TTSVoice::create(description(QStringLiteral("x"), QString()), {});
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->locale().isNull());
    EXPECT_TRUE(voice->languageCode().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("Failed to create a locale for voice:")), 1);
}

TEST(TTSUtilsTest, listsEveryVoiceWithLocaleAndIdentifier)
{
    auto synth = makeSynthesizer(std::make_shared<TestBackend>(std::vector<BackendVoice>{
        engineVoice(QStringLiteral("Amy"), QStringLiteral("en-gb"), 2),
        engineVoice(QStringLiteral("Bert"), QStringLiteral("de"), 1)}));
    const auto voices = TTSUtils::availableVoices(synth.get());
    ASSERT_TRUE(voices);
    // Each engine voice comes with a variant of the other gender.
    ASSERT_EQ(voices->size(), 4u);
    const TTSVoicePtr amy = findByName(*voices, QStringLiteral("Amy"));
    ASSERT_TRUE(amy);
    // The engine's "en-gb" becomes the locale "en_GB"; "de" has no country part, so Bert's country
    // code is empty.
    EXPECT_EQ(amy->locale(), QStringLiteral("en_GB"));
    EXPECT_EQ(amy->voiceIdentifier()->cocoaVoiceId(), QStringLiteral("espeak-ng:test/Amy"));
    const TTSVoicePtr bert = findByName(*voices, QStringLiteral("Bert"));
    ASSERT_TRUE(bert);
    EXPECT_EQ(bert->locale(), QStringLiteral("de"));
    EXPECT_TRUE(bert->countryCode().isEmpty());
}

TEST(TTSUtilsTest, sharedNamesGiveNoSystemIdentifier)
{
    LogRecorder log;
    // Three engine voices named alike: one log line for the name, none of them
    // gets a system identifier, yet each is listed and keeps its own number.
    auto synth = makeSynthesizer(std::make_shared<TestBackend>(std::vector<BackendVoice>{
        {QStringLiteral("a/one"), QStringLiteral("Same"), QStringLiteral("en-us"), 0, 0},
        {QStringLiteral("b/two"), QStringLiteral("Same"), QStringLiteral("en-us"), 0, 0},
        {QStringLiteral("c/three"), QStringLiteral("Same"), QStringLiteral("en-us"), 0, 0},
        engineVoice(QStringLiteral("Other"), QStringLiteral("en-us"), 0)}));
    // A name shared by several engine voices is left out of the dictionary by name entirely, and
    // the log notes it only once.
    EXPECT_FALSE(TTSUtils::cocoaVoicesDictionary(synth.get()).contains(QStringLiteral("Same")));
    EXPECT_EQ(log.count(QStringLiteral("There are two or more voices with same names")), 1);
    const auto voices = TTSUtils::availableVoices(synth.get());
    ASSERT_TRUE(voices);
    ASSERT_EQ(voices->size(), 4u);
    std::set<quint64> numbers;
    for (const TTSVoicePtr &voice : *voices) {
        if (voice->name() == QStringLiteral("Same")) {
            EXPECT_TRUE(voice->voiceIdentifier()->cocoaVoiceId().isEmpty());
            // Each "Same" voice keeps its own synthesizer number, so the set ends with three
            // distinct entries.
            numbers.insert(voice->voiceIdentifier()->synthesizerVoiceId());
        } else {
            EXPECT_FALSE(voice->voiceIdentifier()->cocoaVoiceId().isEmpty());
        }
    }
    EXPECT_EQ(numbers.size(), 3u);
}

TEST(TTSUtilsTest, compactPurrVoicesAreLeftOut)
{
    // Under the "purr" creator, a name ending in " Compact" is dropped when the same voice also
    // exists without that suffix.
    auto synth = makeSynthesizer(std::make_shared<TestBackend>(
        std::vector<BackendVoice>{{QStringLiteral("p/a"), QStringLiteral("Ava Compact"), QStringLiteral("en-us"), 0, 0},
                                  {QStringLiteral("p/b"), QStringLiteral("Ava"), QStringLiteral("en-us"), 0, 0}},
        QStringLiteral("purr")));
    const auto voices = TTSUtils::availableVoices(synth.get());
    ASSERT_TRUE(voices);
    ASSERT_EQ(voices->size(), 1u);
    EXPECT_EQ(voices->front()->name(), QStringLiteral("Ava"));

    // The same name of another creator stays.
    auto other = makeSynthesizer(std::make_shared<TestBackend>(
        std::vector<BackendVoice>{{QStringLiteral("p/a"), QStringLiteral("Ava Compact"), QStringLiteral("en-us"), 0, 0}}));
    // Under the default creator, the "Compact" name is kept.
    EXPECT_EQ(TTSUtils::availableVoices(other.get())->size(), 1u);
}

TEST(TTSUtilsTest, noVoicesGiveNone)
{
    LogRecorder log;
    auto synth = makeSynthesizer(std::make_shared<TestBackend>(std::vector<BackendVoice>{}));
    // With no engine voices the list is absent, not empty, and the count failure is logged once.
    EXPECT_FALSE(TTSUtils::availableVoices(synth.get()).has_value());
    EXPECT_EQ(log.count(QStringLiteral("Cannot get number of available voices. CountVoices() returned")), 1);
    // An empty list gives no default voice.
    EXPECT_FALSE(TTSUtils::defaultVoiceFromVoices({}, synth.get()));
}

TEST(TTSUtilsTest, defaultVoiceFromVoices)
{
    auto synth = makeSynthesizer(std::make_shared<TestBackend>(std::vector<BackendVoice>{
        engineVoice(QStringLiteral("Amy"), QStringLiteral("en-us"), 0), engineVoice(QStringLiteral("Bert"), QStringLiteral("de"), 0),
        engineVoice(QStringLiteral("Cleo"), QStringLiteral("fr-fr"), 0)}));
    const TTSVoiceList all = *TTSUtils::availableVoices(synth.get());
    const auto system = synth->defaultVoice();
    ASSERT_TRUE(system);
    const TTSVoicePtr systemVoice = TTSUtils::defaultVoiceFromVoices(all, synth.get());
    ASSERT_TRUE(systemVoice);
    // The first choice is the voice whose identifier equals the synthesizer's own default voice.
    EXPECT_EQ(systemVoice->voiceIdentifier()->cocoaVoiceId(), system->identifier);

    // Without the system voice itself: another voice of its locale.
    const TTSVoicePtr sameLocale = TTSVoice::create(description(QStringLiteral("Twin"), system->localeIdentifier), {});
    const TTSVoicePtr foreign = TTSVoice::create(description(QStringLiteral("Far"), QStringLiteral("ja_JP")), {});
    EXPECT_EQ(TTSUtils::defaultVoiceFromVoices({foreign, sameLocale}, synth.get()), sameLocale);
    // Else one of its language.
    const TTSVoicePtr sameLanguage = TTSVoice::create(
        description(QStringLiteral("Cousin"), LocaleInfo::languageCode(system->localeIdentifier) + QStringLiteral("_ZZ")), {});
    EXPECT_EQ(TTSUtils::defaultVoiceFromVoices({foreign, sameLanguage}, synth.get()), sameLanguage);
    // Else the fallback voice, else the first.
    const TTSVoicePtr other = TTSVoice::create(description(QStringLiteral("Other"), QStringLiteral("ko_KR")), {});
    // With no match by identifier, locale or language, and no fallback voice, the first voice
    // wins: foreign, ahead of other.
    EXPECT_EQ(TTSUtils::defaultVoiceFromVoices({foreign, other}, synth.get()), foreign);
    SpeechVoiceDescription fallback = description(QStringLiteral("Fallback"), QStringLiteral("ko_KR"));
    const TTSVoicePtr fallbackVoice = TTSVoice::create(fallback, TTSUtils::FallbackVoiceId);
    // The voice created with FallbackVoiceId is chosen even though it comes second in the list.
    EXPECT_EQ(TTSUtils::defaultVoiceFromVoices({foreign, fallbackVoice}, synth.get()), fallbackVoice);
}

TEST(TTSLanguageTest, displayNameCopyAndIdentity)
{
    const TTSVoicePtr voice = TTSVoice::create(description(QStringLiteral("Bert"), QStringLiteral("de")), {});
    // An empty language code or a null voice gives no language.
    EXPECT_FALSE(TTSLanguage::create(QString(), voice, 180, 1));
    EXPECT_FALSE(TTSLanguage::create(QStringLiteral("de"), nullptr, 180, 1));
    {
        LocaleScope scope(QLocale(QStringLiteral("en_US")));
        // The display name follows the default QLocale at the time of creation, so the same "de"
        // reads "German" here and "Allemand" under fr_FR.
        EXPECT_EQ(TTSLanguage::create(QStringLiteral("de"), voice, 180, 1)->displayName(), QStringLiteral("German"));
    }
    {
        LocaleScope scope(QLocale(QStringLiteral("fr_FR")));
        EXPECT_EQ(TTSLanguage::create(QStringLiteral("de"), voice, 180, 1)->displayName(), QStringLiteral("Allemand"));
    }
    const TTSLanguagePtr language = TTSLanguage::create(QStringLiteral("de"), voice, 200, 0.5);
    language->setActive(true);
    // copy returns a separate object with the same fields, including the active flag.
    const TTSLanguagePtr copy = language->copy();
    EXPECT_NE(copy, language);
    EXPECT_TRUE(copy->isActive());
    EXPECT_EQ(copy->voice(), voice);
    EXPECT_EQ(copy->rate(), 200);
    EXPECT_EQ(copy->volume(), 0.5);
    EXPECT_EQ(copy->languageCode(), QStringLiteral("de"));
    copy->setRate(300);
    // Changing the copy's rate leaves the original's rate at 200.
    EXPECT_EQ(language->rate(), 200);
    EXPECT_TRUE(language->description().startsWith(QStringLiteral("TTSLanguage: displayName = ")));
}

TEST(LocaleInfoTest, componentsNamesAndOrder)
{
    const struct {
        const char *identifier, *language, *script, *country;
    } rows[] = {{"en_US", "en", "", "US"},   {"de", "de", "", ""},          {"es_419", "es", "", "419"},
                {"cmn_Latn", "cmn", "Latn", ""}, {"sr_Latn_RS", "sr", "Latn", "RS"}, {"", "", "", ""},
                {"1x_US", "", "", ""}};
    for (const auto &row : rows) {
        const QString id = QLatin1String(row.identifier);
        EXPECT_EQ(LocaleInfo::languageCode(id), QLatin1String(row.language)) << row.identifier;
        EXPECT_EQ(LocaleInfo::scriptCode(id), QLatin1String(row.script)) << row.identifier;
        EXPECT_EQ(LocaleInfo::countryCode(id), QLatin1String(row.country)) << row.identifier;
    }
    const QString en = QStringLiteral("en_US");
    EXPECT_EQ(LocaleInfo::displayNameForCountryCode(QStringLiteral("GB"), en), QStringLiteral("United Kingdom"));
    EXPECT_EQ(LocaleInfo::displayNameForLocaleIdentifier(QStringLiteral("en_US"), en), QStringLiteral("English (United States)"));
    // An unknown language code comes back unchanged as its own display name.
    EXPECT_EQ(LocaleInfo::displayNameForLanguageCode(QStringLiteral("qqq"), en), QStringLiteral("qqq"));
    // Each word gets a capital first letter with the rest in lower case, non-ASCII letters
    // included.
    EXPECT_EQ(LocaleInfo::capitalized(QStringLiteral("norwegian BOKMÅL")), QStringLiteral("Norwegian Bokmål"));
    // The comparison ignores case and compares digit runs as numbers, so "voice 2" sorts before
    // "Voice 10".
    EXPECT_LT(LocaleInfo::localizedStandardCompare(QStringLiteral("voice 2"), QStringLiteral("Voice 10")), 0);
    EXPECT_LT(LocaleInfo::localizedStandardCompare(QStringLiteral("alpha"), QStringLiteral("Beta")), 0);
}
