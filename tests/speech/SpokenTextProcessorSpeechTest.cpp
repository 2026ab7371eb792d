// Tagged text through the processor and spoken by the real engine (espeak-ng)
// into AIFF files, segment by segment on a channel of each segment's voice, as
// the playback engine and the exporter do: the tags' pauses, rates and voices
// are heard.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "SpokenTextTestSupport.h"
#include "VoicesTestSupport.h"
#include "app/SettingsController.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "speech/TTSChannel.h"
#include "speech/VoicesManager.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/VoiceTag.h"

#include <cmath>

using namespace orvane;
using namespace orvane::test;
using platform::Range;

namespace {

/// The 16-bit mono samples of an AIFF file (the sound-data chunk, big-endian).
std::vector<int16_t> aiffSamples(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    // An AIFF file starts with "FORM", a 4-byte size and the form type "AIFF". Anything else gives
    // an empty vector, which a test then reads as no sound.
    if (data.size() < 12 || !data.startsWith("FORM") || data.mid(8, 4) != "AIFF")
        return {};
    qsizetype at = 12;
    // Chunks follow from offset 12. Each chunk is a 4-byte id and a 4-byte big-endian size, then
    // its data; the loop stops once fewer than 8 bytes remain for a chunk header.
    while (at + 8 <= data.size()) {
        const QByteArray id = data.mid(at, 4);
        const qsizetype size = qFromBigEndian<quint32>(data.constData() + at + 4);
        if (id == "SSND") {
            // The sound-data chunk's data opens with a 4-byte offset and a 4-byte block size, so
            // the samples start 16 bytes into the chunk plus that offset.
            const qsizetype offset = qFromBigEndian<quint32>(data.constData() + at + 8);
            const qsizetype start = at + 16 + offset;
            // The end is cut to the file's size, so a chunk whose stated size runs past a
            // truncated file is read only as far as the file goes.
            const qsizetype end = std::min<qsizetype>(at + 8 + size, data.size());
            std::vector<int16_t> samples;
            for (qsizetype i = start; i + 1 < end; i += 2)
                samples.push_back(qFromBigEndian<qint16>(data.constData() + i));
            return samples;
        }
        // Chunk data is padded to an even length, so an odd size skips one more byte.
        at += 8 + size + (size & 1);
    }
    // A file with no sound-data chunk gives an empty vector.
    return {};
}

// A sample counts as sound when its magnitude is above 300 out of 32767, and quieter samples count
// as silence. The int cast keeps abs of -32768 in range.
bool loud(int16_t s) { return std::abs(int(s)) > 300; }

/// Samples from the first to the last loud one.
size_t spokenLength(const std::vector<int16_t> &samples)
{
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    // rend() - last is one past the last loud index. Example: quiet, loud, quiet, loud, quiet
    // gives first 1 and one-past-last 4, a length of 3. With no loud sample the result is 0.
    return first == samples.end() ? 0 : size_t((samples.rend() - last) - (first - samples.begin()));
}

/// The longest quiet stretch between the first and the last loud sample.
size_t longestPause(const std::vector<int16_t> &samples)
{
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    // base() turns the reverse iterator into a forward one just past the last loud sample. With no
    // loud sample, first is end and last is begin, so the loop does not run and 0 is returned.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    size_t best = 0, run = 0;
    for (auto it = first; it < last; ++it) {
        // run counts consecutive quiet samples and resets on each loud one; since the span starts
        // and ends loud, silence before the first or after the last loud sample is never counted.
        run = loud(*it) ? 0 : run + 1;
        best = std::max(best, run);
    }
    return best;
}

// Counts finish callbacks, so that speak can wait for a channel to end its utterance before
// reading the file.
struct Finished : TTSChannelDelegate {
    void speechDidFinishForChannel(TTSChannel *) override { ++count; }
    int count = 0;
};

class SpokenTextProcessorSpeechTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One espeak-ng synthesizer, settings store and voices manager are shared by every test in
        // the suite. The manager is built from the other two and is deleted before them.
        s_synth = new platform::SpeechSynthesizer(std::make_shared<platform::EspeakSynthesizer>());
        s_store = new MemorySettings;
        // release() hands the manager to the raw static pointer, which TearDownTestSuite deletes.
        s_voices = VoicesManager::create(s_store->settings.get(), s_store->center.get(), s_synth).release();
    }
    static void TearDownTestSuite()
    {
        delete s_voices;
        delete s_store;
        delete s_synth;
    }

    struct Spoken {
        std::vector<ProcessedTextSegment> segments;
        // A segment whose voice is not found is left out of both vectors, so samples[i] is the
        // sound of segments[i].
        std::vector<std::vector<int16_t>> samples; // one per segment
    };

    /// Processes the text and speaks every segment into its own file with the
    /// settings in force at the segment's start.
    Spoken speak(const platform::AttributedString &text)
    {
        Spoken out;
        auto processor = SpokenTextProcessor::create(&text, SpeechPlayModeNormal, false, false, s_voices, nullptr);
        EXPECT_TRUE(processor);
        if (!processor)
            return out;
        for (const ProcessedTextSegment &segment : processor->processedTextSegments()) {
            const TTSVoicePtr voice = s_voices->voiceWithIdentifier(segment.voiceIdentifier);
            EXPECT_TRUE(voice);
            if (!voice)
                continue;
            // Segment ranges are in processed text, but the attribute queries take original
            // locations, so the segment's start is converted first.
            const uint64_t start = processor->convertLocationToOriginalText(segment.range.location);
            auto channel = TTSChannel::create(voice, s_synth);
            Finished finished;
            channel->setDelegate(&finished);
            // The counter keeps file names distinct across the two speak calls that some tests
            // make.
            const QString path = m_dir.filePath(QStringLiteral("segment%1.aiff").arg(++m_files));
            channel->setOutFileURL(QUrl::fromLocalFile(path));
            channel->setVolume(processor->volumeForOriginalTextLocation(start));
            channel->setRate(processor->rateForOriginalTextLocation(start));
            channel->setCharacterByCharacterMode(processor->isCharacterByCharacterModeForOriginalTextLocation(start));
            // The piece is the segment's processed text, so whatever the processor put in place of
            // tags inside it goes to the synthesizer too.
            const QString piece = processor->processedText().mid(qsizetype(segment.range.location),
                                                                  qsizetype(segment.range.length));
            EXPECT_EQ(channel->speakString(piece), platform::SpeechNoError);
            // Speaking is asynchronous; the file is read only after the channel reports finishing,
            // or after the wait gives up.
            EXPECT_TRUE(waitFor([&] { return finished.count == 1; }, 20000));
            out.segments.push_back(segment);
            out.samples.push_back(aiffSamples(path));
        }
        return out;
    }

    static inline platform::SpeechSynthesizer *s_synth = nullptr;
    static inline MemorySettings *s_store = nullptr;
    static inline VoicesManager *s_voices = nullptr;
    QTemporaryDir m_dir;
    int m_files = 0;
};

const QString kSentence = QStringLiteral("The quick brown fox jumps over the lazy dog.");

} // namespace

TEST_F(SpokenTextProcessorSpeechTest, silenceTagGivesAMeasurablePause)
{
    TextBuilder plain;
    plain << kSentence << " " << kSentence;
    TextBuilder paused;
    paused << kSentence << " " << std::make_shared<SilenceTag>(1500) << kSentence;
    const Spoken a = speak(plain.text());
    const Spoken b = speak(paused.text());
    ASSERT_EQ(a.samples.size(), 1u);
    ASSERT_EQ(b.samples.size(), 1u);
    // Samples per second, so rate samples make one second of sound.
    const size_t rate = platform::SpeechSampleRate;
    EXPECT_LT(longestPause(a.samples[0]), rate);          // sentence breaks are well under a second
    // A threshold of 1.4 s gives a tenth of a second of tolerance below the tag's 1.5 s.
    EXPECT_GE(longestPause(b.samples[0]), rate * 14 / 10); // the tag's 1.5 s
    // The span from the first to the last loud sample must also grow by at least 1.3 s over the
    // untagged reading.
    EXPECT_GE(spokenLength(b.samples[0]), spokenLength(a.samples[0]) + rate * 13 / 10);
}

TEST_F(SpokenTextProcessorSpeechTest, rateTagShortensTheFollowingSentence)
{
    TextBuilder normal;
    normal << kSentence;
    TextBuilder fast;
    fast << globalTag<RateTag>(450.0) << kSentence;
    const Spoken a = speak(normal.text());
    const Spoken b = speak(fast.text());
    ASSERT_EQ(a.samples.size(), 1u);
    ASSERT_EQ(b.samples.size(), 1u);
    const size_t slow = spokenLength(a.samples[0]);
    const size_t quick = spokenLength(b.samples[0]);
    EXPECT_GT(slow, 0u);
    // The tagged reading must take under 70% of the normal one; for example, a normal span of
    // 100000 samples allows fewer than 70000.
    EXPECT_LT(quick * 10, slow * 7) << quick << " vs " << slow;
}

TEST_F(SpokenTextProcessorSpeechTest, voiceTagsSpeakTheirSegmentsWithTheirVoices)
{
    const TTSLanguagePtr german = s_voices->languageForLanguageCode(QStringLiteral("de"));
    ASSERT_TRUE(german);
    const OVVoiceIdentifierPtr germanVoice = german->voice()->voiceIdentifier();
    auto [open, close] = tagPair<VoiceTag>(germanVoice);
    TextBuilder b;
    b << kSentence << " " << open << "Guten Morgen, wie geht es dir?" << close << " " << kSentence;
    const Spoken spoken = speak(b.text());
    // The tag pair splits the text into three segments: before the pair, inside it and after it.
    ASSERT_EQ(spoken.segments.size(), 3u);
    EXPECT_FALSE(OVVoiceIdentifier::equal(spoken.segments[0].voiceIdentifier, germanVoice));
    EXPECT_TRUE(OVVoiceIdentifier::equal(spoken.segments[1].voiceIdentifier, germanVoice));
    EXPECT_TRUE(OVVoiceIdentifier::equal(spoken.segments[2].voiceIdentifier, spoken.segments[0].voiceIdentifier));
    // Each segment must hold more than half a second from its first to its last loud sample.
    for (const std::vector<int16_t> &samples : spoken.samples)
        EXPECT_GT(spokenLength(samples), size_t(platform::SpeechSampleRate / 2));
}
