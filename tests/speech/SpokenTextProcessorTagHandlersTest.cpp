// What each tag class emits and records: rates, volumes, silences, character
// mode, skipped text, crossed pairs, custom-tag overrides, voices and languages.
#include <gtest/gtest.h>

#include "SpokenTextTestSupport.h"
#include "tags/ChapterTag.h"
#include "tags/CustomTag.h"
#include "tags/CustomTagTemplate.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TextModeTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

#include <functional>

using namespace orvane;
using namespace orvane::test;

namespace {

// One row of the emission table: the name is streamed into every failure message, build fills a
// fresh builder, and expected is the exact synthesizer string for that play mode.
struct EmissionCase {
    const char *name;
    std::function<void(TextBuilder &)> build;
    SpeechPlayMode mode;
    const char *expected;
};

// Each call makes a new voice table, so no lookup count or cache carries over from one row or
// processing to the next.
std::shared_ptr<TableVoices> tableVoices() { return std::make_shared<TableVoices>(); }

} // namespace

TEST(SpokenTextProcessorTagHandlersTest, emittedCommands)
{
    const EmissionCase cases[] = {
        {"nominal: a global rate, then a local pair restores it",
         [](TextBuilder &b) {
             // The default rate is 180. The global 250 emits a command, and the pair's 100 then
             // emits its own. Its closing restores 250, the rate that was in force before the pair
             // opened, not the default.
             auto [open, close] = tagPair<RateTag>(100.0);
             b << "a" << globalTag<RateTag>(250.0) << "b" << open << "c" << close << "d";
         },
         SpeechPlayModeNormal, "a[[rate 250.000000]]b[[rate 100.000000]]c[[rate 250.000000]]d"},
        {"nominal: the rate in force already emits nothing",
         [](TextBuilder &b) { b << "a" << globalTag<RateTag>(180.0) << "b"; }, SpeechPlayModeNormal, "ab"},
        {"forward: rates doubled, silences halved and rounded down",
         [](TextBuilder &b) { b << "a" << globalTag<RateTag>(250.0) << "b" << std::make_shared<SilenceTag>(1001) << "c"; },
         SpeechPlayModeForward, "a[[rate 500.000000]]b[[slnc 500]]c"},
        {"rewind: processed as normal",
         [](TextBuilder &b) { b << "a" << globalTag<RateTag>(250.0) << std::make_shared<SilenceTag>(1001); },
         SpeechPlayModeRewind, "a[[rate 250.000000]][[slnc 1001]]"},
        {"crossed pairs: the inner closing changes nothing, the outer restores the language's rate",
         [](TextBuilder &b) {
             // Opened as 200 then 300. Closing a2 while b1 is still on top emits nothing, so c and
             // d stay at 300. Closing b2 leaves no rate entry, so the rate drops to the language's
             // 180.
             auto [a1, a2] = tagPair<RateTag>(200.0);
             auto [b1, b2] = tagPair<RateTag>(300.0);
             b << "a" << a1 << "b" << b1 << "c" << a2 << "d" << b2 << "e";
         },
         SpeechPlayModeNormal, "a[[rate 200.000000]]b[[rate 300.000000]]cd[[rate 180.000000]]e"},
        {"volume: own values, restored to the language's volume",
         [](TextBuilder &b) {
             // Volume behaves like rate, with the language's default of 0.75 as the value to
             // return to.
             auto [open, close] = tagPair<VolumeTag>(0.25);
             b << "a" << open << "b" << close << "c";
         },
         SpeechPlayModeNormal, "a[[volm 0.250000]]b[[volm 0.750000]]c"},
        {"text mode: on, then off at the closing",
         [](TextBuilder &b) {
             auto [open, close] = tagPair<TextModeTag>(true);
             b << "a" << open << "b" << close << "c";
         },
         SpeechPlayModeNormal, "a[[char LTRL]]b[[char NORM]]c"},
        {"text mode: a closing keeps it on while a custom tag holds it on",
         [](TextBuilder &b) {
             // The custom tag turns character mode on. The inner pair turns it off (NORM), and its
             // closing goes back to LTRL because the custom tag is still open. Only the custom
             // closing at c2 emits the final NORM.
             auto [c1, c2] = customPair(customTemplate({.characterMode = true}));
             auto [open, close] = tagPair<TextModeTag>(false);
             b << "a" << c1 << "b" << open << "c" << close << "d" << c2 << "e";
         },
         SpeechPlayModeNormal, "a[[char LTRL]]b[[char NORM]]c[[char LTRL]]d[[char NORM]]e"},
        {"skip: a silence inside skipped text is silent, a custom tag's silence is not",
         [](TextBuilder &b) {
             // Each skipped piece of text between tags becomes one space: x, y and z give three
             // spaces. The 700 silence inside the skip emits nothing, while the custom tag's 300
             // silence is still emitted.
             auto [open, close] = tagPair<SkipTextTag>(true);
             b << "a" << open << "x" << std::make_shared<SilenceTag>(700) << "y"
               << globalTag<CustomTag>(customTemplate({.silence = 300})) << "z" << close << "b";
         },
         SpeechPlayModeNormal, "a  [[slnc 300]] b"},
        {"skip: a rate tag inside skipped text still acts",
         [](TextBuilder &b) {
             // Skipping drops text, not tag effects. x and y each become a space, and the global
             // rate command is still written between them.
             auto [open, close] = tagPair<SkipTextTag>(true);
             b << open << "x" << globalTag<RateTag>(250.0) << "y" << close << "z";
         },
         SpeechPlayModeNormal, " [[rate 250.000000]] z"},
        {"skip: nested pairs, the outer one still skips after the inner closes",
         [](TextBuilder &b) {
             // The inner pair with false reads its text ("read") even inside the outer skip. After
             // c2 closes, the outer skip applies again, so y becomes a single space.
             auto [o1, c1] = tagPair<SkipTextTag>(true);
             auto [o2, c2] = tagPair<SkipTextTag>(false);
             b << "a" << o1 << "x" << o2 << "read" << c2 << "y" << c1 << "b";
         },
         SpeechPlayModeNormal, "a read b"},
        {"custom: silence first, then rate, volume and mode; no silence at the closing",
         [](TextBuilder &b) {
             // Expected order at the opening is silence, then rate, volume and character mode. At
             // the closing, each value is restored to the language's default (180, 0.75, NORM) and
             // no silence is emitted.
             auto [c1, c2] = customPair(customTemplate({.characterMode = true, .rate = 150, .volume = 0.5, .silence = 300}));
             b << "a" << c1 << "b" << c2 << "c";
         },
         SpeechPlayModeNormal,
         "a[[slnc 300]][[rate 150.000000]][[volm 0.500000]][[char LTRL]]b"
         "[[rate 180.000000]][[volm 0.750000]][[char NORM]]c"},
        {"closing tags without an opener are ignored; an opener without closing holds to the end",
         [](TextBuilder &b) {
             // The stray closing before any opener emits nothing. open2 is never closed, so 120
             // holds to the end. Its command is still emitted once, where it stands.
             auto [open, close] = tagPair<RateTag>(300.0);
             auto [open2, close2] = tagPair<RateTag>(120.0);
             b << "a" << close << "b" << open2 << "c";
         },
         SpeechPlayModeNormal, "ab[[rate 120.000000]]c"},
    };
    // Each row builds its own text and gets its own voice table. The row name is attached to every
    // assertion so a failing row can be identified.
    for (const EmissionCase &row : cases) {
        TextBuilder b;
        row.build(b);
        auto p = process(b.text(), tableVoices(), row.mode);
        ASSERT_TRUE(p) << row.name;
        EXPECT_EQ(p->processedText(), QString::fromUtf8(row.expected)) << row.name;
    }
}

// Fast forward changes only what is emitted. The rate runs keep the written 250, with the tag at
// location 1 opening the run over "b". The rate query gives the played 500 by default, and the
// written 250 when its third argument is true.
TEST(SpokenTextProcessorTagHandlersTest, runsKeepWrittenValuesInFastForward)
{
    TextBuilder b;
    b << "a" << globalTag<RateTag>(250.0) << "b";
    auto p = process(b.text(), tableVoices(), SpeechPlayModeForward);
    ASSERT_TRUE(p);
    EXPECT_EQ(runs(p->rateRanges()), (QStringList{QStringLiteral("180@0+1"), QStringLiteral("250@1+2")}));
    EXPECT_EQ(p->rateForOriginalTextLocation(2), 500.0);
    EXPECT_EQ(p->rateForOriginalTextLocation(2, nullptr, true), 250.0);
}

// Original locations: a0 a1 b2 b1 c4 a2 d6 b2 e8, where each tag takes one character. The 300 run
// spans 3..6 because a2, closed while not on top, changes nothing. The b2 at 7 starts the 180 run
// over b2 and e.
TEST(SpokenTextProcessorTagHandlersTest, crossedPairsRecordTheRatesInForce)
{
    auto [a1, a2] = tagPair<RateTag>(200.0);
    auto [b1, b2] = tagPair<RateTag>(300.0);
    TextBuilder b;
    b << "a" << a1 << "b" << b1 << "c" << a2 << "d" << b2 << "e";
    auto p = process(b.text(), tableVoices());
    ASSERT_TRUE(p);
    EXPECT_EQ(runs(p->rateRanges()), (QStringList{QStringLiteral("180@0+1"), QStringLiteral("200@1+2"),
                                                  QStringLiteral("300@3+4"), QStringLiteral("180@7+2")}));
}

// A custom tag only overrides stack entries opened before it. When an inner pair closes, the value
// restored is that of the newest older entry that sets the rate, whether that entry is a rate tag
// or a custom tag.
TEST(SpokenTextProcessorTagHandlersTest, customTagOverridesOnlyEntriesOlderThanItself)
{
    const auto customRate = customTemplate({.rate = 150});
    // Rate 200 at 5, custom 150 at 10, inner rate 300 from 15 to 20: the closing
    // restores the custom tag's rate, which is newer than the rate entry.
    {
        auto [r1, r2] = tagPair<RateTag>(200.0);
        auto [c1, c2] = customPair(customRate);
        auto [i1, i2] = tagPair<RateTag>(300.0);
        TextBuilder b;
        // Locations: r1 is at 5, c1 at 10, i1 at 15, i2 at 20. The custom entry (10) is newer than
        // the rate entry (5), so closing i2 restores 150.
        b << "aaaaa" << r1 << "bbbb" << c1 << "cccc" << i1 << "dddd" << i2 << "eee";
        auto p = process(b.text(), tableVoices());
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->processedText().endsWith(QStringLiteral("dddd[[rate 150.000000]]eee"))) << qPrintable(p->processedText());
    }
    // The custom tag at 2, before the rate pair of 200: the closing restores 200.
    {
        auto [r1, r2] = tagPair<RateTag>(200.0);
        auto [c1, c2] = customPair(customRate);
        auto [i1, i2] = tagPair<RateTag>(300.0);
        TextBuilder b;
        // Here c1 is at 2 and r1 at 5. The rate pair is now the newer entry, so closing i2
        // restores 200 even though the custom tag is still open.
        b << "aa" << c1 << "bb" << r1 << "bbbb" << "cccc" << i1 << "dddd" << i2 << "eee";
        auto p = process(b.text(), tableVoices());
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->processedText().endsWith(QStringLiteral("dddd[[rate 200.000000]]eee"))) << qPrintable(p->processedText());
    }
}

TEST(SpokenTextProcessorTagHandlersTest, customVoiceWithLanguageItDoesNotSpeakKeepsItsVoice)
{
    auto voices = tableVoices();
    // The custom tag sets the language to fr and names Daniel as its voice. The voice named by the
    // custom tag is kept for its whole span, instead of being swapped for a French voice.
    auto [c1, c2] = customPair(customTemplate({.language = QStringLiteral("fr"), .voice = voices->id(QStringLiteral("Daniel"))}));
    auto [v1, v2] = tagPair<VoiceTag>(voices->id(QStringLiteral("Anna")));
    TextBuilder b;
    // Original locations: a0 c1@1 b2 v1@3 c4 v2@5 d6 c2@7 e8. Language runs stay fr over 1..6.
    // After Anna's pair closes at 5, the voice returns to Daniel, not to a French voice.
    b << "a" << c1 << "b" << v1 << "c" << v2 << "d" << c2 << "e";
    auto p = process(b.text(), voices);
    ASSERT_TRUE(p);
    EXPECT_EQ(runs(p->voiceRanges()), (QStringList{QStringLiteral("Alex@0+1"), QStringLiteral("Daniel@1+2"),
                                                   QStringLiteral("Anna@3+2"), QStringLiteral("Daniel@5+2"),
                                                   QStringLiteral("Alex@7+2")}));
    EXPECT_EQ(runs(p->languageRanges()),
              (QStringList{QStringLiteral("en@0+1"), QStringLiteral("fr@1+6"), QStringLiteral("en@7+2")}));
    // Segments are counted in processed text, where every tag here emits nothing, so each letter
    // gets one position: a0 b1 c2 d3 e4.
    EXPECT_EQ(segments(*p), (QStringList{QStringLiteral("Alex@0+1"), QStringLiteral("Daniel@1+1"),
                                         QStringLiteral("Anna@2+1"), QStringLiteral("Daniel@3+1"),
                                         QStringLiteral("Alex@4+1")}));
}

TEST(SpokenTextProcessorTagHandlersTest, languageInsideVoiceKeepsTheVoiceOnlyWhenItSpeaksTheLanguage)
{
    auto voices = tableVoices();
    {
        auto [v1, v2] = tagPair<VoiceTag>(voices->id(QStringLiteral("Thomas")));
        auto [l1, l2] = tagPair<LanguageTag>(QStringLiteral("fr"));
        TextBuilder b;
        // Thomas is kept inside the fr pair, so no segment change occurs. Instead the language's
        // rate 200 and volume 0.5 are emitted as commands, and the closing restores 180 and 0.75.
        // Thomas's segment length: 1+19+17+1+19+17+1 = 75.
        b << "a" << v1 << "b" << l1 << "c" << l2 << "d" << v2 << "e";
        auto p = process(b.text(), voices);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->processedText(),
                  QStringLiteral("ab[[rate 200.000000]][[volm 0.500000]]c[[rate 180.000000]][[volm 0.750000]]de"));
        EXPECT_EQ(segments(*p), (QStringList{QStringLiteral("Alex@0+1"), QStringLiteral("Thomas@1+75"),
                                             QStringLiteral("Alex@76+1")}));
    }
    {
        auto [v1, v2] = tagPair<VoiceTag>(voices->id(QStringLiteral("Anna")));
        auto [l1, l2] = tagPair<LanguageTag>(QStringLiteral("fr"));
        TextBuilder b;
        // Anna is not kept for fr, so c goes to a Thomas segment of its own. The voice change
        // carries the language's settings, so no rate or volume commands appear.
        b << "a" << v1 << "b" << l1 << "c" << l2 << "d" << v2 << "e";
        auto p = process(b.text(), voices);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->processedText(), QStringLiteral("abcde"));
        EXPECT_EQ(segments(*p), (QStringList{QStringLiteral("Alex@0+1"), QStringLiteral("Anna@1+1"),
                                             QStringLiteral("Thomas@2+1"), QStringLiteral("Anna@3+1"),
                                             QStringLiteral("Alex@4+1")}));
    }
}

TEST(SpokenTextProcessorTagHandlersTest, languageChangeKeepsAnOpenRateTag)
{
    auto [r1, r2] = tagPair<RateTag>(250.0);
    auto [l1, l2] = tagPair<LanguageTag>(QStringLiteral("de"));
    TextBuilder b;
    // Original locations: r1@0 a1 l1@2 b3 l2@4 c5 r2@6 d7. At 3, the language change brings de's
    // volume (1.0) and voice (Anna) but keeps the open 250 rate. At 7, after r2, the rate is back
    // to the default 180.
    b << r1 << "a" << l1 << "b" << l2 << "c" << r2 << "d";
    auto p = process(b.text(), tableVoices());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->rateForOriginalTextLocation(3), 250.0);
    EXPECT_EQ(p->volumeForOriginalTextLocation(3), 1.0);
    EXPECT_EQ(p->rateForOriginalTextLocation(7), 180.0);
    EXPECT_EQ(p->languageCodeForOriginalTextLocation(3), QStringLiteral("de"));
    EXPECT_EQ(p->voiceIDForOriginalTextLocation(3)->voiceName(), QStringLiteral("Anna"));
}

TEST(SpokenTextProcessorTagHandlersTest, selectorTable)
{
    // A null tag and a chapter tag both have no processing selector, while a rate tag has one.
    EXPECT_EQ(SpokenTextProcessor::selectorForProcessingTag(nullptr), nullptr);
    ChapterTag chapter;
    EXPECT_EQ(SpokenTextProcessor::selectorForProcessingTag(&chapter), nullptr);
    RateTag rate;
    EXPECT_NE(SpokenTextProcessor::selectorForProcessingTag(&rate), nullptr);
}

TEST(SpokenTextProcessorTagHandlersTest, robustnessManyOpenAndCrossedTags)
{
    // Tens of thousands of custom tags left open beneath rate pairs, and openers
    // closed first-in first-out (each closing finds its opener at the bottom):
    // every closing is answered from the stack's indexes, not by a scan.
    const auto plain = globalTag<CustomTag>(customTemplate({}));
    // Every plain custom tag sets nothing, so each rate closing falls back to the language's 180.
    // The 30000 opens and closings therefore emit exactly 30000 of each command.
    auto [rateOpen, rateClose] = tagPair<RateTag>(300.0);
    const int count = 30000;
    platform::AttributedString text;
    const platform::AttributedString word(QStringLiteral("w"));
    for (int i = 0; i < count; ++i)
        text.append(platform::AttributedString::withAttachment(plain));
    for (int i = 0; i < count; ++i) {
        text.append(platform::AttributedString::withAttachment(rateOpen));
        text.append(word);
        text.append(platform::AttributedString::withAttachment(rateClose));
    }
    std::vector<std::pair<std::shared_ptr<VolumeTag>, std::shared_ptr<VolumeTag>>> pairs;
    for (int i = 0; i < count; ++i) {
        // Volumes rise from 0.1 (i = 0) toward 0.9. For i = 29999 the value is 0.1 +
        // 0.8·29999/30000, about 0.89997.
        pairs.push_back(tagPair<VolumeTag>(0.1 + 0.8 * i / count));
        text.append(platform::AttributedString::withAttachment(pairs.back().first));
    }
    // Closings are appended in the same order as their openers, so each closing's opener is the
    // oldest entry still on the stack.
    for (const auto &pair : pairs)
        text.append(platform::AttributedString::withAttachment(pair.second));
    text.append(word);
    auto p = process(text, tableVoices());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->processedText().count(QStringLiteral("[[rate 300.000000]]")), count);
    EXPECT_EQ(p->processedText().count(QStringLiteral("[[rate 180.000000]]")), count);
    // Only the last closing leaves the innermost entry: the volume returns to the language's.
    EXPECT_EQ(p->volumeForOriginalTextLocation(text.length() - 1), 0.75);
}
