// A pass in steps and the processor of one stretch of a text: both must give
// exactly what one whole pass gives (for a stretch, inside the stretch).
#include <gtest/gtest.h>

#include "SpokenTextTestSupport.h"
#include "platform/text/LanguageIdentifier.h"
#include "speech/Pronunciation.h"
#include "speech/RememberingLanguageIdentifier.h"
#include "tags/CustomTag.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

using namespace orvane;
using namespace orvane::test;
using platform::Range;

namespace {

/// French for sentences about a cat, English for the others, none for blank text.
class CatLanguages final : public platform::LanguageIdentifier {
public:
    // Counts every call in asked, which is mutable because identify is const. Blank text gets no
    // languages; any other text gets one range over all of it.
    QList<platform::IdentifiedLanguage> identify(const QString &text) const override
    {
        ++asked;
        if (text.trimmed().isEmpty())
            return {};
        const QString code = text.contains(QStringLiteral("chat")) ? QStringLiteral("fr") : QStringLiteral("en");
        return {platform::IdentifiedLanguage{Range{0, uint64_t(text.size())}, code}};
    }
    mutable int asked = 0;
};

/// Every kind of tag, nested and crossed, detected French passages, skipped text,
/// user brackets and custom pronunciations, several times over.
platform::AttributedString richText(TableVoices &voices)
{
    // Each of the four rounds uses fresh tag pairs with rate and volume values that change per
    // round. The rate and voice pairs cross each other, as do the French and custom pairs. The
    // skipped stretch holds a bracket command and a global volume tag.
    TextBuilder b;
    for (int i = 0; i < 4; ++i) {
        auto [rateOn, rateOff] = tagPair<RateTag>(240.0 + i);
        auto [voiceOn, voiceOff] = tagPair<VoiceTag>(voices.id(QStringLiteral("Daniel")));
        auto [skipOn, skipOff] = tagPair<SkipTextTag>(true);
        auto [frOn, frOff] = tagPair<LanguageTag>(QStringLiteral("fr"));
        auto [customOn, customOff] = customPair(customTemplate({.language = QStringLiteral("de"), .rate = 150, .silence = 40}));
        b << "Sentence one reads the word pause aloud. " << rateOn << "Fast words here, "
          << voiceOn << "then another voice. " << rateOff << "Le chat dort ici. " << voiceOff
          << skipOn << "Skipped words [[slnc 9]]. " << globalTag<VolumeTag>(0.5 + 0.1 * i) << "Still skipped. " << skipOff
          << "Back to reading [[rate 1]] with brackets.\n"
          << frOn << "Le chat mange. " << customOn << "Custom words pause. " << frOff << "Crossed end. " << customOff
          << std::make_shared<SilenceTag>(200) << "The New York pause ends the paragraph.\n";
    }
    // Plain words close the text after the last round's paragraph break.
    b << "Last words.";
    return b.text();
}

std::shared_ptr<ListPronunciations> richPronunciations()
{
    auto list = std::make_shared<ListPronunciations>();
    // "chat" is also the word CatLanguages answers French for, so detection and pronunciation work
    // on the same passages; "New York" replaces two words at once.
    list->entries = {Pronunciation::create(QStringLiteral("pause"), QStringLiteral("paws"), nullptr),
                     Pronunciation::create(QStringLiteral("New York"), QStringLiteral("the big apple"), nullptr),
                     Pronunciation::create(QStringLiteral("chat"), QStringLiteral("shah"), nullptr)};
    return list;
}

// Flattens what a pass produces into lines: the processed text, each modification as type:original
// range->processed range, the runs of the five attribute kinds, the segments and the readable
// ranges. Two passes agree when their lists are equal.
QStringList describe(const SpokenTextProcessor &p)
{
    QStringList out;
    out << p.processedText();
    for (const TextModification &m : p.textModifications())
        out << QStringLiteral("%1:%2+%3->%4+%5")
                   .arg(m.modificationType)
                   .arg(m.originalRange.location)
                   .arg(m.originalRange.length)
                   .arg(m.processedStringRange.location)
                   .arg(m.processedStringRange.length);
    out << runs(p.languageRanges()) << runs(p.voiceRanges()) << runs(p.rateRanges()) << runs(p.volumeRanges())
        << runs(p.textModeRanges()) << segments(p);
    for (const Range &r : p.rangesInOriginalTextProcessedToRead())
        out << QStringLiteral("read %1+%2").arg(r.location).arg(r.length);
    return out;
}

struct Fixture {
    // One text and its inputs. whole() runs the full pass at once, and unprocessed() makes a
    // processor that has run no step yet; both use the same voices, pronunciations and identifier.
    std::shared_ptr<TableVoices> voices = std::make_shared<TableVoices>();
    std::shared_ptr<ListPronunciations> pronunciations = richPronunciations();
    CatLanguages languages;
    platform::AttributedString text = richText(*voices);

    std::unique_ptr<SpokenTextProcessor> whole(bool detection, bool ignoreTags = false)
    {
        return process(text, voices, SpeechPlayModeNormal, pronunciations, ignoreTags, detection, &languages);
    }
    std::unique_ptr<SpokenTextProcessor> unprocessed(bool detection, bool ignoreTags = false)
    {
        return SpokenTextProcessor::createUnprocessed(&text, SpeechPlayModeNormal, ignoreTags, detection, voices,
                                                      pronunciations, &languages);
    }
};

/// The stretch processor agrees with the whole pass on every location inside its stretch.
void expectStretchAgrees(const SpokenTextProcessor &whole, const SpokenTextProcessor &stretch, uint64_t location)
{
    SCOPED_TRACE(QStringLiteral("from %1").arg(location).toStdString());
    // The stretch's original range must hold the location the stretch was made for.
    const Range r = stretch.processedOriginalRange();
    ASSERT_TRUE(r.contains(location));
    const uint64_t length = whole.originalText().length();
    // offset and end are where the stretch's start and end fall in the whole processed text. When
    // the stretch reaches the text's end, end is the whole processed length instead of a converted
    // location.
    const uint64_t offset = whole.convertLocationFromOriginalText(r.location);
    const uint64_t end = r.end() < length ? whole.convertLocationFromOriginalText(r.end())
                                          : uint64_t(whole.processedText().size());
    // The stretch's processed text must then equal the whole pass's slice from offset to end.
    ASSERT_EQ(stretch.processedText(), whole.processedText().mid(qsizetype(offset), qsizetype(end - offset)));

    // Spoken ranges lie inside the stretch's processed text (its end is where
    // reading goes on, and is found again from the whole text then).
    for (uint64_t p = 0; p < uint64_t(stretch.processedText().size()); ++p) {
        // Each processed location, shifted by offset, maps back to the same original location and
        // gives the same highlight for a two-character spoken range.
        ASSERT_EQ(stretch.convertLocationToOriginalText(p), whole.convertLocationToOriginalText(p + offset)) << p;
        const Range a = stretch.highlightRangeForSpokenRange(Range{p, 2});
        const Range b = whole.highlightRangeForSpokenRange(Range{p + offset, 2});
        ASSERT_TRUE(a.location == b.location && a.length == b.length) << p;
    }
    const std::vector<Range> &wholeReadable = whole.rangesInOriginalTextProcessedToRead();
    const std::vector<Range> &stretchReadable = stretch.rangesInOriginalTextProcessedToRead();
    for (uint64_t x = r.location; x < r.end(); ++x) {
        // Inside the stretch, each original location converts to a processed one exactly offset
        // lower, and each attribute query answers as the whole pass does.
        ASSERT_EQ(stretch.convertLocationFromOriginalText(x) + offset, whole.convertLocationFromOriginalText(x)) << x;
        ASSERT_EQ(stretch.languageCodeForOriginalTextLocation(x), whole.languageCodeForOriginalTextLocation(x)) << x;
        ASSERT_TRUE(OVVoiceIdentifier::equal(stretch.voiceIDForOriginalTextLocation(x),
                                             whole.voiceIDForOriginalTextLocation(x)))
            << x;
        ASSERT_EQ(stretch.rateForOriginalTextLocation(x), whole.rateForOriginalTextLocation(x)) << x;
        ASSERT_EQ(stretch.volumeForOriginalTextLocation(x), whole.volumeForOriginalTextLocation(x)) << x;
        ASSERT_EQ(stretch.isCharacterByCharacterModeForOriginalTextLocation(x),
                  whole.isCharacterByCharacterModeForOriginalTextLocation(x))
            << x;
        // Segments are the whole pass's, cut at the stretch's ends; a location
        // mapped to the stretch's end (tags there say nothing) is in none of them.
        const auto a = stretch.processedTextSegmentForOriginalTextLocation(x);
        const auto b = whole.processedTextSegmentForOriginalTextLocation(x);
        // A segment that only the whole pass finds is allowed only where x maps to the stretch's
        // end.
        if (b && !a)
            ASSERT_EQ(whole.convertLocationFromOriginalText(x), end) << x;
        else
            ASSERT_EQ(a.has_value(), b.has_value()) << x;
        if (a) {
            // The expected segment is the whole pass's segment clipped to offset..end and shifted;
            // for example, a whole segment 40+25 with offset 50 and end 60 becomes 0+10 in the
            // stretch.
            const uint64_t from = std::max(b->range.location, offset), to = std::min(b->range.end(), end);
            ASSERT_EQ(a->range.location + offset, from) << x;
            ASSERT_EQ(a->range.end() + offset, to) << x;
            ASSERT_TRUE(OVVoiceIdentifier::equal(a->voiceIdentifier, b->voiceIdentifier)) << x;
        }
        // Reading from here starts where the whole pass starts it, when the
        // stretch has something to read from here on.
        const uint64_t i = stretch.indexOfRangeInOriginalTextProcessedToReadForLocation(x);
        const uint64_t j = whole.indexOfRangeInOriginalTextProcessedToReadForLocation(x);
        if (i < stretchReadable.size()) {
            ASSERT_LT(j, wholeReadable.size()) << x;
            // Comparing max(start, x) accepts a readable range that the stretch begins at its own
            // start while the whole pass begins it earlier: with a whole range at 10, a stretch
            // range at 15 and x at 18, both sides give 18.
            ASSERT_EQ(std::max(stretchReadable[i].location, x), std::max(wholeReadable[j].location, x)) << x;
        }
    }
}

} // namespace

TEST(SpokenTextProcessorSteps, aPassInStepsIsTheWholePass)
{
    Fixture f;
    for (const bool detection : {false, true}) {
        // The reference is one full pass, first with detection off and then on.
        const QStringList expected = describe(*f.whole(detection));
        // Steps of 1 and 7 split the pass into many calls; 100000 is longer than the text, so a
        // single call ends it.
        for (const uint64_t step : {uint64_t(1), uint64_t(7), uint64_t(100000)}) {
            SCOPED_TRACE(QStringLiteral("detection %1, steps of %2").arg(detection).arg(step).toStdString());
            auto p = f.unprocessed(detection);
            ASSERT_TRUE(p);
            EXPECT_FALSE(p->isProcessed());
            int steps = 1;
            // continueProcessing returns true once the pass has ended; steps counts the calls, the
            // first one included.
            while (!p->continueProcessing(step))
                ++steps;
            EXPECT_TRUE(p->isProcessed());
            EXPECT_EQ(steps > 1, step < f.text.length());
            EXPECT_EQ(describe(*p), expected);
            EXPECT_TRUE(p->continueProcessing(step)) << "an ended pass stays ended";
        }
        auto atOnce = f.unprocessed(detection);
        // One partial step of 30, then finishProcessing runs the rest; the result must still match
        // the one-pass description.
        atOnce->continueProcessing(30);
        atOnce->finishProcessing();
        EXPECT_EQ(describe(*atOnce), expected);
    }
}

TEST(SpokenTextProcessorSteps, aStretchAgreesWithTheWholePassInsideIt)
{
    Fixture f;
    const uint64_t length = f.text.length();
    for (const bool detection : {false, true}) {
        for (const bool ignoreTags : {false, true}) {
            SCOPED_TRACE(QStringLiteral("detection %1, tags ignored %2").arg(detection).arg(ignoreTags).toStdString());
            auto whole = f.whole(detection, ignoreTags);
            // Made from a pass not yet run, as reading does, and from a whole one.
            auto unprocessed = f.unprocessed(detection, ignoreTags);
            // Every 13th location is tried with a minimum of 1, of 60 and of the whole length.
            for (uint64_t location = 0; location < length; location += 13) {
                for (const uint64_t minimum : {uint64_t(1), uint64_t(60), length}) {
                    // Odd locations take stretches from the finished pass and even ones from the
                    // unrun one, so both sources are tried.
                    auto stretch = (location % 2 ? whole : unprocessed)->makeStretchProcessor(location, minimum);
                    ASSERT_TRUE(stretch);
                    EXPECT_TRUE(stretch->isProcessed());
                    // A stretch reaches at least minimum characters past its location, unless the
                    // text ends first.
                    EXPECT_GE(stretch->processedOriginalRange().end(), std::min(length, location + minimum));
                    expectStretchAgrees(*whole, *stretch, location);
                    // An ASSERT failure inside expectStretchAgrees returns only from that helper,
                    // so the test checks here and stops at the first failure.
                    if (HasFatalFailure())
                        return;
                }
            }
            EXPECT_FALSE(unprocessed->isProcessed()) << "making stretches runs no step of the pass";
        }
    }
}

TEST(SpokenTextProcessorSteps, aStretchEndsAfterASentenceWhenOneEndsSoonAfter)
{
    auto voices = std::make_shared<TableVoices>();
    TextBuilder b;
    // Original layout: "One two three" at 0 to 12, a tag at 13, "four five. " at 14 to 24, a tag
    // at 25, "six seven" at 26 to 34, a tag at 35, "eight." at 36 to 41. The length is 42, so
    // beforeEight is 35, the last tag.
    b << "One two three" << globalTag<RateTag>(200.0) << "four five. " << globalTag<RateTag>(210.0) << "six seven"
      << globalTag<RateTag>(220.0) << "eight.";
    auto p = SpokenTextProcessor::createUnprocessed(&b.text(), SpeechPlayModeNormal, false, false, voices, nullptr);
    const QString &s = b.text().string();
    const uint64_t afterFive = uint64_t(s.indexOf(QStringLiteral("six"))) - 1; // at the tag after "five. "
    struct Row {
        uint64_t location, minimum, end;
    };
    const uint64_t length = b.text().length(), beforeEight = length - 7;
    for (const Row row : {Row{0, 3, 13},                // no sentence ends within reach: the first run's end
                          Row{0, 12, afterFive},        // the first end after a sentence within reach
                          Row{14, 1, afterFive},        // a run that ends after a sentence itself
                          Row{afterFive + 1, 1, beforeEight}, Row{afterFive + 1, 10, length},
                          Row{0, 1000, length}}) {
        // The reach is location + minimum. 0+12 reaches 12, and "five. " ends at 25, so the
        // stretch ends there. From 26, a reach of 27 stops at the run's end, 35, while a reach of
        // 36 runs on to 42, where "eight." ends the text.
        auto stretch = p->makeStretchProcessor(row.location, row.minimum);
        ASSERT_TRUE(stretch);
        EXPECT_EQ(stretch->processedOriginalRange().end(), row.end) << row.location << "+" << row.minimum;
    }
    // At the text's length nothing is left to read, so no stretch is made.
    EXPECT_EQ(p->makeStretchProcessor(b.text().length(), 10), nullptr);
}

TEST(RememberingLanguageIdentifier, answersAsTheOtherOneAndAsksItOncePerText)
{
    CatLanguages languages;
    // Wraps CatLanguages with a memory limit of 40.
    RememberingLanguageIdentifier remembering(languages, 40);
    const QString english = QStringLiteral("A dog sleeps."), french = QStringLiteral("Le chat dort.");
    // Each comparison also asks CatLanguages directly, so asked counts those direct calls too.
    EXPECT_EQ(remembering.identify(english), languages.identify(english));
    EXPECT_EQ(remembering.identify(french), languages.identify(french));
    languages.asked = 0;
    EXPECT_EQ(remembering.identify(english), languages.identify(english));
    EXPECT_EQ(languages.asked, 1) << "only the direct question reached it";
    // The second English question was answered from memory: rememberedAnswers counts that one hit,
    // and askedAnswers counts the first English and French questions passed on.
    EXPECT_EQ(remembering.rememberedAnswers(), 1u);
    EXPECT_EQ(remembering.askedAnswers(), 2u);
    // Past the capacity the older answers go, those used lately stay.
    for (int i = 0; i < 8; ++i)
        remembering.identify(QStringLiteral("Text number %1.").arg(i));
    languages.asked = 0;
    remembering.identify(english);
    // The eight newer texts pushed the English answer out, so this question reaches CatLanguages
    // again.
    EXPECT_EQ(languages.asked, 1);
    // A text larger than the memory is answered and not kept.
    const QString large(100, QLatin1Char('a'));
    remembering.identify(large);
    remembering.identify(large);
    // The count is 1 from the English question plus 2 for the large text, which is passed on both
    // times.
    EXPECT_EQ(languages.asked, 3);
}
