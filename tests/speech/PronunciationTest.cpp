/*
 * Checks the Pronunciation value type. Creation needs a non-null original text. Whether an entry
 * is case-sensitive depends on whether its original contains upper-case letters. Equality treats a
 * null and an empty replacement alike and compares voices by their own equality. The dictionary
 * form round-trips, leaves out unset fields and treats wrong-typed keys as absent. The tests also
 * cover the set of unique original texts and the description format.
 */
#include <gtest/gtest.h>

#include "speech/Pronunciation.h"

using namespace orvane;

namespace {

// Two calls with the same id build voices that compare equal, as the equality test relies on.
OVVoiceIdentifierPtr voice(const QString &id)
{
    return OVVoiceIdentifier::create(id, QString(), 0, QStringLiteral("Voice"));
}

} // namespace

TEST(PronunciationTest, CreationNeedsAnOriginalText)
{
    // A null original gives no entry, but an empty non-null one is accepted and its unset
    // replacement stays null.
    EXPECT_EQ(Pronunciation::create(QString(), QStringLiteral("x"), nullptr), nullptr);
    const PronunciationPtr empty = Pronunciation::create(QStringLiteral(""), QString(), nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->customPronunciation().isNull());
}

TEST(PronunciationTest, CaseRuleLooksForUpperCaseLettersOnly)
{
    // An upper-case letter anywhere makes an entry case-sensitive, including Greek capitals and a
    // bold capital outside the Basic Multilingual Plane. Digits, punctuation and ideographs have
    // no case.
    const struct {
        const char *text;
        bool insensitive;
    } rows[] = {{"new york", true}, {"York", false}, {"mr. 2nd & co", true}, {"école", true},
                {"École", false},   {"ΣΟΦΙΑ", false}, {"日本", true},        {"𝐀bc", false}};
    for (const auto &row : rows) {
        const PronunciationPtr p = Pronunciation::create(QString::fromUtf8(row.text), QString(), nullptr);
        EXPECT_EQ(p->isCaseInsensitive(), row.insensitive) << row.text;
    }
}

TEST(PronunciationTest, Equality)
{
    const auto make = [](const char *original, const QString &custom, OVVoiceIdentifierPtr v) {
        return Pronunciation::create(QString::fromUtf8(original), custom, std::move(v));
    };
    const QString none;
    // Empty and missing replacements are the same; voices compare by their own equality.
    EXPECT_TRUE(Pronunciation::equal(make("a", QStringLiteral(""), nullptr), make("a", none, nullptr)));
    EXPECT_TRUE(Pronunciation::equal(make("a", QStringLiteral("b"), voice(QStringLiteral("v1"))),
                                     make("a", QStringLiteral("b"), voice(QStringLiteral("v1")))));
    EXPECT_FALSE(Pronunciation::equal(make("a", QStringLiteral("b"), voice(QStringLiteral("v1"))),
                                      make("a", QStringLiteral("b"), nullptr)));
    EXPECT_FALSE(Pronunciation::equal(make("a", QStringLiteral("b"), nullptr), make("A", QStringLiteral("b"), nullptr)));
    EXPECT_FALSE(Pronunciation::equal(make("a", QStringLiteral("b"), nullptr), make("a", QStringLiteral("c"), nullptr)));
    // A null entry never equals a real one, but two nulls are equal.
    EXPECT_FALSE(Pronunciation::equal(make("a", none, nullptr), nullptr));
    EXPECT_TRUE(Pronunciation::equal(nullptr, nullptr));
}

TEST(PronunciationTest, DictionaryFormRoundTripsAndLeavesOutWhatIsNotSet)
{
    const PronunciationPtr full =
        Pronunciation::create(QStringLiteral("SQL"), QStringLiteral("sequel"), voice(QStringLiteral("v1")));
    const QVariantMap dictionary = full->dictionaryRepresentation();
    // QVariantMap returns its keys sorted, so this order is alphabetical.
    EXPECT_EQ(dictionary.keys(), (QStringList{"CustomPronunciation", "OriginalText", "VoiceIdentifier"}));
    EXPECT_TRUE(Pronunciation::equal(Pronunciation::fromDictionary(dictionary), full));

    const PronunciationPtr bare = Pronunciation::create(QStringLiteral("x"), QString(), nullptr);
    // The unset replacement and voice are omitted rather than stored as empty values.
    EXPECT_EQ(bare->dictionaryRepresentation(), (QVariantMap{{"OriginalText", "x"}}));
}

TEST(PronunciationTest, DictionaryOfTheWrongShapes)
{
    // Entries of the wrong type count as absent; an entry needs a usable original text.
    EXPECT_EQ(Pronunciation::fromDictionary({}), nullptr);
    // A number, a list and a string holding a NUL character are all rejected as the original text.
    EXPECT_EQ(Pronunciation::fromDictionary({{"OriginalText", 5}}), nullptr);
    EXPECT_EQ(Pronunciation::fromDictionary({{"OriginalText", QVariantList{"a"}}}), nullptr);
    EXPECT_EQ(Pronunciation::fromDictionary({{"OriginalText", QString(QStringLiteral("a") + QChar(0))}}), nullptr);
    // Optional keys of the wrong type are dropped, but the entry itself is still created.
    const PronunciationPtr odd = Pronunciation::fromDictionary(
        {{"OriginalText", "a"}, {"CustomPronunciation", 3.5}, {"VoiceIdentifier", "not a dictionary"}});
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(odd->customPronunciation().isNull());
    EXPECT_EQ(odd->voiceIdentifier(), nullptr);
}

TEST(PronunciationTest, UniqueOriginalTextsAndDescription)
{
    // An empty list gives no value at all, not an empty set.
    EXPECT_FALSE(Pronunciation::uniqueOriginalTextFromPronunciationsArray({}).has_value());
    const PronunciationList list{Pronunciation::create("a", "1", nullptr), Pronunciation::create("b", "2", nullptr),
                                 Pronunciation::create("a", "3", voice("v"))};
    // "a" appears once even though its two entries differ in replacement and voice.
    EXPECT_EQ(Pronunciation::uniqueOriginalTextFromPronunciationsArray(list), (QSet<QString>{"a", "b"}));
    // The description has no range part, unlike an applied pronunciation's description.
    EXPECT_EQ(list.at(0)->description(), "OriginalText - 'a'  CustomPronunciation - '1'  VoiceIdentifier - (null)");
}
