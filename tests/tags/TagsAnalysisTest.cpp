// Tag queries over attributed text: locations, local pairs, inverse and broken
// tags, chapters, tag-by-tag equality and the speech settings at a location.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/TextAttachment.h"
#include "tags/ChapterTag.h"
#include "tags/ControlTagClass.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SpeechDefaultsProvider.h"
#include "tags/TTSTagsAnalysisContext.h"
#include "tags/TagsAnalysis.h"
#include "tags/TagsStateDirector.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

#include <gtest/gtest.h>

#include <QHash>

#include <functional>
#include <optional>

using namespace orvane;
using platform::AttributedString;
using platform::IndexSet;
using platform::NotFound;
using platform::Range;

namespace {

// The voices are compared with OVVoiceIdentifier::equal. The fake defaults give four of them a
// locale; GoneVoice has none, so nothing can tie it to a language.
const OVVoiceIdentifierPtr EnVoice =
    OVVoiceIdentifier::create(QStringLiteral("espeak-ng:gmw/en-US"), {}, 0, QStringLiteral("English (America)"));
const OVVoiceIdentifierPtr GbVoice =
    OVVoiceIdentifier::create(QStringLiteral("espeak-ng:gmw/en-GB"), {}, 0, QStringLiteral("English (Britain)"));
const OVVoiceIdentifierPtr FrVoice =
    OVVoiceIdentifier::create(QStringLiteral("espeak-ng:roa/fr"), {}, 0, QStringLiteral("French"));
const OVVoiceIdentifierPtr CaVoice =
    OVVoiceIdentifier::create(QStringLiteral("espeak-ng:roa/fr-CA"), {}, 0, QStringLiteral("French (Canada)"));
const OVVoiceIdentifierPtr GoneVoice =
    OVVoiceIdentifier::create(QStringLiteral("espeak-ng:xx/gone"), {}, 0, QStringLiteral("Gone"));

/// Two installed languages, English (the default) and French, and scripted detection.
class FakeSpeechDefaults : public SpeechDefaultsProvider {
public:
    // English has volume 1.0 and rate 180, French 0.8 and 170; these are the values a row expects
    // whenever a language, and no tag, decides volume and rate.
    QHash<QString, SpeechLanguageDefaults> languages{
        {QStringLiteral("en"), {QStringLiteral("en"), EnVoice, 1.0, 180.0}},
        {QStringLiteral("fr"), {QStringLiteral("fr"), FrVoice, 0.8, 170.0}},
    };
    QHash<QString, QString> locales{{EnVoice->cocoaVoiceId(), QStringLiteral("en_US")},
                                    {GbVoice->cocoaVoiceId(), QStringLiteral("en_GB")},
                                    {FrVoice->cocoaVoiceId(), QStringLiteral("fr_FR")},
                                    {CaVoice->cocoaVoiceId(), QStringLiteral("fr_CA")}};
    // Off by default, so only the test that switches it on can reach languageCodeForString.
    bool detection = false;
    QString detected;
    // Each call is logged as "text@location in codes", so a test can check both what was sent and
    // that nothing was sent.
    mutable QStringList detectionCalls;

    std::optional<SpeechLanguageDefaults> languageForLanguageCode(const QString &code) const override
    {
        // Codes that are not in the table give nullopt, so a test can make a language uninstalled
        // by leaving it out or by clearing the table.
        if (!languages.contains(code))
            return std::nullopt;
        return languages.value(code);
    }
    std::optional<SpeechLanguageDefaults> defaultLanguage() const override
    {
        // This is English only while languages has an "en" entry; once the table is cleared it is
        // nullopt too.
        return languageForLanguageCode(QStringLiteral("en"));
    }
    QString localeOfInstalledVoice(const OVVoiceIdentifierPtr &voice) const override
    {
        return voice ? locales.value(voice->cocoaVoiceId()) : QString();
    }
    QStringList activeLanguageCodes() const override { return {QStringLiteral("en"), QStringLiteral("fr")}; }
    bool isUsingAutoLanguageDetectionOnTheFly() const override { return detection; }
    QString languageCodeForString(const QString &string, uint64_t location, const QStringList &allowed) const override
    {
        detectionCalls << QStringLiteral("%1@%2 in %3").arg(string).arg(location).arg(allowed.join(u','));
        return detected;
    }
};

/// Builds a text from plain characters and tags; tags are bound to `director`
/// unless added with `unbound`. `here()` marks the location a query asks about.
class TextBuilder {
public:
    explicit TextBuilder(std::shared_ptr<TagsStateDirector> director) : m_director(std::move(director)) {}

    TextBuilder &text(const QString &characters)
    {
        m_text.append(AttributedString(characters));
        return *this;
    }
    TextBuilder &tag(const std::shared_ptr<ControlTag> &tag)
    {
        // The tag is bound to the builder's director first. Tags added through unbound have no
        // director, and a walk back from the location stops at such a tag.
        tag->setTagsStateDirector(m_director);
        return unbound(tag);
    }
    TextBuilder &unbound(const std::shared_ptr<platform::TextAttachment> &tag)
    {
        // Each attachment takes exactly one character, so locations count tags and plain
        // characters alike.
        m_text.append(AttributedString::withAttachment(tag));
        return *this;
    }
    /// The closing tag of an opening tag added earlier: same class, id and box.
    TextBuilder &close(const std::shared_ptr<ControlTag> &opening)
    {
        // A copy turned into a closing tag that then takes over the opening's value container, so
        // both halves of the pair point at one box.
        auto closing = opening->copy();
        closing->setScopeType(ControlTagScopeLocalEnd);
        closing->reuseValueFromTag(opening);
        return tag(closing);
    }
    TextBuilder &here()
    {
        // The current length is saved, so the location asked about is the index of whatever is
        // added next.
        m_here = m_text.length();
        return *this;
    }
    const AttributedString &result() const { return m_text; }
    // Without here(), the location is the text's length, one past its last character.
    uint64_t location() const { return m_here.value_or(m_text.length()); }

private:
    std::shared_ptr<TagsStateDirector> m_director;
    AttributedString m_text;
    std::optional<uint64_t> m_here;
};

class TagsAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Classes are registered before any tag is built or copied, and tags are switched on;
        // disabledTagsTakeNoEffect turns them off to show the difference.
        ControlTagClass::registerBuiltInClasses();
        director->setIsTagsEnabled(true);
    }
    TextBuilder build() const { return TextBuilder(director); }

    std::shared_ptr<TagsStateDirector> director = std::make_shared<TagsStateDirector>();
};

/// A rate tag with the given id and scope (1 global, 2 opening, 3 closing).
std::shared_ptr<ControlTag> rateTag(const QString &id, ControlTagScope scope, double rate = 200)
{
    auto tag = std::make_shared<RateTag>(rate, scope);
    tag->setTagId(id);
    return tag;
}

/// A text from a pattern: "[x" an opening tag of id x, "]x" a closing tag of id x,
/// "*" a global tag, anything else a plain character.
AttributedString patternText(const QString &pattern)
{
    // Each token adds exactly one character, so "a[1bc]1" puts the opening at 1 and the closing at
    // 4.
    AttributedString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A bracket at the very end has no id after it, so it falls through to the last branch and
        // becomes a plain character.
        if ((c == u'[' || c == u']') && i + 1 < pattern.size()) {
            // ++i consumes the id character so it is not added as text; ids are always one
            // character long.
            const QString id = pattern.mid(++i, 1);
            text.append(AttributedString::withAttachment(
                rateTag(id, c == u'[' ? ControlTagScopeLocalBegin : ControlTagScopeLocalEnd)));
        } else if (c == u'*') {
            // Every global tag gets the id "g"; no pattern uses "g" as a local id, so global tags
            // never mix with the pairs.
            text.append(AttributedString::withAttachment(rateTag(QStringLiteral("g"), ControlTagScopeGlobal)));
        } else {
            text.append(AttributedString(QString(c)));
        }
    }
    return text;
}

// Local pairs ------------------------------------------------------------------

struct PairCase {
    const char *name;
    QString pattern;
    // Each entry gives the opening's index and then the closing's index, as the cases show: in
    // "a]1b[1" the closing is at 1 and the opening at 3, giving {3, 1}.
    std::vector<InverseTagsPair> inverse;
    IndexSet broken;
    IndexSet firstPair;
    QStringList localIds;
};

TEST(TagsAnalysisPairsTest, pairsInverseAndBrokenTags)
{
    ControlTagClass::registerBuiltInClasses();
    // Expected indexes are text locations. In "[1[2x]1]2" the tags fall at 0, 1, 3 and 4, so the
    // first pair is {0, 3} even though the pairs cross. In "]2[1]1[2[3", the closing ]2 at 0 and
    // the later [2 at 3 make an inverse pair, [3 at 4 is broken, and [1 ]1 at 1 and 2 is the first
    // normal pair.
    const std::vector<PairCase> cases{
        {"nominal: text without tags", QStringLiteral("abc"), {}, {}, {}, {}},
        {"nominal: one pair", QStringLiteral("a[1bc]1"), {}, {}, IndexSet{1, 4}, {"1", "1"}},
        {"nominal: global tags are not local", QStringLiteral("*[1*]1*"), {}, {}, IndexSet{1, 3}, {"1", "1"}},
        {"nominal: nested pairs", QStringLiteral("[1[2x]2]1"), {}, {}, IndexSet{0, 4}, {"1", "2", "2", "1"}},
        {"nominal: crossed pairs", QStringLiteral("[1[2x]1]2"), {}, {}, IndexSet{0, 3}, {"1", "2", "1", "2"}},
        {"inverse: closing before opening", QStringLiteral("a]1b[1"), {{3, 1}}, {}, {}, {"1", "1"}},
        {"broken: lone opening", QStringLiteral("[1ab"), {}, IndexSet{0}, {}, {"1"}},
        {"broken: lone closing", QStringLiteral("ab]1"), {}, IndexSet{2}, {}, {"1"}},
        {"broken: closings of another id around a pair", QStringLiteral("]2[1x]2]1"), {}, IndexSet{0, 3},
         IndexSet{1, 4}, {"2", "1", "2", "1"}},
        {"inverse: a closing pairs with the first remaining opening", QStringLiteral("]1[1[1"), {{1, 0}}, IndexSet{2},
         {}, {"1", "1", "1"}},
        {"inverse: two closings share one opening", QStringLiteral("]1]1[1"), {{2, 0}}, IndexSet{1}, {},
         {"1", "1", "1"}},
        {"inverse and normal pairs of several ids", QStringLiteral("]2[1]1[2[3"), {{3, 0}}, IndexSet{4},
         IndexSet{1, 2}, {"2", "1", "1", "2", "3"}},
    };
    for (const PairCase &c : cases) {
        SCOPED_TRACE(c.name);
        const AttributedString text = patternText(c.pattern);
        // Out-parameters are left untouched when a result is empty.
        const std::vector<InverseTagsPair> untouched{{99, 98}};
        std::vector<InverseTagsPair> inverse = untouched;
        IndexSet broken{77};
        TagsAnalysis::getInverseTags(text, &inverse, &broken);
        // When a case expects nothing, the result is compared with the sentinel, which checks that
        // nothing was written rather than that an empty result was written.
        EXPECT_EQ(inverse, c.inverse.empty() ? untouched : c.inverse);
        EXPECT_EQ(broken, c.broken.isEmpty() ? IndexSet{77} : c.broken) << broken.description().toStdString();
        // This call only exercises null out-parameters; its result cannot be observed.
        TagsAnalysis::getInverseTags(text, nullptr, nullptr);

        // The whole text is searched here; rangeLimitsThePairSearch covers narrower ranges.
        const IndexSet pair = TagsAnalysis::firstLocalTagsIndexesPairFromRange(text, Range{0, text.length()});
        EXPECT_EQ(pair, c.firstPair) << pair.description().toStdString();
        EXPECT_EQ(TagsAnalysis::tagsIDsWithLocalScopeFromRange(text, Range{0, text.length()}), c.localIds);
    }
}

TEST(TagsAnalysisPairsTest, rangeLimitsThePairSearch)
{
    ControlTagClass::registerBuiltInClasses();
    // The tags fall at 0, 2, 4 and 5, with a at 1 and b at 3.
    const AttributedString text = patternText(QStringLiteral("[1a[2b]2]1"));
    // Range {1, 6} leaves out [1 at 0, so the inner pair at 2 and 4 is the first one found.
    EXPECT_EQ(TagsAnalysis::firstLocalTagsIndexesPairFromRange(text, Range{1, 6}), (IndexSet{2, 4}));
    // Range {0, 4} ends at index 3, before any closing tag, so no pair is complete inside it.
    EXPECT_TRUE(TagsAnalysis::firstLocalTagsIndexesPairFromRange(text, Range{0, 4}).isEmpty());
    // A range that runs past the end is cut at the end: from 3 it sees ]2 at 4 and ]1 at 5, in
    // text order.
    EXPECT_EQ(TagsAnalysis::tagsIDsWithLocalScopeFromRange(text, Range{3, 100}), (QStringList{"2", "1"}));
    // A range that starts past the end gives an empty list.
    EXPECT_TRUE(TagsAnalysis::tagsIDsWithLocalScopeFromRange(text, Range{100, 5}).isEmpty());
}

TEST(TagsAnalysisPairsTest, removingInverseAndBrokenTagsKeepsEverythingElse)
{
    ControlTagClass::registerBuiltInClasses();
    // Inverse pair at 2 and 5, a lone opening at 9, a normal pair at 11 and 13.
    AttributedString text = patternText(QStringLiteral("ab]1cd[1efg[2h[3i]3"));
    text.addAttribute(platform::AttributeName::Kern, 2.0, Range{4, 3}); // d, the inverse opening, e
    const AttributedString copy = TagsAnalysis::attributedStringByRemovingInverseAndBrokenTags(text);
    // Each remaining tag shows as U+FFFC, the object replacement character.
    EXPECT_EQ(copy.string(), QStringLiteral("abcdefgh") + QChar(0xFFFC) + u'i' + QChar(0xFFFC));
    // With the tags at 2, 5 and 9 removed, [3 moves from 11 to 8 and ]3 from 13 to 10.
    EXPECT_EQ(TagsAnalysis::locationsOfTags(copy), (IndexSet{8, 10}));
    // The same object compares equal here, so the kept tags are carried over, not rebuilt.
    EXPECT_EQ(TagsAnalysis::controlTagAt(copy, 8), TagsAnalysis::controlTagAt(text, 11));
    Range kerned;
    EXPECT_EQ(copy.attributeAt(platform::AttributeName::Kern, 3, &kerned).toDouble(), 2.0);
    // With the tag between them gone, d and e are next to each other at 3 and 4, so their kern
    // runs join into {3, 2}.
    EXPECT_EQ(kerned, (Range{3, 2})) << "d and e keep their attributes";
    EXPECT_EQ(text.length(), 14u) << "the original is not changed";

    const AttributedString clean = patternText(QStringLiteral("a[1b]1"));
    // A text with nothing to remove comes back equal to the input.
    EXPECT_EQ(TagsAnalysis::attributedStringByRemovingInverseAndBrokenTags(clean), clean);
}

// Presence and locations ---------------------------------------------------------

TEST_F(TagsAnalysisTest, locationsAndPresenceCountOnlyControlTags)
{
    auto opening = rateTag(QStringLiteral("A"), ControlTagScopeLocalBegin);
    const auto text = build()
                          .text(QStringLiteral("ab"))
                          .tag(opening)
                          .unbound(std::make_shared<platform::TextAttachment>())
                          .text(QStringLiteral("c"))
                          .close(opening)
                          .tag(rateTag(QStringLiteral("B"), ControlTagScopeGlobal))
                          .result();

    // The text is a0 b1 opening2 plain-attachment3 c4 closing5 global6; the plain attachment at 3
    // is no control tag.
    EXPECT_EQ(TagsAnalysis::locationsOfTags(text), (IndexSet{2, 5, 6}));
    EXPECT_EQ(TagsAnalysis::locationsOfTagsWithID(text, QStringLiteral("A")), (IndexSet{2, 5}));
    // Z matches no tag and is ignored, while an empty id list matches nothing.
    EXPECT_EQ(TagsAnalysis::locationsOfTagsWithIDs(text, {QStringLiteral("B"), QStringLiteral("Z")}), IndexSet{6});
    EXPECT_TRUE(TagsAnalysis::locationsOfTagsWithIDs(text, {}).isEmpty());
    EXPECT_EQ(TagsAnalysis::controlTagAt(text, 3), nullptr) << "a plain attachment is no tag";
    EXPECT_EQ(TagsAnalysis::controlTagAt(text, 100), nullptr);
    EXPECT_TRUE(TagsAnalysis::hasAnyTag(text));

    EXPECT_TRUE(TagsAnalysis::hasAnyTextCharactersInRange(text, Range{0, 7}));
    // Range {2, 2} covers only the opening tag and the plain attachment, and neither counts as
    // text.
    EXPECT_FALSE(TagsAnalysis::hasAnyTextCharactersInRange(text, Range{2, 2})) << "tag and plain attachment";
    // Range {3, 2} reaches c at 4, which is text.
    EXPECT_TRUE(TagsAnalysis::hasAnyTextCharactersInRange(text, Range{3, 2}));
    // From 5 on there are only the two tags, and the overlong length does not reach any further
    // text.
    EXPECT_FALSE(TagsAnalysis::hasAnyTextCharactersInRange(text, Range{5, 100}));
    // An empty range holds no characters, even though b sits at 1.
    EXPECT_FALSE(TagsAnalysis::hasAnyTextCharactersInRange(text, Range{1, 0}));
    EXPECT_FALSE(TagsAnalysis::hasAnyTextCharactersInRange(text, Range{NotFound, 1}));

    const auto plain = build().text(QStringLiteral("x")).unbound(std::make_shared<platform::TextAttachment>()).result();
    EXPECT_FALSE(TagsAnalysis::hasAnyTag(plain));
    EXPECT_TRUE(TagsAnalysis::locationsOfTags(plain).isEmpty());
    EXPECT_FALSE(TagsAnalysis::hasAnyTag(AttributedString()));
}

TEST_F(TagsAnalysisTest, oneTagObjectRepeatedIsOneTagPerCharacter)
{
    const auto tag = rateTag(QStringLiteral("A"), ControlTagScopeGlobal);
    // One tag object appended twice becomes two characters, 1 and 2, that both point at it.
    const auto text = build().text(QStringLiteral("a")).tag(tag).tag(tag).text(QStringLiteral("b")).result();
    EXPECT_EQ(TagsAnalysis::locationsOfTags(text), (IndexSet{1, 2}));
    std::vector<uint64_t> backwards;
    // With reverse set, locations are visited from the end, so 2 comes before 1.
    TagsAnalysis::enumerateControlTags(text, Range{0, 4}, true,
                                       [&](const auto &, uint64_t at, bool &) { backwards.push_back(at); });
    EXPECT_EQ(backwards, (std::vector<uint64_t>{2, 1}));
}

// Chapters -----------------------------------------------------------------------

TEST_F(TagsAnalysisTest, chapterNavigation)
{
    // Chapters at 1 and 4; a rate tag at 6 is no chapter.
    const auto text = build()
                          .text(QStringLiteral("a"))
                          .tag(std::make_shared<ChapterTag>(QStringLiteral("One")))
                          .text(QStringLiteral("bc"))
                          .tag(std::make_shared<ChapterTag>(QStringLiteral("Two")))
                          .text(QStringLiteral("d"))
                          .tag(rateTag(QStringLiteral("R"), ControlTagScopeGlobal))
                          .text(QStringLiteral("e"))
                          .result();
    // The chapters sit at 1 and 4 in a text of length 8. Going forward, a chapter at the start
    // location is found; going back, it is not: from 4 the walk finds 1. Starting at the end or at
    // NotFound while going back finds 4.
    struct Row {
        const char *name;
        uint64_t from;
        bool reverse;
        uint64_t expected;
    } rows[] = {
        {"forward from the start", 0, false, 1},
        {"forward from a chapter finds that chapter", 1, false, 1},
        {"forward between chapters", 2, false, 4},
        {"forward after the last chapter", 5, false, NotFound},
        {"forward past the end", 100, false, NotFound},
        {"reverse from a chapter finds the previous one", 4, true, 1},
        {"reverse from the first chapter", 1, true, NotFound},
        {"reverse from the end", 8, true, 4},
        {"reverse from past the end", NotFound, true, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TagsAnalysis::locationOfNextChapterTagFromLocation(text, row.from, row.reverse), row.expected);
    }
    // A text without tags has no chapter in either direction.
    EXPECT_EQ(TagsAnalysis::locationOfNextChapterTagFromLocation(AttributedString(QStringLiteral("abc")), 0, false),
              NotFound);
}

// Equality of matched texts -----------------------------------------------------------

TEST_F(TagsAnalysisTest, comparesTagsAtTheSameLocations)
{
    // Each text puts the tag at index 2, between "ab" and "c".
    auto textWith = [&](std::shared_ptr<ControlTag> tag) {
        return build().text(QStringLiteral("ab")).tag(std::move(tag)).text(QStringLiteral("c")).result();
    };
    const auto mine = textWith(std::make_shared<RateTag>(200, ControlTagScopeGlobal));
    // Only tag against tag at the same index is compared: a plain character or a plain attachment
    // there, or a text too short to reach index 2, counts as equal. Rate 200 + 1e-8 equals 200, so
    // values are compared with a tolerance.
    struct Row {
        const char *name;
        AttributedString other;
        bool equal;
    } rows[] = {
        {"equal value", textWith(std::make_shared<RateTag>(200 + 1e-8, ControlTagScopeGlobal)), true},
        {"other value", textWith(std::make_shared<RateTag>(250, ControlTagScopeGlobal)), false},
        {"other scope", textWith(std::make_shared<RateTag>(200, ControlTagScopeLocalBegin)), false},
        {"other class", textWith(std::make_shared<VolumeTag>(0.5, ControlTagScopeGlobal)), false},
        {"plain character where the tag is", AttributedString(QStringLiteral("abxc")), true},
        {"plain attachment where the tag is",
         build().text(QStringLiteral("ab")).unbound(std::make_shared<platform::TextAttachment>()).result(), true},
        {"other text shorter", AttributedString(QStringLiteral("ab")), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TagsAnalysis::compareTagsEqualityForMatchedAttributedString(mine, row.other), row.equal);
    }
    // The shorter text given first also compares equal.
    EXPECT_TRUE(TagsAnalysis::compareTagsEqualityForMatchedAttributedString(AttributedString(QStringLiteral("ab")),
                                                                            mine));
}

// Speech settings at a location --------------------------------------------------------

std::shared_ptr<ControlTag> rate(double value, ControlTagScope scope = ControlTagScopeGlobal)
{
    return std::make_shared<RateTag>(value, scope);
}
std::shared_ptr<ControlTag> volume(double value, ControlTagScope scope = ControlTagScopeGlobal)
{
    return std::make_shared<VolumeTag>(value, scope);
}
std::shared_ptr<ControlTag> language(const QString &code, ControlTagScope scope = ControlTagScopeGlobal)
{
    return std::make_shared<LanguageTag>(code, scope);
}
std::shared_ptr<ControlTag> voice(const OVVoiceIdentifierPtr &identifier, ControlTagScope scope = ControlTagScopeGlobal)
{
    return std::make_shared<VoiceTag>(identifier, scope);
}

/// A template with the given settings switched on.
std::shared_ptr<CustomTagTemplate> customTemplate(std::optional<double> rateValue, std::optional<double> volumeValue,
                                                  const QString &languageCode, const OVVoiceIdentifierPtr &voiceValue)
{
    auto tagTemplate = std::make_shared<CustomTagTemplate>();
    if (rateValue) {
        tagTemplate->setRateEnabled(true);
        tagTemplate->setRate(*rateValue);
    }
    if (volumeValue) {
        tagTemplate->setVolumeEnabled(true);
        tagTemplate->setVolume(*volumeValue);
    }
    if (!languageCode.isNull()) {
        tagTemplate->setLanguageEnabled(true);
        tagTemplate->setLanguageCode(languageCode);
    }
    if (voiceValue) {
        tagTemplate->setVoiceEnabled(true);
        tagTemplate->setVoiceIdentifier(voiceValue);
    }
    return tagTemplate;
}

std::shared_ptr<ControlTag> custom(const std::shared_ptr<CustomTagTemplate> &tagTemplate,
                                   ControlTagScope scope = ControlTagScopeGlobal)
{
    return std::make_shared<CustomTag>(tagTemplate, scope);
}

struct Expected {
    QString languageCode;
    OVVoiceIdentifierPtr voice;
    double volume;
    double rate;
};

void expectAttributes(const SpeechAttributes &got, const Expected &expected)
{
    EXPECT_EQ(got.languageCode, expected.languageCode);
    EXPECT_TRUE(OVVoiceIdentifier::equal(got.voiceIdentifier, expected.voice))
        << (got.voiceIdentifier ? got.voiceIdentifier->description().toStdString() : "no voice");
    EXPECT_DOUBLE_EQ(got.volume, expected.volume);
    EXPECT_DOUBLE_EQ(got.rate, expected.rate);
}

class SpeechAttributesTest : public TagsAnalysisTest {
protected:
    SpeechAttributes attributesOf(const TextBuilder &builder) const
    {
        // The location is the builder's here(), or the end of the text when here() was not used.
        return TagsAnalysis::speechAttributesForLocation(builder.result(), builder.location(), defaults);
    }
    FakeSpeechDefaults defaults;
};

TEST_F(SpeechAttributesTest, tagsBeforeTheLocation)
{
    const QString en = QStringLiteral("en"), fr = QStringLiteral("fr"), x = QStringLiteral("x");
    // These are the values when no tag decides anything: English's defaults from the fake
    // provider.
    const Expected english{en, EnVoice, 1.0, 180.0};
    // A fresh tag on each call, so each row's pair has a box of its own.
    const auto rateOpening = [] { return rate(300, ControlTagScopeLocalBegin); };
    struct Row {
        const char *name;
        std::function<TextBuilder(TextBuilder)> text;
        Expected expected;
    };
    // Rows show how the walk back from the location decides each value: the nearest tag that
    // decides a value wins, a local pair closed before the location is skipped, rate 0 leaves the
    // rate open while volume 0 is a value, and a voice found after the language is kept only if
    // its locale speaks that language.
    const std::vector<Row> rows{
        {"nominal: no tags give the default language", [&](TextBuilder b) { return b.text(x); }, english},
        {"nominal: a global rate", [&](TextBuilder b) { return b.tag(rate(300)).text(x); }, {en, EnVoice, 1.0, 300}},
        {"rate pair wholly before the location is ignored",
         [&](TextBuilder b) {
             auto o = rateOpening();
             // The tags fall at 1 and 3 and the location is 5, after the pair has closed, so its
             // rate does not apply.
             return b.text(x).tag(o).text(x).close(o).text(x);
         },
         english},
        {"a location inside a rate pair gets its rate",
         [&](TextBuilder b) {
             auto o = rateOpening();
             // here() falls at 2, between the opening at 0 and the closing at 3.
             return b.tag(o).text(x).here().text(x).close(o);
         },
         {en, EnVoice, 1.0, 300}},
        {"an opening rate tag without closing tag applies",
         [&](TextBuilder b) { return b.tag(rateOpening()).text(x); }, {en, EnVoice, 1.0, 300}},
        {"a global rate further back than a closed pair",
         [&](TextBuilder b) {
             auto o = rateOpening();
             return b.tag(rate(250)).text(x).tag(o).text(x).close(o).text(x);
         },
         {en, EnVoice, 1.0, 250}},
        {"the nearest global tag wins", [&](TextBuilder b) { return b.tag(rate(250)).tag(rate(120)).text(x); },
         {en, EnVoice, 1.0, 120}},
        {"the tag at the location itself does not count",
         [&](TextBuilder b) { return b.text(x).here().tag(rate(300)).text(x); }, english},
        {"a volume of 0 decides the volume", [&](TextBuilder b) { return b.tag(volume(0.0)).text(x); },
         {en, EnVoice, 0.0, 180}},
        {"a rate of 0 gives the language's rate", [&](TextBuilder b) { return b.tag(rate(0)).text(x); }, english},
        {"a language tag gives its language's defaults", [&](TextBuilder b) { return b.tag(language(fr)).text(x); },
         {fr, FrVoice, 0.8, 170}},
        {"a closed language pair is ignored",
         [&](TextBuilder b) {
             auto o = language(fr, ControlTagScopeLocalBegin);
             return b.tag(o).text(x).close(o).text(x);
         },
         english},
        {"a voice nearer than the language tag is taken without test",
         [&](TextBuilder b) { return b.tag(language(fr)).text(x).tag(voice(EnVoice)).text(x); },
         {fr, EnVoice, 0.8, 170}},
        {"a voice behind the language tag that does not speak it is skipped",
         [&](TextBuilder b) {
             // Walking back, language fr is found first. EnVoice (en_US) does not speak French and
             // is skipped, while CaVoice (fr_CA) does, so it is taken.
             return b.tag(voice(CaVoice)).text(x).tag(voice(EnVoice)).text(x).tag(language(fr)).text(x);
         },
         {fr, CaVoice, 0.8, 170}},
        {"no voice speaks the language: the language's voice",
         [&](TextBuilder b) {
             // GoneVoice has no locale and EnVoice speaks English, so neither is taken and
             // French's own voice is used.
             return b.tag(voice(GoneVoice)).tag(voice(EnVoice)).text(x).tag(language(fr)).text(x);
         },
         {fr, FrVoice, 0.8, 170}},
        {"an unknown language is dropped, the voice kept",
         [&](TextBuilder b) { return b.tag(language(QStringLiteral("xx"))).text(x).tag(voice(GbVoice)).text(x); },
         {en, GbVoice, 1.0, 180}},
        {"an unbound tag ends the walk",
         [&](TextBuilder b) {
             // Walking back, GbVoice is taken, then the unbound volume tag stops the walk, so the
             // rate and language before it have no effect.
             return b.tag(rate(300)).tag(language(fr)).text(x).unbound(volume(0.2)).tag(voice(GbVoice)).text(x);
         },
         {en, GbVoice, 1.0, 180}},
        {"custom: every enabled setting",
         [&](TextBuilder b) { return b.tag(custom(customTemplate(250, 0.3, fr, EnVoice))).text(x); },
         {fr, EnVoice, 0.3, 250}},
        {"custom: its voice is tested against a nearer language",
         [&](TextBuilder b) {
             // The language tag is nearer and decides French; the custom tag's EnVoice is then
             // tested against it and fails.
             return b.tag(custom(customTemplate({}, {}, {}, EnVoice))).text(x).tag(language(fr)).text(x);
         },
         {fr, FrVoice, 0.8, 170}},
        {"custom: nearer tags win, the rest comes from it",
         [&](TextBuilder b) {
             // The nearer rate 120 decides the rate, and the custom tag supplies language, voice
             // and volume.
             return b.tag(custom(customTemplate(250, 0.3, fr, CaVoice))).text(x).tag(rate(120)).text(x);
         },
         {fr, CaVoice, 0.3, 120}},
        {"custom: a closed pair is ignored",
         [&](TextBuilder b) {
             auto o = custom(customTemplate(250, 0.3, fr, EnVoice), ControlTagScopeLocalBegin);
             return b.tag(o).text(x).close(o).text(x);
         },
         english},
        {"custom: settings switched off decide nothing",
         [&](TextBuilder b) { return b.tag(rate(300)).text(x).tag(custom(customTemplate({}, {}, {}, {}))).text(x); },
         {en, EnVoice, 1.0, 300}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        expectAttributes(attributesOf(row.text(build())), row.expected);
    }
    // Detection is switched off, so no row may have called it.
    EXPECT_TRUE(defaults.detectionCalls.isEmpty());
}

TEST_F(SpeechAttributesTest, disabledTagsTakeNoEffect)
{
    const auto text = build().tag(language(QStringLiteral("fr"))).tag(rate(300)).text(QStringLiteral("x"));
    // Switching tags off after the text is built still makes the query ignore every tag.
    director->setIsTagsEnabled(false);
    expectAttributes(attributesOf(text), {QStringLiteral("en"), EnVoice, 1.0, 180});
}

TEST_F(SpeechAttributesTest, detectionWhenTagsNameNoInstalledLanguage)
{
    defaults.detection = true;
    defaults.detected = QStringLiteral("fr");
    const QString x = QStringLiteral("xyz");

    expectAttributes(attributesOf(build().text(x).here().text(x)), {QStringLiteral("fr"), FrVoice, 0.8, 170});
    // Detection receives the whole text, the location (3, where here() was called) and the active
    // language codes.
    EXPECT_EQ(defaults.detectionCalls, QStringList{QStringLiteral("xyzxyz@3 in en,fr")});

    defaults.detectionCalls.clear();
    expectAttributes(attributesOf(build().tag(language(QStringLiteral("en"))).text(x)),
                     {QStringLiteral("en"), EnVoice, 1.0, 180});
    // Detection is used only when the tags name no installed language, so an installed one is
    // taken as it is.
    EXPECT_TRUE(defaults.detectionCalls.isEmpty()) << "an installed tagged language needs no detection";

    // The unknown tagged language xx is dropped, and detection decides French instead.
    expectAttributes(attributesOf(build().tag(language(QStringLiteral("xx"))).text(x)),
                     {QStringLiteral("fr"), FrVoice, 0.8, 170});

    defaults.detected = QStringLiteral("de");
    // A detected language that is not installed, or an empty result, falls back to the default
    // English.
    expectAttributes(attributesOf(build().text(x)), {QStringLiteral("en"), EnVoice, 1.0, 180});
    defaults.detected.clear();
    expectAttributes(attributesOf(build().text(x)), {QStringLiteral("en"), EnVoice, 1.0, 180});
}

TEST_F(SpeechAttributesTest, withoutAnyLanguageOnlyTagsSpeak)
{
    defaults.languages.clear();
    // With no language at all, nothing but tags can give values, so the result is an empty code,
    // no voice, and volume and rate of 0.
    expectAttributes(attributesOf(build().text(QStringLiteral("x"))), {QString(), nullptr, 0.0, 0.0});
    expectAttributes(attributesOf(build().tag(voice(GbVoice)).tag(volume(0.4)).tag(rate(90)).text(QStringLiteral("x"))),
                     {QString(), GbVoice, 0.4, 90});
}

TEST_F(SpeechAttributesTest, contextStopsDecidingOnceEverythingIsKnown)
{
    TTSTagsAnalysisContext context(&defaults);
    EXPECT_FALSE(context.hasAllInformation());
    // Volume -1 and rate 0 mark values that are not yet decided, matching the walk's rule that a
    // volume of 0 is a value while a rate of 0 is not.
    EXPECT_EQ(context.volume(), -1.0);
    EXPECT_EQ(context.rate(), 0.0);
    context.analyzeControlTag(*voice(GbVoice));
    context.analyzeControlTag(*language(QStringLiteral("en")));
    context.analyzeControlTag(*rate(200));
    context.analyzeControlTag(*volume(0.6));
    EXPECT_TRUE(context.hasAllInformation());
    // Once everything is decided, later tags are ignored, so rate stays 200 and the language stays
    // en.
    context.analyzeControlTag(*rate(300));
    context.analyzeControlTag(*language(QStringLiteral("fr")));
    EXPECT_EQ(context.rate(), 200.0);
    EXPECT_EQ(context.languageCode(), QStringLiteral("en"));

    // GbVoice's locale en_GB belongs to en. FrVoice is French, GoneVoice has no locale, and a null
    // voice never matches.
    EXPECT_TRUE(context.isVoiceFromCurrentLanguage(GbVoice));
    EXPECT_FALSE(context.isVoiceFromCurrentLanguage(FrVoice));
    EXPECT_FALSE(context.isVoiceFromCurrentLanguage(GoneVoice));
    EXPECT_FALSE(context.isVoiceFromCurrentLanguage(nullptr));
    // A fresh context has decided no language, so no voice can belong to it.
    EXPECT_FALSE(TTSTagsAnalysisContext(&defaults).isVoiceFromCurrentLanguage(EnVoice)) << "no language decided";
}

} // namespace
