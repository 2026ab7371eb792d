// The playback engine over the real engine (espeak-ng) and a null audio sink: a
// short tagged text is read from a position, word by word, with the voice
// changing where the voice tag stands, through a silence and a rate change, to
// the stop report. The audio it plays is recorded and measured: sentences keep
// their pause where the voice or language changes.
#include <gtest/gtest.h>

#include "SpeechControllerTestSupport.h"
#include "support/AudioAnalysis.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "speech/VoicesManager.h"
#include "tags/LanguageTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/VoiceTag.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

TEST(SpeechControllerEndToEnd, readsATaggedTextFromAPositionToTheStopReport)
{
    // A harness over the real espeak-ng synthesizer with English and German available.
    SpeechControllerHarness h(std::make_shared<EspeakSynthesizer>(), {QStringLiteral("en"), QStringLiteral("de")});
    const OVVoiceIdentifierPtr english = espeakVoice(*h.voices, QStringLiteral("espeak-ng:gmw/en-US"));
    const OVVoiceIdentifierPtr german = espeakVoice(*h.voices, QStringLiteral("espeak-ng:gmw/de"));
    ASSERT_TRUE(english && german);

    TaggedText t;
    // "Skip this." comes before the start position, so it must not be read or reported.
    t << std::make_shared<VoiceTag>(english, ControlTagScopeGlobal) << "Skip this. Hello there, friend. "
      << std::make_shared<VoiceTag>(german, ControlTagScopeGlobal) << "Guten Morgen. "
      << std::make_shared<SilenceTag>(300) << std::make_shared<RateTag>(260, ControlTagScopeGlobal) << "Bis bald.";
    const QString &string = t.text.string();
    const uint64_t start = uint64_t(string.indexOf(QStringLiteral("Hello")));
    // The voice tag stands at the character just before "Guten".
    const uint64_t voiceTag = uint64_t(string.indexOf(QStringLiteral("Guten"))) - 1;
    h.setText(t.text, start);

    h.controller->play();
    ASSERT_EQ(h.controller->state(), SpeechControllerStatePlaying);
    ASSERT_TRUE(h.runToStop());

    // The reported ranges are the document's words, in order, from the position.
    QStringList words;
    for (const Range &range : h.delegate.ranges) {
        ASSERT_LE(range.end(), uint64_t(string.size()));
        words << string.mid(qsizetype(range.location), qsizetype(range.length));
    }
    EXPECT_EQ(words.join(QLatin1Char(' ')).toStdString(), "Hello there friend Guten Morgen Bis bald");
    // Locations strictly increase, so no word is reported twice or out of order.
    for (size_t i = 1; i < h.delegate.ranges.size(); ++i)
        EXPECT_GT(h.delegate.ranges[i].location, h.delegate.ranges[i - 1].location);

    // The voice changes where the tag stands: the German segment starts at it.
    const QStringList voices = h.delegate.only(QStringLiteral("voice "));
    ASSERT_EQ(voices.size(), 2);
    EXPECT_EQ(voices[0], QStringLiteral("voice ") + english->voiceName());
    EXPECT_EQ(voices[1], QStringLiteral("voice ") + german->voiceName());
    const int germanReport = int(h.delegate.events.indexOf(voices[1]));
    // Searching backwards from the German voice report finds the range of "Guten" (length 5)
    // before it: the first German word is reported before its voice.
    const int gutenRange = int(h.delegate.events.lastIndexOf(QStringLiteral("range %1+5").arg(voiceTag + 1), germanReport));
    EXPECT_GE(gutenRange, 0) << "the voice report follows the first German word";
    const SpokenTextProcessor *processor = h.controller->spokenTextProcessor();
    // One segment per voice; the second one maps back to "Guten", right after the tag.
    ASSERT_EQ(processor->processedTextSegments().size(), 2u);
    EXPECT_EQ(processor->convertLocationToOriginalText(processor->processedTextSegments()[1].range.location),
              voiceTag + 1);
    // Each voice segment opens its own channel.
    EXPECT_EQ(h.controller->openedChannelCount(), 2u);

    // The rate tag is reported as written, at the first word after it.
    EXPECT_EQ(h.delegate.only(QStringLiteral("rate ")).last(), QStringLiteral("rate 260"));
    EXPECT_EQ(h.delegate.events.first(), QStringLiteral("start"));
    EXPECT_EQ(h.delegate.events.last(), QStringLiteral("stop"));
    // Exactly two state changes are notified during the whole reading.
    EXPECT_EQ(h.stateNotifications(), 2);
}

// Pauses where the voice or language changes ------------------------------------------------

namespace {

/// What the speakers would hear of a whole reading from the start, and the
/// number of segments it was read in.
struct Heard {
    audio::Decoded audio;
    size_t segments = 0;
};

Heard readAloud(const std::function<AttributedString(SpeechControllerHarness &)> &text)
{
    // Shared with the sink, which appends every played sample here for the analysis afterwards.
    auto recording = std::make_shared<std::vector<int16_t>>();
    SpeechControllerHarness h(std::make_shared<EspeakSynthesizer>(), {QStringLiteral("en"), QStringLiteral("de")},
                              RecordingAudioSink::factory(recording));
    h.setText(text(h), 0);
    h.controller->play();
    EXPECT_EQ(h.controller->state(), SpeechControllerStatePlaying);
    EXPECT_TRUE(h.runToStop());
    Heard heard;
    // Taken before the harness is destroyed, when the processor still holds the segments.
    heard.segments = h.controller->spokenTextProcessor()->processedTextSegments().size();
    heard.audio.samples = *recording;
    heard.audio.rate = SpeechSampleRate;
    return heard;
}

// Formats gaps as "N ms at S s" for the failure messages.
QString describe(const std::vector<audio::Gap> &gaps)
{
    QStringList parts;
    for (const audio::Gap &gap : gaps)
        parts << QStringLiteral("%1 ms at %2 s").arg(gap.milliseconds, 0, 'f', 0).arg(gap.startSeconds, 0, 'f', 2);
    return parts.join(QStringLiteral(", "));
}

} // namespace

TEST(SpeechControllerEndToEnd, sentencesKeepTheirPauseWhereTheVoiceOrLanguageChanges)
{
    const auto german = [](SpeechControllerHarness &h) {
        return espeakVoice(*h.voices, QStringLiteral("espeak-ng:gmw/de"));
    };
    struct Case {
        const char *name;
        std::function<AttributedString(SpeechControllerHarness &)> text;
        size_t segments;
    };
    // Three sentences in each case; a voice or language pair splits them into three segments,
    // while the plain text stays one.
    const Case cases[] = {
        {"no tag", [](SpeechControllerHarness &) {
             return AttributedString(QStringLiteral("Alpha bravo charlie. Guten Morgen meine Freunde. Delta echo foxtrot."));
         }, 1},
        {"voice pair", [&](SpeechControllerHarness &h) {
             auto [open, close] = tagPair<VoiceTag>(german(h));
             TaggedText t;
             t << "Alpha bravo charlie. " << open << "Guten Morgen meine Freunde. " << close << "Delta echo foxtrot.";
             return t.text;
         }, 3},
        {"language pair", [](SpeechControllerHarness &) {
             auto [open, close] = tagPair<LanguageTag>(QStringLiteral("de"));
             TaggedText t;
             t << "Alpha bravo charlie. " << open << "Guten Morgen meine Freunde. " << close << "Delta echo foxtrot.";
             return t.text;
         }, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Heard heard = readAloud(c.text);
        EXPECT_EQ(heard.segments, c.segments);
        const std::vector<audio::Gap> gaps = audio::gaps(heard.audio, 150);
        // Exactly two pauses, one at each sentence end, both at least 200 ms long: switching voice
        // or language at a sentence end keeps the sentence pause.
        ASSERT_EQ(gaps.size(), 2u) << describe(gaps).toStdString();
        for (const audio::Gap &gap : gaps)
            EXPECT_GE(gap.milliseconds, 200) << describe(gaps).toStdString();
    }
}

TEST(SpeechControllerEndToEnd, aVoicePairInSkippedTextLeavesTheReadingAsItIsWithoutIt)
{
    const auto read = [](bool withVoicePair) {
        return readAloud([withVoicePair](SpeechControllerHarness &h) {
            auto [skip, unskip] = tagPair<SkipTextTag>(true);
            auto [open, close] = tagPair<VoiceTag>(espeakVoice(*h.voices, QStringLiteral("espeak-ng:gmw/de")));
            TaggedText t;
            // "Hidden words here." lies between the skip tags and is not read; only the voice pair
            // inside it differs between the two readings.
            t << "Alpha bravo charlie. " << skip << "Hidden ";
            if (withVoicePair)
                t << open << "words" << close;
            else
                t << "words";
            t << " here. " << unskip << "Delta echo foxtrot.";
            return t.text;
        });
    };
    const Heard plain = read(false);
    const Heard tagged = read(true);
    EXPECT_EQ(plain.segments, 1u);
    EXPECT_GT(tagged.segments, 1u); // the pair still splits the reading into utterances
    const std::vector<audio::Gap> plainGaps = audio::gaps(plain.audio, 150);
    const std::vector<audio::Gap> taggedGaps = audio::gaps(tagged.audio, 150);
    // One pause, between the two sentences that are read.
    ASSERT_EQ(plainGaps.size(), 1u) << describe(plainGaps).toStdString();
    ASSERT_EQ(taggedGaps.size(), 1u) << describe(taggedGaps).toStdString();
    EXPECT_GE(taggedGaps[0].milliseconds, 200);
    // The tagged reading pauses within 40 ms of the plain one and speaks within 0.05 s of the same
    // length, so the hidden pair adds no sound and no extra silence.
    EXPECT_NEAR(taggedGaps[0].milliseconds, plainGaps[0].milliseconds, 40);
    EXPECT_NEAR(audio::spokenSeconds(tagged.audio), audio::spokenSeconds(plain.audio), 0.05);
}
