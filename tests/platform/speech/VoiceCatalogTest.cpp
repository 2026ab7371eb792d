/*
 * Tests VoiceCatalog: turning language tags into locale names, and building a voice list from
 * engine voices. The build must drop duplicates, add one opposite-gender variant per gendered
 * voice, prefix identifiers with the engine name, and attach demo texts and stable numbers. A
 * further check covers the choice of a default voice for a locale.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "platform/speech/VoiceCatalog.h"

using namespace orvane::platform;

TEST(VoiceCatalog, localeFromLanguageTag)
{
    // Only language plus region or script is kept, and private-use and variant parts are dropped.
    // For example "en-gb-x-rp" gives "en_GB". Empty or malformed tags such as "-" or "12-ab" give
    // an empty locale.
    const std::vector<std::pair<QString, QString>> cases = {
        {"en-us", "en_US"},           {"en", "en"},           {"es-419", "es_419"},
        {"en-gb-x-rp", "en_GB"},      {"en-gb-scotland", "en_GB"}, {"cmn-latn-pinyin", "cmn_Latn"},
        {"chr-US-Qaaa-x-west", "chr_US"}, {"pt-BR", "pt_BR"}, {"", ""}, {"-", ""}, {"12-ab", ""},
    };
    for (const auto &[tag, locale] : cases)
        EXPECT_EQ(VoiceCatalog::localeFromLanguageTag(tag), locale) << tag.toStdString();
}

TEST(VoiceCatalog, buildsVariantsStableNumbersAndDefaultVoice)
{
    const std::vector<BackendVoice> engine = {
        {"gmw/en-US", "English (America)", "en-us", 1, 0},
        {"gmw/de", "German", "de", 1, 0},
        {"gmw/de", "German again", "de", 1, 0}, // listed twice: kept once
        {"x/yy", "Someone", "yy", 2, 30},
        {"x/zz", "Neutral", "zz", 0, 0},
    };
    const auto voices = VoiceCatalog::build(engine, QStringLiteral("espeak-ng"), QStringLiteral("espk"));
    // Four unique voices (en-US, de, yy, zz) plus a variant for each of the three gendered ones:
    // en-US+f3, de+f3, yy+m3. That makes seven, with de at index 2.
    ASSERT_EQ(voices.size(), 7u);
    EXPECT_EQ(voices[0].identifier, QStringLiteral("espeak-ng:gmw/en-US"));
    EXPECT_EQ(voices[1].identifier, QStringLiteral("espeak-ng:gmw/en-US+f3"));
    EXPECT_EQ(voices[1].backendName, QStringLiteral("gmw/en-US+f3"));
    EXPECT_EQ(voices[1].gender, SpeechVoiceDescriptionFemale);
    EXPECT_EQ(voices[1].localeIdentifier, QStringLiteral("en_US"));
    EXPECT_EQ(voices[4].identifier, QStringLiteral("espeak-ng:x/yy"));
    EXPECT_EQ(voices[5].identifier, QStringLiteral("espeak-ng:x/yy+m3")); // a female voice gets a male variant
    EXPECT_EQ(voices[5].age, 30);
    EXPECT_EQ(voices[6].identifier, QStringLiteral("espeak-ng:x/zz")); // neuter: no variant
    EXPECT_EQ(voices[2].demoText, VoiceCatalog::demoTextForLanguage(QStringLiteral("de")));
    EXPECT_EQ(voices[6].demoText, QStringLiteral("1, 2, 3, 4, 5."));
    EXPECT_EQ(voices[0].spec.id, VoiceCatalog::voiceNumber(voices[0].identifier));
    EXPECT_EQ(fourCharCodeText(voices[0].spec.creator), QStringLiteral("espk"));

    // de_AT has no exact voice, so the German voice at index 2 matches by language. The C locale
    // falls back to index 0, and an empty list gives -1.
    EXPECT_EQ(VoiceCatalog::defaultVoiceIndex(voices, QLocale(QStringLiteral("de_AT"))), 2);
    EXPECT_EQ(VoiceCatalog::defaultVoiceIndex(voices, QLocale(QStringLiteral("en_US"))), 0);
    EXPECT_EQ(VoiceCatalog::defaultVoiceIndex(voices, QLocale::c()), 0);
    EXPECT_EQ(VoiceCatalog::defaultVoiceIndex({}, QLocale::c()), -1);
}
