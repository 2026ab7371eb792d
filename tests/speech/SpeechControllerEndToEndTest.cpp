// The playback engine over the real engine (espeak-ng) and a null audio sink: a
// short tagged text is read from a position, word by word, with the voice
// changing where the voice tag stands, through a silence and a rate change, to
// the stop report.
#include <gtest/gtest.h>

#include "SpeechControllerTestSupport.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "speech/VoicesManager.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/VoiceTag.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

OVVoiceIdentifierPtr espeakVoice(VoicesManager &voices, const QString &identifier)
{
    for (const TTSVoicePtr &voice : voices.availableVoices()) {
        if (voice->voiceIdentifier()->cocoaVoiceId() == identifier)
            return voice->voiceIdentifier();
    }
    return nullptr;
}

} // namespace

TEST(SpeechControllerEndToEnd, readsATaggedTextFromAPositionToTheStopReport)
{
    SpeechControllerHarness h(std::make_shared<EspeakSynthesizer>(), {QStringLiteral("en"), QStringLiteral("de")});
    const OVVoiceIdentifierPtr english = espeakVoice(*h.voices, QStringLiteral("espeak-ng:gmw/en-US"));
    const OVVoiceIdentifierPtr german = espeakVoice(*h.voices, QStringLiteral("espeak-ng:gmw/de"));
    ASSERT_TRUE(english && german);

    TaggedText t;
    t << std::make_shared<VoiceTag>(english, ControlTagScopeGlobal) << "Skip this. Hello there, friend. "
      << std::make_shared<VoiceTag>(german, ControlTagScopeGlobal) << "Guten Morgen. "
      << std::make_shared<SilenceTag>(300) << std::make_shared<RateTag>(260, ControlTagScopeGlobal) << "Bis bald.";
    const QString &string = t.text.string();
    const uint64_t start = uint64_t(string.indexOf(QStringLiteral("Hello")));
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
    for (size_t i = 1; i < h.delegate.ranges.size(); ++i)
        EXPECT_GT(h.delegate.ranges[i].location, h.delegate.ranges[i - 1].location);

    // The voice changes where the tag stands: the German segment starts at it.
    const QStringList voices = h.delegate.only(QStringLiteral("voice "));
    ASSERT_EQ(voices.size(), 2);
    EXPECT_EQ(voices[0], QStringLiteral("voice ") + english->voiceName());
    EXPECT_EQ(voices[1], QStringLiteral("voice ") + german->voiceName());
    const int germanReport = int(h.delegate.events.indexOf(voices[1]));
    const int gutenRange = int(h.delegate.events.lastIndexOf(QStringLiteral("range %1+5").arg(voiceTag + 1), germanReport));
    EXPECT_GE(gutenRange, 0) << "the voice report follows the first German word";
    const SpokenTextProcessor *processor = h.controller->spokenTextProcessor();
    ASSERT_EQ(processor->processedTextSegments().size(), 2u);
    EXPECT_EQ(processor->convertLocationToOriginalText(processor->processedTextSegments()[1].range.location),
              voiceTag + 1);
    EXPECT_EQ(h.controller->openedChannelCount(), 2u);

    // The rate tag is reported as written, at the first word after it.
    EXPECT_EQ(h.delegate.only(QStringLiteral("rate ")).last(), QStringLiteral("rate 260"));
    EXPECT_EQ(h.delegate.events.first(), QStringLiteral("start"));
    EXPECT_EQ(h.delegate.events.last(), QStringLiteral("stop"));
    EXPECT_EQ(h.stateNotifications(), 2);
}
