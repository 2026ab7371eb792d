// The processing pass: the synthesizer string, replacement records, the location
// maps in both directions, run lists, voice segments, reprocessing.
#include <gtest/gtest.h>

#include "SpokenTextTestSupport.h"
#include "platform/foundation/TextAttachment.h"
#include "platform/text/ScriptedLanguageIdentifier.h"
#include "tags/ChapterTag.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SkipTextTag.h"
#include "tags/VoiceTag.h"

using namespace orvane;
using namespace orvane::test;
using platform::Range;

namespace {

// Each test gets its own voice table, so lookup counts checked in a test start from that test's
// own calls.
class SpokenTextProcessorTest : public ::testing::Test {
protected:
    std::shared_ptr<TableVoices> voices = std::make_shared<TableVoices>();
};

// Formats each text modification as "type:(original location,length)->(processed location,length)"
// so that whole lists compare in one expectation.
QStringList modifications(const SpokenTextProcessor &p)
{
    QStringList out;
    for (const TextModification &m : p.textModifications())
        out << QStringLiteral("%1:(%2,%3)->(%4,%5)")
                   .arg(m.modificationType)
                   .arg(m.originalRange.location)
                   .arg(m.originalRange.length)
                   .arg(m.processedStringRange.location)
                   .arg(m.processedStringRange.length);
    return out;
}

} // namespace

TEST_F(SpokenTextProcessorTest, creationNeedsTextVoicesAndAnInstalledVoice)
{
    const platform::AttributedString text(QStringLiteral("Hello"));
    // Creation returns null when the text is null, when the voices source is empty, or when the
    // voices manager is null.
    EXPECT_EQ(SpokenTextProcessor::create(nullptr, SpeechPlayModeNormal, false, false, voices, nullptr), nullptr);
    EXPECT_EQ(SpokenTextProcessor::create(&text, SpeechPlayModeNormal, false, false,
                                          std::shared_ptr<SpeechVoicesSource>(), nullptr),
              nullptr);
    EXPECT_EQ(SpokenTextProcessor::create(&text, SpeechPlayModeNormal, false, false, static_cast<VoicesManager *>(nullptr),
                                          nullptr),
              nullptr);
    auto processor = process(text, voices);
    ASSERT_TRUE(processor);
    EXPECT_EQ(processor->processedText(), QStringLiteral("Hello"));
    // Plain text passes through unchanged and forms one segment in the default voice.
    EXPECT_EQ(segments(*processor), QStringList{QStringLiteral("Alex@0+5")});
}

TEST_F(SpokenTextProcessorTest, emptyTextGivesDefaultRunsOverNothing)
{
    auto p = process(platform::AttributedString(), voices);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->processedText().isEmpty());
    EXPECT_TRUE(p->textModifications().empty());
    EXPECT_TRUE(p->processedTextSegments().empty());
    // An empty text still yields one run per property, each with length 0 and holding the default:
    // rate 180, volume 0.75, en, Alex, text mode off.
    EXPECT_EQ(runs(p->rateRanges()), QStringList{QStringLiteral("180@0+0")});
    EXPECT_EQ(runs(p->volumeRanges()), QStringList{QStringLiteral("0.75@0+0")});
    EXPECT_EQ(runs(p->languageRanges()), QStringList{QStringLiteral("en@0+0")});
    EXPECT_EQ(runs(p->voiceRanges()), QStringList{QStringLiteral("Alex@0+0")});
    EXPECT_EQ(runs(p->textModeRanges()), QStringList{QStringLiteral("off@0+0")});
}

TEST_F(SpokenTextProcessorTest, userBracketsAreNeverCommandsButPronunciationsMayCarryThem)
{
    auto pronunciations = std::make_shared<ListPronunciations>();
    pronunciations->entries = {Pronunciation::create(QStringLiteral("pause"), QStringLiteral("[[slnc 500]]"), nullptr)};
    TextBuilder b;
    b << "[[slnc 500]] a pause b";
    auto p = process(b.text(), voices, SpeechPlayModeNormal, pronunciations);
    ASSERT_TRUE(p);
    // A space is inserted after every "[" in the user's text, so its brackets never form a
    // command. Original 1 gives the space at processed 1, and original 2 gives the space at 3. The
    // pronunciation's text is not altered: "pause" at original 15..19 shifts by these 2 inserted
    // spaces to 17 and becomes the 12-character command.
    EXPECT_EQ(p->processedText(), QStringLiteral("[ [ slnc 500]] a [[slnc 500]] b"));
    EXPECT_EQ(modifications(*p), (QStringList{QStringLiteral("3:(1,0)->(1,1)"), QStringLiteral("3:(2,0)->(3,1)"),
                                              QStringLiteral("1:(15,5)->(17,12)")}));
}

TEST_F(SpokenTextProcessorTest, bracketMapsBothWays)
{
    auto p = process(platform::AttributedString(QStringLiteral("a[b")), voices);
    ASSERT_TRUE(p);
    // The inserted space is a zero-length original range at 2, mapped to processed 2..2. Original
    // 2 maps to the space's start and the end (3) maps to 4. Both the space and the b after it map
    // back to original 2.
    EXPECT_EQ(p->processedText(), QStringLiteral("a[ b"));
    EXPECT_EQ(modifications(*p), QStringList{QStringLiteral("3:(2,0)->(2,1)")});
    EXPECT_EQ(p->convertLocationFromOriginalText(2), 2u);
    EXPECT_EQ(p->convertLocationFromOriginalText(3), 4u);
    EXPECT_EQ(p->convertLocationToOriginalText(2), 2u);
    EXPECT_EQ(p->convertLocationToOriginalText(3), 2u);
}

TEST_F(SpokenTextProcessorTest, textEndingWithBracketLeavesTheSpaceOutsideTheLastSegment)
{
    // The space inserted after a final "[" is at processed 3, where the original end (3) also
    // maps. The single segment stops before it, at length 3.
    auto p = process(platform::AttributedString(QStringLiteral("ab[")), voices);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->processedText(), QStringLiteral("ab[ "));
    EXPECT_EQ(p->convertLocationFromOriginalText(3), 3u);
    EXPECT_EQ(segments(*p), QStringList{QStringLiteral("Alex@0+3")});
}

TEST_F(SpokenTextProcessorTest, lineFeedsAreSentAsSpacesWithoutMovingLocations)
{
    // Each line feed is replaced with one space, so lengths and locations match and no
    // modification record is needed.
    auto p = process(platform::AttributedString(QStringLiteral("one\ntwo\n")), voices);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->processedText(), QStringLiteral("one two "));
    EXPECT_TRUE(p->textModifications().empty());
    EXPECT_EQ(p->convertLocationFromOriginalText(4), 4u);
}

TEST_F(SpokenTextProcessorTest, skippedPiecesBetweenTagsBecomeOneSpaceEach)
{
    auto [open, close] = tagPair<SkipTextTag>(true);
    TextBuilder b;
    // Original locations: Hi 0..1, open@2, ab 3..4, rate@5, cd 6..7, close@8, end 9..11.
    b << "Hi" << open << "ab" << globalTag<RateTag>(250.0) << "cd" << close << "end";
    auto p = process(b.text(), voices);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->processedText(), QStringLiteral("Hi [[rate 250.000000]] end"));
    // Each tag gets a record, empty in processed text unless it emits. Each skipped piece becomes
    // one processed character, and the 19-character rate command follows at 3..21.
    EXPECT_EQ(modifications(*p), (QStringList{QStringLiteral("0:(2,1)->(2,0)"), QStringLiteral("2:(3,2)->(2,1)"),
                                              QStringLiteral("0:(5,1)->(3,19)"), QStringLiteral("2:(6,2)->(22,1)"),
                                              QStringLiteral("0:(8,1)->(23,0)")}));
}

TEST_F(SpokenTextProcessorTest, tagsThatEmitNothingAreSteppedOverWhenMappingBack)
{
    TextBuilder b;
    // The voice tag names the voice already in force, and the chapter tag has no handler, so
    // neither emits anything.
    b << "abcde" << globalTag<VoiceTag>(voices->id(QStringLiteral("Alex"))) << std::make_shared<ChapterTag>() << "xy";
    auto p = process(b.text(), voices);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->processedText(), QStringLiteral("abcdexy"));
    // Both tags get zero-length processed ranges at 5. Mapping processed 5 back skips over both
    // tags to the x at original 7, while original 5 and 7 both map forward to 5.
    EXPECT_EQ(modifications(*p), (QStringList{QStringLiteral("0:(5,1)->(5,0)"), QStringLiteral("0:(6,1)->(5,0)")}));
    EXPECT_EQ(p->convertLocationToOriginalText(5), 7u);
    EXPECT_EQ(p->convertLocationFromOriginalText(5), 5u);
    EXPECT_EQ(p->convertLocationFromOriginalText(7), 5u);
}

TEST_F(SpokenTextProcessorTest, commandsMapToJustAfterTheirTag)
{
    TextBuilder b;
    b << "abcde" << globalTag<RateTag>(200.0) << "fgh";
    auto p = process(b.text(), voices);
    ASSERT_TRUE(p);
    // The rate tag at original 5 becomes the command at processed 5..23. f, at original 6, lands
    // at 24, and the end (9) lands at 27.
    EXPECT_EQ(p->processedText(), QStringLiteral("abcde[[rate 200.000000]]fgh"));
    EXPECT_EQ(p->convertLocationFromOriginalText(5), 5u);
    EXPECT_EQ(p->convertLocationFromOriginalText(6), 24u);
    EXPECT_EQ(p->convertLocationFromOriginalText(9), 27u);
    EXPECT_EQ(p->convertLocationToOriginalText(5), 5u);
    // Processed 5 maps to the tag itself. Every position after the command's first character, up
    // to and including the f at 24, maps to original 6, just after the tag. Processed 25 (g) then
    // maps to original 7.
    for (uint64_t processed = 6; processed <= 24; ++processed)
        EXPECT_EQ(p->convertLocationToOriginalText(processed), 6u) << processed;
    EXPECT_EQ(p->convertLocationToOriginalText(25), 7u);
}

TEST_F(SpokenTextProcessorTest, replacedWordsMapToTheReplacement)
{
    auto pronunciations = std::make_shared<ListPronunciations>();
    pronunciations->entries = {Pronunciation::create(QStringLiteral("Dr"), QStringLiteral("Doctor"), nullptr),
                               Pronunciation::create(QStringLiteral("um"), QString(), nullptr)};
    auto p = process(platform::AttributedString(QStringLiteral("Dr um Who")), voices, SpeechPlayModeNormal,
                     pronunciations);
    ASSERT_TRUE(p);
    // Dr (0..1) becomes Doctor (0..5). um (3..4) is replaced by nothing, at processed 7, which
    // leaves the two spaces around it side by side.
    EXPECT_EQ(p->processedText(), QStringLiteral("Doctor  Who"));
    EXPECT_EQ(modifications(*p), (QStringList{QStringLiteral("1:(0,2)->(0,6)"), QStringLiteral("1:(3,2)->(7,0)")}));
    EXPECT_EQ(p->convertLocationFromOriginalText(1), 0u); // inside a replaced word
    EXPECT_EQ(p->convertLocationFromOriginalText(2), 6u);
    EXPECT_EQ(p->convertLocationToOriginalText(0), 0u); // start of a replacement
    EXPECT_EQ(p->convertLocationToOriginalText(3), 2u); // inside: the end of the replaced word
    EXPECT_EQ(p->convertLocationToOriginalText(7), 5u); // an empty replacement is stepped over
    EXPECT_EQ(p->convertLocationToOriginalText(8), 6u);
}

// calls counts requests the processor makes to the pronunciation source for matches.
TEST_F(SpokenTextProcessorTest, pronunciationMatchesAreCachedByRangeAndDroppedForAnotherText)
{
    auto pronunciations = std::make_shared<ListPronunciations>();
    pronunciations->entries = {Pronunciation::create(QStringLiteral("Dr"), QStringLiteral("Doctor"), nullptr)};
    const platform::AttributedString first(QStringLiteral("Dr Who"));
    auto p = process(first, voices, SpeechPlayModeNormal, pronunciations);
    ASSERT_TRUE(p);
    EXPECT_EQ(pronunciations->calls, 1);
    // Reprocessing the same text reuses the remembered matches, so calls stays at 1.
    p->reprocessSpokenTextWithPlayMode(SpeechPlayModeForward, first);
    EXPECT_EQ(pronunciations->calls, 1); // same text: answered from memory
    EXPECT_EQ(p->processedText(), QStringLiteral("Doctor Who"));
    // Another text of the same length: the old matches must not be applied to it.
    p->reprocessSpokenTextWithPlayMode(SpeechPlayModeNormal, platform::AttributedString(QStringLiteral("My Dr!")));
    EXPECT_EQ(p->processedText(), QStringLiteral("My Doctor!"));
}

TEST_F(SpokenTextProcessorTest, closingAndReopeningFoldsIntoOneRun)
{
    const OVVoiceIdentifierPtr daniel = voices->id(QStringLiteral("Daniel"));
    auto [open1, close1] = tagPair<VoiceTag>(daniel);
    auto [open2, close2] = tagPair<VoiceTag>(daniel);
    TextBuilder b;
    // Original locations: abcde 0..4, open1@5, abcd 6..9, close1@10, open2@11, xyz 12..14. Closing
    // and reopening the same voice leaves one Daniel run over 5..14 and, in processed text (tags
    // removed), one segment over 5..11.
    b << "abcde" << open1 << "abcd" << close1 << open2 << "xyz";
    auto p = process(b.text(), voices);
    ASSERT_TRUE(p);
    EXPECT_EQ(runs(p->voiceRanges()), (QStringList{QStringLiteral("Alex@0+5"), QStringLiteral("Daniel@5+10")}));
    EXPECT_EQ(segments(*p), (QStringList{QStringLiteral("Alex@0+5"), QStringLiteral("Daniel@5+7")}));
}

TEST_F(SpokenTextProcessorTest, voiceAndLanguageTagsStartSegmentsWhereTheyStand)
{
    auto [open, close] = tagPair<LanguageTag>(QStringLiteral("fr"));
    TextBuilder b;
    // Original locations: "Hello " 0..5, open@6, Bonjour 7..13, close@14, " bye" 15..18, voice
    // tag@19, Hallo 20..24.
    b << "Hello " << open << "Bonjour" << close << " bye" << globalTag<VoiceTag>(voices->id(QStringLiteral("Anna")))
      << "Hallo";
    auto p = process(b.text(), voices);
    ASSERT_TRUE(p);
    // A voice change emits no command: the segment's channel is set up instead.
    EXPECT_EQ(p->processedText(), QStringLiteral("Hello Bonjour byeHallo"));
    // The fr language selects Thomas, so Bonjour forms its own segment. The rate runs record the
    // language's 200 over 6..13, although no rate command is written.
    EXPECT_EQ(segments(*p), (QStringList{QStringLiteral("Alex@0+6"), QStringLiteral("Thomas@6+7"),
                                         QStringLiteral("Alex@13+4"), QStringLiteral("Anna@17+5")}));
    EXPECT_EQ(runs(p->languageRanges()),
              (QStringList{QStringLiteral("en@0+6"), QStringLiteral("fr@6+8"), QStringLiteral("en@14+11")}));
    EXPECT_EQ(runs(p->rateRanges()),
              (QStringList{QStringLiteral("180@0+6"), QStringLiteral("200@6+8"), QStringLiteral("180@14+11")}));
}

TEST_F(SpokenTextProcessorTest, reprocessingRunsOnlyIntoOrOutOfFastForward)
{
    TextBuilder b;
    b << "ab" << globalTag<RateTag>(250.0) << "cd";
    auto p = process(b.text(), voices);
    ASSERT_TRUE(p);
    const QString normal = p->processedText();
    // Rewind from normal mode triggers no reprocessing, so the play mode stays normal.
    p->reprocessSpokenTextWithPlayMode(SpeechPlayModeRewind, b.text());
    EXPECT_EQ(p->playMode(), SpeechPlayModeNormal);
    p->reprocessSpokenTextWithPlayMode(SpeechPlayModeForward, b.text());
    EXPECT_EQ(p->playMode(), SpeechPlayModeForward);
    EXPECT_EQ(p->processedText(), QStringLiteral("ab[[rate 500.000000]]cd"));
    // The runs keep the written 250 even though 500 was emitted. The tag at 2 begins the 250 run.
    EXPECT_EQ(runs(p->rateRanges()), (QStringList{QStringLiteral("180@0+2"), QStringLiteral("250@2+3")}));
    p->reprocessSpokenTextWithPlayMode(SpeechPlayModeRewind, b.text());
    EXPECT_EQ(p->playMode(), SpeechPlayModeRewind);
    // Leaving fast forward reprocesses the text, giving back the same string as normal mode.
    EXPECT_EQ(p->processedText(), normal);
}

TEST_F(SpokenTextProcessorTest, otherAttachmentsAreReadAsText)
{
    TextBuilder b;
    b << "a";
    platform::AttributedString text = b.text();
    text.append(platform::AttributedString::withAttachment(std::make_shared<platform::TextAttachment>()));
    text.append(platform::AttributedString(QStringLiteral("b")));
    auto p = process(text, voices);
    ASSERT_TRUE(p);
    // An attachment that is not a tag is kept as its U+FFFC character and gets no modification
    // record.
    EXPECT_EQ(p->processedText(), QStringLiteral("a\uFFFCb"));
    EXPECT_TRUE(p->textModifications().empty());
}

TEST_F(SpokenTextProcessorTest, ignoredTagsStillGetEmptyRecords)
{
    TextBuilder b;
    b << "ab" << globalTag<RateTag>(250.0) << "cd";
    // With tag handling turned off, the rate tag emits nothing. It still gets a zero-length
    // record, and the rate stays 180 over all 5 characters.
    auto p = process(b.text(), voices, SpeechPlayModeNormal, nullptr, /*ignoreTags*/ true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->processedText(), QStringLiteral("abcd"));
    EXPECT_EQ(modifications(*p), QStringList{QStringLiteral("0:(2,1)->(2,0)")});
    EXPECT_EQ(runs(p->rateRanges()), QStringList{QStringLiteral("180@0+5")});
}

TEST_F(SpokenTextProcessorTest, missingVoicesAndLanguagesFallBackToTheDefault)
{
    TextBuilder b;
    // An unknown voice, an unknown language code, a null voice and an empty language each fall
    // back to the defaults, so there is one Alex segment and one en run over all 9 characters.
    b << "a" << globalTag<VoiceTag>(missingVoiceId()) << "b" << globalTag<LanguageTag>(QStringLiteral("xx")) << "c"
      << globalTag<VoiceTag>(OVVoiceIdentifierPtr()) << "d" << globalTag<LanguageTag>(QString()) << "e";
    auto p = process(b.text(), voices);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->processedText(), QStringLiteral("abcde"));
    EXPECT_EQ(segments(*p), QStringList{QStringLiteral("Alex@0+5")});
    EXPECT_EQ(runs(p->languageRanges()), QStringList{QStringLiteral("en@0+9")});
    // The cache answers later requests for a missing voice without asking again.
    const int lookups = voices->voiceLookups;
    EXPECT_EQ(p->cachedVoiceForVoiceIdentifier(missingVoiceId()), voices->voice(QStringLiteral("Alex")));
    EXPECT_EQ(voices->voiceLookups, lookups);
}

TEST_F(SpokenTextProcessorTest, detectedLanguagesChangeVoiceOnlyWhereNoTagDecides)
{
    platform::ScriptedLanguageIdentifier identifier;
    const QString english = QStringLiteral("This is an English sentence. ");
    const QString french = QStringLiteral("Ceci est une phrase en français. ");
    identifier.setAnswer(english.trimmed(), QStringLiteral("en"));
    identifier.setAnswer(french.trimmed(), QStringLiteral("fr"));

    TextBuilder plain;
    plain << english << french << english;
    // Detection is enabled through the scripted identifier, which answers the trimmed sentences
    // registered above. French sentences switch to Thomas with no command written, and the text
    // passes through unchanged.
    auto p = process(plain.text(), voices, SpeechPlayModeNormal, nullptr, false, true, &identifier);
    ASSERT_TRUE(p);
    const uint64_t e = uint64_t(english.size()), f = uint64_t(french.size());
    EXPECT_EQ(segments(*p), (QStringList{QStringLiteral("Alex@0+%1").arg(e), QStringLiteral("Thomas@%1+%2").arg(e).arg(f),
                                         QStringLiteral("Alex@%1+%2").arg(e + f).arg(e)}));
    // The change of voice carries the language's settings: no command.
    EXPECT_EQ(p->processedText(), plain.text().string());

    // A voice pair inside French text: the French is read with the tag's voice;
    // at its closing the voice returns to that of the detected language.
    const QString french2 = QStringLiteral("Le chat dort sur le lit. ");
    auto [open, close] = tagPair<VoiceTag>(voices->id(QStringLiteral("Daniel")));
    TextBuilder tagged;
    tagged << english << open << french << close << french2 << english;
    // The identifier sees each tag as U+FFFC at the start of the following sentence, so the
    // answers are keyed with that character.
    identifier.setAnswer(QStringLiteral("\uFFFC") + french.trimmed(), QStringLiteral("fr"));
    identifier.setAnswer(QStringLiteral("\uFFFC") + french2.trimmed(), QStringLiteral("fr"));
    auto q = process(tagged.text(), voices, SpeechPlayModeNormal, nullptr, false, true, &identifier);
    ASSERT_TRUE(q);
    const uint64_t f2 = uint64_t(french2.size());
    // Inside the Daniel pair, the tag decides the voice for the French sentence. After the
    // closing, french2 is read by Thomas, the detected language's voice. The failure message lists
    // the texts the identifier was asked about.
    EXPECT_EQ(segments(*q), (QStringList{QStringLiteral("Alex@0+%1").arg(e), QStringLiteral("Daniel@%1+%2").arg(e).arg(f),
                                         QStringLiteral("Thomas@%1+%2").arg(e + f).arg(f2),
                                         QStringLiteral("Alex@%1+%2").arg(e + f + f2).arg(e)}))
        << qPrintable(identifier.askedTexts().join(QLatin1Char('|')));
}
