/*
 * Checks the concrete ControlTag subclasses against shared rules: the defaults each constructor
 * gives, which TagValue kinds each class accepts, how equality compares numbers, voices, scopes
 * and titles, how chapter titles are cut, and the accessibility and description texts. TagFixture
 * supplies a voices provider whose defaultVoice and defaultLanguage are read when a tag is made,
 * plus an undo manager. Tags passed through bound register their setters with that undo manager,
 * which is how the tests tell a stored change from a no-op.
 */
#include "TagTestSupport.h"

#include "platform/foundation/Localization.h"
#include "tags/ChapterTag.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TagEditingViewController.h"
#include "tags/TextModeTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

using namespace orvane;
using namespace orvane::test;
using platform::localized;

namespace {

class ControlTagClassesTest : public TagFixture {};

// Short constructors for real and Latin-1 string values used in the acceptance table.
TagValue number(double v) { return TagValue::fromReal(v); }
TagValue text(const char *v) { return TagValue::fromString(QString::fromLatin1(v)); }

} // namespace

TEST_F(ControlTagClassesTest, plainInitialisersGiveTheDefaults)
{
    EXPECT_EQ(SilenceTag().silenceTimeInterval(), 1000u);
    EXPECT_EQ(VolumeTag().volume(), 0.5);
    EXPECT_EQ(RateTag().rate(), 180.0);
    EXPECT_FALSE(TextModeTag().isCharacterByCharacterMode());
    EXPECT_TRUE(SkipTextTag().skipText());
    EXPECT_TRUE(ChapterTag().title().isNull());
    EXPECT_EQ(LanguageTag().languageCode(), QStringLiteral("en"));
    EXPECT_EQ(VoiceTag().voiceIdentifier(), voices.defaultVoice);
    for (const auto &tag : std::vector<std::shared_ptr<ControlTag>>{
             std::make_shared<SilenceTag>(), std::make_shared<RateTag>(), std::make_shared<ChapterTag>()})
        EXPECT_EQ(tag->scopeType(), ControlTagScopeGlobal);

    // The default follows the settings of the moment.
    voices.defaultVoice = OVVoiceIdentifier::create(QStringLiteral("espeak-ng:gmw/de"), {}, 0, QStringLiteral("German"));
    voices.defaultLanguage = QStringLiteral("de");
    EXPECT_EQ(VoiceTag().voiceIdentifier(), voices.defaultVoice);
    EXPECT_EQ(LanguageTag().languageCode(), QStringLiteral("de"));

    // setupDefaultValue puts the default back; an empty box reads as 0 / NO / none.
    RateTag rate(300, ControlTagScopeLocalBegin);
    // With the value container cleared, the rate reads 0.0. setupDefaultValue restores 180 but
    // leaves the LocalBegin scope as it was.
    rate.setTagValueContainer(nullptr);
    EXPECT_EQ(rate.rate(), 0.0);
    rate.setupDefaultValue();
    EXPECT_EQ(rate.rate(), 180.0);
    EXPECT_EQ(rate.scopeType(), ControlTagScopeLocalBegin);
    ChapterTag chapter(QStringLiteral("Intro"));
    chapter.setupDefaultValue();
    EXPECT_TRUE(chapter.title().isNull());
}

TEST_F(ControlTagClassesTest, eachClassAcceptsItsValueTypeAndNone)
{
    const TagValue voice = OVVoiceIdentifier::toArchiveValue(voices.defaultVoice);
    const TagValue dictionary = TagValue::fromDictionary({}, QStringLiteral("NSMutableDictionary"));
    struct Row {
        std::shared_ptr<ControlTag> tag;
        std::vector<TagValue> accepted, refused;
    };
    // Acceptance depends on value kind, not content. RateTag takes a bool but refuses the string
    // "200". VoiceTag refuses the identifier text and takes only the archived voice value.
    // SilenceTag takes both real and integer numbers.
    const std::vector<Row> rows{
        {std::make_shared<SilenceTag>(), {TagValue(), number(3), TagValue::fromInteger(4)}, {text("a"), voice}},
        {std::make_shared<VolumeTag>(), {TagValue(), number(0.3)}, {text("a"), dictionary}},
        {std::make_shared<RateTag>(), {TagValue(), number(200), TagValue::fromBool(true)}, {text("200")}},
        {std::make_shared<TextModeTag>(), {TagValue(), TagValue::fromBool(true)}, {text("YES")}},
        {std::make_shared<SkipTextTag>(), {TagValue(), TagValue::fromBool(false)}, {voice}},
        {std::make_shared<ChapterTag>(), {TagValue(), text("Intro")}, {number(1)}},
        {std::make_shared<LanguageTag>(), {TagValue(), text("fr")}, {number(1), voice}},
        {std::make_shared<VoiceTag>(), {TagValue(), voice}, {text("espeak-ng:gmw/en-US"), number(1), dictionary}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tag->className().toStdString());
        for (const TagValue &value : row.accepted)
            EXPECT_TRUE(row.tag->canUseTagValue(value));
        for (const TagValue &value : row.refused)
            EXPECT_FALSE(row.tag->canUseTagValue(value));
        // A none value is accepted by every class, so clearing a tag's value is always allowed.
        EXPECT_EQ(row.tag->canUseTagValue(TagValue()), true);
    }
    // Silence and chapter tags cannot be local; a voice tag can.
    EXPECT_FALSE(SilenceTag::staticTagClass().canBeLocal());
    EXPECT_FALSE(ChapterTag::staticTagClass().canBeLocal());
    EXPECT_TRUE(VoiceTag::staticTagClass().canBeLocal());
}

TEST_F(ControlTagClassesTest, equalityUsesTheSinglePrecisionEpsilonButSettersCompareExactly)
{
    auto a = bound(std::make_shared<VolumeTag>(0.5, ControlTagScopeGlobal));
    VolumeTag b(0.50000001, ControlTagScopeGlobal);
    VolumeTag c(0.5 + 2e-7, ControlTagScopeGlobal);
    // 0.50000001 differs from 0.5 by 1e-8, below the single-precision epsilon of about 1.19e-7, so
    // the tags are equal. 2e-7 exceeds that epsilon, so c is not equal.
    EXPECT_TRUE(a->isEqualToControlTag(b));
    EXPECT_FALSE(a->isEqualToControlTag(c));
    a->setVolume(0.50000001);
    // Even though equality would call them equal, setVolume sees 0.50000001 as a change and
    // records an undo step.
    EXPECT_TRUE(undo.canUndo());

    EXPECT_TRUE(RateTag(180.0, ControlTagScopeGlobal).isEqualToControlTag(RateTag(180.0 + 1e-7, ControlTagScopeGlobal)));
    // Equal numbers in different classes are never equal; the class is compared as well as the
    // value.
    EXPECT_FALSE(RateTag(180.0, ControlTagScopeGlobal).isEqualToControlTag(VolumeTag(180.0, ControlTagScopeGlobal)));

    VoiceTag noVoice(nullptr, ControlTagScopeGlobal), noVoiceEither(nullptr, ControlTagScopeGlobal);
    // Two voice tags with no voice are not equal to each other.
    EXPECT_FALSE(noVoice.isEqualToControlTag(noVoiceEither));
    // Voices are matched by cocoaVoiceId alone: the display name "x" differs from the default
    // voice's name but the tags still compare equal.
    const auto sameVoiceByName = OVVoiceIdentifier::create(voices.defaultVoice->cocoaVoiceId(), {}, 0, QStringLiteral("x"));
    EXPECT_TRUE(VoiceTag(voices.defaultVoice, ControlTagScopeGlobal)
                    .isEqualToControlTag(VoiceTag(sameVoiceByName, ControlTagScopeGlobal)));

    // Scope takes part in equality, and two tags with empty language codes are unequal, like the
    // null-voice case.
    EXPECT_FALSE(LanguageTag(QStringLiteral("en"), ControlTagScopeLocalBegin)
                     .isEqualToControlTag(LanguageTag(QStringLiteral("en"), ControlTagScopeGlobal)));
    EXPECT_FALSE(LanguageTag(QString(), ControlTagScopeGlobal).isEqualToControlTag(LanguageTag(QString(), ControlTagScopeGlobal)));

    ChapterTag untitled;
    // An empty title string is stored as no title, so the tag equals a default ChapterTag.
    untitled.setControlTagValue(TagValue::fromString(QStringLiteral("")));
    EXPECT_TRUE(untitled.isEqualToControlTag(ChapterTag()));
    EXPECT_TRUE(ChapterTag(QStringLiteral("A")).isEqualToControlTag(ChapterTag(QStringLiteral("A"))));
    EXPECT_FALSE(ChapterTag(QStringLiteral("A")).isEqualToControlTag(ChapterTag(QStringLiteral("B"))));
    EXPECT_TRUE(SkipTextTag().isEqualToControlTag(SkipTextTag()));
    EXPECT_FALSE(SilenceTag(5).isEqualToControlTag(SilenceTag(6)));
}

TEST_F(ControlTagClassesTest, chapterTitlesAreCutAndEmptyMeansNone)
{
    auto chapter = bound(std::make_shared<ChapterTag>(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")));
    // A 25-letter title keeps only its first 20 characters.
    EXPECT_EQ(chapter->title(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_TRUE(ChapterTag(QStringLiteral("")).title().isNull());

    auto untitled = bound(std::make_shared<ChapterTag>());
    untitled->setTitle(QStringLiteral(""));
    // Setting an empty title on an untitled chapter changes nothing stored, so no undo step is
    // recorded.
    EXPECT_FALSE(undo.canUndo());

    // Equality is checked on the whole new text: a longer text that starts the same changes nothing stored.
    chapter->setTitle(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_TRUE(undo.canUndo());
    EXPECT_EQ(chapter->title(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    // An empty title clears the stored title to null, and the undo brings back the cut
    // 20-character title.
    chapter->setTitle(QStringLiteral(""));
    EXPECT_TRUE(chapter->title().isNull());
    undo.undo();
    EXPECT_EQ(chapter->title(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));

    // A cut never leaves half of a surrogate pair.
    const QString withEmoji = QStringLiteral("0123456789012345678") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("!");
    // After the 19 digits comes one character that occupies two UTF-16 units. A cut at 20 units
    // would split it, so storedTitle stops at 19 and drops that character and the "!".
    EXPECT_EQ(ChapterTag::storedTitle(withEmoji), QStringLiteral("0123456789012345678"));
}

TEST_F(ControlTagClassesTest, accessibilityTexts)
{
    const auto format = [](const char *key, const QString &arg) {
        // Builds the expected text by substituting the argument for the "%@" placeholder in the
        // localized string.
        return localized(QString::fromLatin1(key)).replace(QStringLiteral("%@"), arg);
    };
    // Numbers are truncated, not rounded: volume 0.755 reads "75" and rate 199.9 reads "199".
    // Scope picks the key: LocalBegin uses the "Opening" key, LocalEnd the "Closing" key, and
    // Global the plain one.
    EXPECT_EQ(VolumeTag(0.755, ControlTagScopeGlobal).axDescription(), format("VolumeTagAXDescription", QStringLiteral("75")));
    EXPECT_EQ(VolumeTag(0.2, ControlTagScopeLocalBegin).axDescription(),
              format("OpeningVolumeTagAXDescription", QStringLiteral("20")));
    EXPECT_EQ(RateTag(199.9, ControlTagScopeLocalEnd).axDescription(),
              format("ClosingRateTagAXDescription", QStringLiteral("199")));
    EXPECT_EQ(SilenceTag(250).axDescription(), format("SilenceTagAXDescription", QStringLiteral("250")));
    EXPECT_EQ(TextModeTag(true, ControlTagScopeGlobal).axDescription(),
              format("TextModeTagAXDescription", localized(QStringLiteral("TextModeTagLiteralModeValue"))));
    EXPECT_EQ(SkipTextTag(true, ControlTagScopeLocalEnd).axDescription(),
              localized(QStringLiteral("ClosingSkipTextTagAXDescription")));
    EXPECT_EQ(ChapterTag(QStringLiteral("Intro")).axDescription(), format("ChapterTagAXDescription", QStringLiteral("Intro")));
    EXPECT_EQ(LanguageTag(QStringLiteral("de"), ControlTagScopeGlobal).axDescription(),
              format("LanguageTagAXDescription", QStringLiteral("German")));
    EXPECT_EQ(VoiceTag(voices.defaultVoice, ControlTagScopeLocalBegin).axDescription(),
              format("OpeningVoiceTagAXDescription", QStringLiteral("English (America)")));
    SkipTextTag bare;
    bare.setScopeType(ControlTagScope(7));
    // A scope value outside those used above yields a null description rather than a fallback
    // text.
    EXPECT_TRUE(bare.axDescription().isNull());
}

TEST_F(ControlTagClassesTest, descriptions)
{
    RateTag rate(180, ControlTagScopeGlobal);
    // The rate is printed with six decimals, and the id part is the tag's own tagId.
    EXPECT_EQ(rate.description(),
              QStringLiteral("Class = 'RateTag', id = '%1', ScopeType = 'Global'. Rate = 180.000000").arg(rate.tagId()));
    TextModeTag mode(true, ControlTagScopeLocalBegin);
    EXPECT_TRUE(mode.description().endsWith(QStringLiteral("ScopeType = 'LocalBegin'. isCharacterByCharacterMode = YES")));
    EXPECT_TRUE(SilenceTag(5).description().endsWith(QStringLiteral(", TimeInterval = 5")));
    EXPECT_TRUE(ChapterTag(QStringLiteral("T")).description().endsWith(QStringLiteral(", Title = 'T'")));
}

TEST_F(ControlTagClassesTest, oneSharedEditorPerClass)
{
    RateTag a, b;
    // The editor is shared by every instance of a class and differs between classes. A tag
    // assigned through one ChapterTag's editor is visible through another ChapterTag's editor.
    TagEditingViewController *editor = a.editingViewController();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor, b.editingViewController());
    EXPECT_EQ(editor->editorClassName(), QStringLiteral("RateTagEditingViewController"));
    EXPECT_NE(editor, VolumeTag().editingViewController());
    auto tag = std::make_shared<ChapterTag>();
    ChapterTag().editingViewController()->setSpeechControlTag(tag);
    EXPECT_EQ(tag->editingViewController()->speechControlTag(), tag);
}
