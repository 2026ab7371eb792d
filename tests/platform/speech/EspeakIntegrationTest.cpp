// The real engine: voices, and speech rendered to AIFF files read back with libsndfile.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "SpeechTestSupport.h"
#include "support/AudioAnalysis.h"
#include "platform/speech/EspeakSynthesizer.h"

using namespace orvane::platform;
using namespace orvane::test;

namespace {

// The whole suite shares one synthesizer over the real engine. It is created before the first test
// and deleted after the last, so voices are listed only once. Each test gets its own temporary
// folder and file counter.
class EspeakTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_synth = new SpeechSynthesizer(std::make_shared<EspeakSynthesizer>()); }
    static void TearDownTestSuite()
    {
        delete s_synth;
        s_synth = nullptr;
    }

    /// Speaks `text` with the American English voice into a file and returns its samples.
    std::vector<int16_t> render(const QString &text, RecordingChannel *recorder = nullptr,
                                const QString &voice = QStringLiteral("espeak-ng:gmw/en-US"))
    {
        // readSamples fills `rate` from the file header. Checking it against SpeechSampleRate
        // catches a file written at another rate, which would skew every length these tests
        // measure in samples.
        int rate = 0;
        std::vector<int16_t> samples = readSamples(renderFile(text, recorder, voice), &rate);
        EXPECT_EQ(rate, SpeechSampleRate);
        return samples;
    }

    /// Speaks `text` into a new AIFF file and returns its path.
    QString renderFile(const QString &text, RecordingChannel *recorder = nullptr,
                                const QString &voice = QStringLiteral("espeak-ng:gmw/en-US"))
    {
        // An unknown identifier fails the test, and the empty path returned here is what render
        // then passes to readSamples.
        const auto description = s_synth->voiceWithIdentifier(voice);
        EXPECT_TRUE(description.has_value());
        if (!description)
            return {};
        // This channel on the requested voice is used only when no recorder is given. With a
        // recorder, its channel is disposed and reopened on the voice, and the word and done
        // callbacks are set again for the new channel id, so reports still land in the recorder's
        // words, lastText and doneCount.
        RecordingChannel local(*s_synth, &description->spec);
        RecordingChannel &channel = recorder ? *recorder : local;
        if (recorder) {
            s_synth->speechChannelDispose(channel.channel);
            s_synth->speechChannelNew(&description->spec, &channel.channel);
            s_synth->setWordCallback(channel.channel, [&channel](SpeechChannel, uint64_t, const QString &t, Range r) {
                channel.lastText = t;
                channel.words.push_back(r);
            });
            s_synth->setSpeechDoneCallback(channel.channel, [&channel](SpeechChannel, uint64_t) { ++channel.doneCount; });
        }
        // Each call writes a new numbered file (speech1.aiff, speech2.aiff, …), so two renders in
        // one test never share a path.
        const QString path = m_dir.filePath(QStringLiteral("speech%1.aiff").arg(++m_files));
        s_synth->setSpeechProperty(channel.channel, SpeechProperty::OutputToFile, path);
        EXPECT_EQ(s_synth->speakString(channel.channel, text), SpeechNoError);
        // The path is returned only after exactly one done report, or after 20 s of waiting.
        EXPECT_TRUE(waitFor([&] { return channel.doneCount == 1; }, 20000));
        return path;
    }

    /// Samples from the first to the last one above the noise floor.
    static size_t spokenLength(const std::vector<int16_t> &samples)
    {
        // soundBounds gives the first sound sample and the position after the last. Bounds of 100
        // and 600 give 500 samples of speech, with silence at both ends left out.
        const auto [first, end] = audio::soundBounds(samples);
        return end - first;
    }

    static inline SpeechSynthesizer *s_synth = nullptr;
    QTemporaryDir m_dir;
    int m_files = 0;
};

} // namespace

TEST_F(EspeakTest, listsVoicesWithVariantsLocalesAndDemoTexts)
{
    const auto voices = s_synth->voices();
    // Only a listing that includes variants, not just base voices, reaches this count.
    ASSERT_GT(voices.size(), 100u);
    const auto american = s_synth->voiceWithIdentifier(QStringLiteral("espeak-ng:gmw/en-US"));
    ASSERT_TRUE(american);
    EXPECT_EQ(american->localeIdentifier, QStringLiteral("en_US"));
    EXPECT_EQ(american->languageCode, QStringLiteral("en"));
    EXPECT_EQ(american->gender, SpeechVoiceDescriptionMale);
    EXPECT_FALSE(american->demoText.isEmpty());
    EXPECT_EQ(fourCharCodeText(american->spec.creator), QStringLiteral("espk"));
    const auto female = s_synth->voiceWithIdentifier(QStringLiteral("espeak-ng:gmw/en-US+f3"));
    ASSERT_TRUE(female);
    EXPECT_EQ(female->gender, SpeechVoiceDescriptionFemale);
    EXPECT_EQ(female->localeIdentifier, QStringLiteral("en_US"));
    // A variant of the same base voice must still get its own number.
    EXPECT_NE(female->spec.id, american->spec.id);
    // Numbers are stable: the same voice gets the same number from a fresh listing.
    SpeechSynthesizer other(std::make_shared<EspeakSynthesizer>());
    // The dereference assumes the fresh listing knows the identifier; the whole spec, creator and
    // id, must match.
    EXPECT_EQ(other.voiceWithIdentifier(american->identifier)->spec, american->spec);
    SpeechVoiceDescription described;
    // The lookup runs the other way, from spec back to description, and must give the same
    // identifier.
    ASSERT_EQ(s_synth->voiceDescription(&female->spec, &described), SpeechNoError);
    EXPECT_EQ(described.identifier, female->identifier);
    // The female variant speaks.
    const auto samples = render(QStringLiteral("Testing."), nullptr, female->identifier);
    // SpeechSampleRate / 10 samples is a tenth of a second of sound between the first and last
    // loud samples.
    EXPECT_GT(spokenLength(samples), size_t(SpeechSampleRate / 10));
}

TEST_F(EspeakTest, wordRangesLandOnTheWordsAroundCommandsAndNonAsciiText)
{
    RecordingChannel channel(*s_synth);
    // The text mixes a non-ASCII word, an emoji that takes two UTF-16 units in a QString, and
    // embedded commands, one of them holding two commands split by ';'.
    const QString text = QStringLiteral("Grüße \U0001F600 from [[rate 200]]the [[volm 0.8; slnc 100]]speech layer.");
    render(text, &channel);
    const QStringList words = channel.wordTexts();
    EXPECT_TRUE(words.contains(QStringLiteral("Grüße"))) << words.join(QLatin1Char('|')).toStdString();
    for (const char *expected : {"from", "the", "speech", "layer"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(expected))) << expected << ": " << words.join(QLatin1Char('|')).toStdString();
    // Ranges count UTF-16 units of the original string, commands included. So each must end inside
    // the text and cover some non-blank characters.
    for (const Range &range : channel.words) {
        EXPECT_LE(range.end(), uint64_t(text.size()));
        EXPECT_FALSE(text.mid(qsizetype(range.location), qsizetype(range.length)).trimmed().isEmpty());
    }
    // `emoji` is the index of the high surrogate, so emoji + 1 is the low surrogate. A range
    // starting or ending there would split the character.
    const qsizetype emoji = text.indexOf(QStringLiteral("\U0001F600"));
    for (const Range &range : channel.words) // no range cuts the emoji's surrogate pair in two
        EXPECT_FALSE(range.location == uint64_t(emoji + 1) || range.end() == uint64_t(emoji + 1));
}

TEST_F(EspeakTest, silenceCommandPutsSilenceInTheFile)
{
    const auto samples = render(QStringLiteral("Hello [[slnc 500]] world"));
    size_t longest = 0;
    size_t run = 0;
    for (int16_t s : samples) {
        // `run` counts consecutive samples with magnitude under 64 and resets on any louder
        // sample. `longest` keeps the longest such run.
        run = std::abs(int(s)) < 64 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // 0.48 s allows the silence to be up to 20 ms short of the 500 ms asked for.
    EXPECT_GE(longest, size_t(SpeechSampleRate * 0.48));
}

TEST_F(EspeakTest, rateCommandShortensSpeech)
{
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank.");
    // spokenLength drops leading and trailing silence, so only the spoken span is compared.
    const size_t normal = spokenLength(render(QStringLiteral("[[rate 175]]") + sentence));
    const size_t fast = spokenLength(render(QStringLiteral("[[rate 350]]") + sentence));
    ASSERT_GT(fast, 0u);
    // Doubling the rate from 175 to 350 must shorten the speech by at least a factor of 1.6, not a
    // full 2.
    EXPECT_GE(double(normal) / double(fast), 1.6) << normal << " vs " << fast;
}

TEST_F(EspeakTest, volumeCommandHalvesTheLevel)
{
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog.");
    const double full = audio::rms(render(sentence));
    const double half = audio::rms(render(QStringLiteral("[[volm 0.5]]") + sentence));
    // This keeps the ratio meaningful: near-silent output would make it noise.
    ASSERT_GT(full, 100);
    // 0.5 ± 0.05, so a half level between 0.45 and 0.55 of the full RMS passes.
    EXPECT_NEAR(half / full, 0.5, 0.05);
}

TEST_F(EspeakTest, fileOfAnUtteranceEndsWithThePauseItsPunctuationAsksFor)
{
    // Each segment of a reading or an export is an utterance of its own, often in
    // another voice or language than the next one: the pause at its end is all
    // the pause there is between the two.
    struct Case {
        const char *text;
        const char *voice;
        double minimumMs;
        double maximumMs;
    };
    // A sentence end needs 200–600 ms of trailing silence (700 ms when a quote closes after the
    // period), a comma needs 80–200 ms, and no punctuation needs at most 60 ms.
    const Case cases[] = {
        {"Alpha bravo charlie. ", "espeak-ng:gmw/en-US", 200, 600},
        {"Guten Morgen meine Freunde! ", "espeak-ng:gmw/de", 200, 600},
        {"He said \"stop.\" ", "espeak-ng:gmw/en-US", 200, 700},
        {"Alpha bravo charlie, ", "espeak-ng:gmw/en-US", 80, 200},
        {"Alpha bravo", "espeak-ng:gmw/en-US", 0, 60}, // a sentence going on in the next segment
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const audio::Decoded heard = audio::decode(renderFile(QString::fromUtf8(c.text), nullptr, QString::fromUtf8(c.voice)));
        ASSERT_EQ(heard.rate, SpeechSampleRate);
        // At least 0.3 s of speech is required, so the trailing silence is measured after real
        // speech and not over an empty file.
        ASSERT_GT(audio::spokenSeconds(heard), 0.3);
        EXPECT_GE(audio::trailingSilenceMs(heard), c.minimumMs);
        EXPECT_LE(audio::trailingSilenceMs(heard), c.maximumMs);
    }
}
