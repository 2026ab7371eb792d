/*
 * Tests OVVoiceIdentifier. Creation needs a non-empty voice id or synthesizer id. The dictionary
 * form survives a trip through an XML property list with the full 64-bit voice number, and the
 * keyed archive keeps all four fields. Equality compares voice ids, or else the synthesizer plus
 * its number, and ignores names. voice builds identifiers with null defaults, and roundTrip
 * encodes and then decodes while accepting only the identifier's class name.
 */
#include <gtest/gtest.h>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"
#include "tags/OVVoiceIdentifier.h"

using namespace orvane;
using namespace orvane::platform;

namespace {

// Omitted strings stay null, not empty, and the number defaults to 0.
OVVoiceIdentifierPtr voice(const QString &cocoa, const QString &synth = {}, quint64 number = 0,
                           const QString &name = {})
{
    return OVVoiceIdentifier::create(cocoa, synth, number, name);
}

OVVoiceIdentifierPtr roundTrip(const OVVoiceIdentifierPtr &identifier)
{
    // A failed EXPECT here records a failure but still returns, so the caller's ASSERT on the
    // result decides whether the test goes on.
    const QByteArray data = KeyedArchiver::archivedData(OVVoiceIdentifier::toArchiveValue(identifier));
    EXPECT_FALSE(data.isEmpty());
    return KeyedUnarchiver::unarchivedObjectOfClasses({OVVoiceIdentifier::ClassName}, data)
        .objectAs<OVVoiceIdentifier>();
}

} // namespace

TEST(OVVoiceIdentifier, creationNeedsAVoiceIdOrASynthesizerId)
{
    EXPECT_EQ(voice({}), nullptr);
    // Empty strings count as absent, even with a number and a name given.
    EXPECT_EQ(voice(QStringLiteral(""), QStringLiteral(""), 7, QStringLiteral("Name")), nullptr);
    const auto byCocoa = voice(QStringLiteral("espeak-ng:gmw/en-US"));
    ASSERT_NE(byCocoa, nullptr);
    EXPECT_EQ(byCocoa->cocoaVoiceId(), QStringLiteral("espeak-ng:gmw/en-US"));
    const auto bySynth = voice({}, QStringLiteral("espeak-ng"), 12, QStringLiteral("English"));
    ASSERT_NE(bySynth, nullptr);
    // isNull tells an unset voice id apart from an empty one.
    EXPECT_TRUE(bySynth->cocoaVoiceId().isNull());
    EXPECT_EQ(bySynth->synthesizerVoiceId(), 12u);
    EXPECT_EQ(bySynth->voiceName(), QStringLiteral("English"));
}

TEST(OVVoiceIdentifier, dictionaryFormHoldsOnlyTheSetFields)
{
    const QVariantMap onlyCocoa = voice(QStringLiteral("v1"))->dictionaryRepresentation();
    // QVariantMap keeps its keys sorted. SynthesizerVoiceId is present even when only the voice id
    // was set, with the value 0.
    EXPECT_EQ(onlyCocoa.keys(), (QStringList{QStringLiteral("CocoaVoiceId"), QStringLiteral("SynthesizerVoiceId")}));
    EXPECT_EQ(onlyCocoa.value(QStringLiteral("SynthesizerVoiceId")).toULongLong(), 0u);

    // All 64 bits are set, so any truncation or sign change through the XML form would show up in
    // the description.
    const auto full = voice(QStringLiteral("v1"), QStringLiteral("s"), 0xFFFFFFFFFFFFFFFFull, QStringLiteral("n"));
    // Through a property list, as the settings keep it: the number keeps its 64 bits.
    const auto plist = PropertyList::fromVariant(full->dictionaryRepresentation());
    ASSERT_TRUE(plist);
    const auto back = PropertyList::fromBytes(*plist->toXml());
    ASSERT_TRUE(back);
    const auto read = OVVoiceIdentifier::fromDictionary(back->toVariant().toMap());
    ASSERT_NE(read, nullptr);
    // Descriptions are compared because each one spells out every field.
    EXPECT_EQ(read->description(), full->description());
}

TEST(OVVoiceIdentifier, dictionaryWithoutAnIdGivesNone)
{
    EXPECT_EQ(OVVoiceIdentifier::fromDictionary({{QStringLiteral("VoiceName"), QStringLiteral("Alex")}}), nullptr);
    EXPECT_EQ(OVVoiceIdentifier::fromDictionary({}), nullptr);
    // Entries of the wrong type count as absent.
    EXPECT_EQ(OVVoiceIdentifier::fromDictionary({{QStringLiteral("CocoaVoiceId"), 5}}), nullptr);
    // The synthesizer id alone is enough to create the identifier, but the number stored as the
    // text "9" reads as 0.
    const auto numberAsText = OVVoiceIdentifier::fromDictionary(
        {{QStringLiteral("SynthesizerId"), QStringLiteral("s")}, {QStringLiteral("SynthesizerVoiceId"), QStringLiteral("9")}});
    ASSERT_NE(numberAsText, nullptr);
    EXPECT_EQ(numberAsText->synthesizerVoiceId(), 0u);
}

TEST(OVVoiceIdentifier, equalityFollowsVoiceIdThenSynthesizer)
{
    struct Case {
        const char *name;
        OVVoiceIdentifierPtr a, b;
        bool equal;
    };
    // Equal voice ids win whatever the synthesizer says. Otherwise equality needs the same
    // synthesizer and number: v1/s/3 against v2/s/3 is equal, while v1/s/3 against v2/s/4 is not.
    // Empty voice ids never match.
    const Case cases[] = {
        {"same voice id, different synthesizer fields", voice("v", "s1", 1), voice("v", "s2", 2), true},
        {"different voice ids, same synthesizer and number", voice("v1", "s", 3), voice("v2", "s", 3), true},
        {"same synthesizer, different numbers", voice("v1", "s", 3), voice("v2", "s", 4), false},
        {"only synthesizer, same number", voice({}, "s", 3), voice({}, "s", 3), true},
        {"names never count", voice("v", {}, 0, "A"), voice("v", {}, 0, "B"), true},
        {"a none field never matches", voice({}, "s", 0), voice("v", {}, 0), false},
        {"empty voice ids do not match", voice("", "s1", 0), voice("", "s2", 0), false},
    };
    for (const Case &c : cases) {
        // Each pair is checked in both directions to confirm the comparison is symmetric.
        EXPECT_EQ(c.a->isEqual(c.b.get()), c.equal) << c.name;
        EXPECT_EQ(c.b->isEqual(c.a.get()), c.equal) << c.name;
    }
    const auto v = voice("v");
    EXPECT_TRUE(v->isEqual(v.get()));
    EXPECT_FALSE(v->isEqual(nullptr));
    // The static form treats two nulls as equal and a null against an object as unequal.
    EXPECT_TRUE(OVVoiceIdentifier::equal(nullptr, nullptr));
    EXPECT_FALSE(OVVoiceIdentifier::equal(v, nullptr));
}

TEST(OVVoiceIdentifier, copyIsTheSameObject)
{
    const auto v = voice("v", "s", 1, "n");
    EXPECT_EQ(v->copy(), v);
}

TEST(OVVoiceIdentifier, descriptionNamesEveryField)
{
    EXPECT_EQ(voice("v", {}, 42, "Anna")->description(),
              QStringLiteral("CocoaVoiceId = 'v', SynthesizerId = '(null)'. SynthesizerVoiceId = '42'. VoiceName = 'Anna'."));
    // Two identifiers that differ only in their name describe themselves differently.
    EXPECT_NE(voice("v", {}, 0, "A")->description(), voice("v", {}, 0, "B")->description());
}

TEST(OVVoiceIdentifier, archiveKeepsTheFourFields)
{
    // Both the top and the bottom bits are set, so the archive must keep the number as unsigned
    // 64-bit.
    const auto full = voice("v", "s", 0x8000000000000001ull, "n");
    const auto back = roundTrip(full);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->description(), full->description());

    const auto partial = roundTrip(voice({}, "s", 2));
    ASSERT_NE(partial, nullptr);
    EXPECT_TRUE(partial->cocoaVoiceId().isNull());
    EXPECT_TRUE(partial->voiceName().isNull());
}

TEST(OVVoiceIdentifier, decodingKeepsStoredFieldsWithoutTheNoneRule)
{
    // An archive of an identifier without either id still decodes (as stored).
    struct Bare : Coding {
        QString className() const override { return OVVoiceIdentifier::ClassName; }
        void encodeWithCoder(KeyedArchiver &coder) const override
        {
            coder.encodeInteger(4, QStringLiteral("SynthesizerVoiceId"));
            coder.encodeString(QStringLiteral("only a name"), QStringLiteral("VoiceName"));
        }
        // Bare is never decoded; only its encoding is used.
        bool initWithCoder(KeyedUnarchiver &) override { return false; }
    };
    // Registration lets the unarchiver build an OVVoiceIdentifier from the class name that Bare
    // stored.
    OVVoiceIdentifier::registerCodingClass();
    const QByteArray data = KeyedArchiver::archivedData(ArchiveValue::fromObject(std::make_shared<Bare>()));
    const auto back = KeyedUnarchiver::unarchivedObjectOfClasses({OVVoiceIdentifier::ClassName}, data)
                          .objectAs<OVVoiceIdentifier>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->synthesizerVoiceId(), 4u);
    EXPECT_EQ(back->voiceName(), QStringLiteral("only a name"));
    EXPECT_EQ(back->copy(), back);
}

TEST(OVVoiceIdentifier, archivedUnderAnotherClassIsRefused)
{
    const QByteArray data = KeyedArchiver::archivedData(OVVoiceIdentifier::toArchiveValue(voice("v")));
    // The allowed classes leave out the identifier's class, so decoding yields nothing.
    EXPECT_TRUE(KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("NSString")}, data).isNull());
}
