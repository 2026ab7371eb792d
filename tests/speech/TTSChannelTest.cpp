// Speech channels over the fake engine: status codes, reports on the main thread,
// stops without reports, property accessors and their nudges, the word-position
// correction and the one-time probe of "purr" voices.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

#include "VoicesTestSupport.h"
#include "speech/TTSChannel.h"
#include "speech/TTSUtils.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

// Delegate that records what a channel reports. It checks that every end report arrives on the
// application's main thread. onFinish lets a test act inside the report, for example by destroying
// the channel that sent it.
struct Recorder : TTSChannelDelegate {
    void speechDidFinishForChannel(TTSChannel *channel) override
    {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        ++finished;
        if (onFinish)
            onFinish(channel);
    }
    // Word ranges are kept in arrival order, so a test can map them back onto the spoken text.
    void TTSChannelWillSpeakWordAtRange(TTSChannel *, Range range) override { words.push_back(range); }
    int finished = 0;
    std::vector<Range> words;
    std::function<void(TTSChannel *)> onFinish;
};

// Each test gets a fresh backend with two engine voices, a synthesizer over it and the voice list
// derived from it.
class TTSChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The probe state is static and shared by every channel, so it is cleared before and after
        // each test to keep one test's setting out of the next.
        TTSChannel::setPureVoicesTestStateForTesting(false, false);
        m_backend = std::make_shared<TestBackend>(std::vector<BackendVoice>{
            engineVoice(QStringLiteral("Amy"), QStringLiteral("en-us"), 0),
            engineVoice(QStringLiteral("Bert"), QStringLiteral("de"), 0)});
        m_synth = makeSynthesizer(m_backend);
        m_voices = *TTSUtils::availableVoices(m_synth.get());
    }
    void TearDown() override { TTSChannel::setPureVoicesTestStateForTesting(false, false); }

    // Indexes the fixture's voice list with at(), so an index outside the list throws instead of
    // reading past the end.
    std::unique_ptr<TTSChannel> channel(size_t voice = 0) { return TTSChannel::create(m_voices.at(voice), m_synth.get()); }
    /// Lets queued reports of stopped utterances arrive, if any would.
    static void settle() { waitFor([] { return false; }, 100); }

    std::shared_ptr<TestBackend> m_backend;
    std::unique_ptr<SpeechSynthesizer> m_synth;
    TTSVoiceList m_voices;
};

} // namespace

TEST_F(TTSChannelTest, createAndChangeVoice)
{
    EXPECT_FALSE(TTSChannel::create(nullptr, m_synth.get()));
    auto ch = channel();
    ASSERT_TRUE(ch);
    EXPECT_TRUE(ch->hasSpeechChannel());
    EXPECT_EQ(ch->voice(), m_voices[0]);
    EXPECT_FALSE(ch->isBusy());

    // The same voice object opens no new synthesizer channel: the rate stays.
    ch->setRate(300);
    ch->setVoice(m_voices[0]);
    // Reads back 301, not 300: the same nudge that rateAndVolumeNudges traces for 180.
    EXPECT_EQ(ch->rate(), 301);
    // Another voice opens a new one with the synthesizer's defaults.
    ch->setVoice(m_voices[1]);
    EXPECT_EQ(ch->voice(), m_voices[1]);
    // The rate does not carry over to the new voice's channel.
    EXPECT_EQ(ch->rate(), SpeechRateDefault);
    // A null voice is refused.
    ch->setVoice(nullptr);
    EXPECT_EQ(ch->voice(), m_voices[1]);
}

TEST_F(TTSChannelTest, speaksWithWordReportsAndOneEndReport)
{
    Recorder recorder;
    auto ch = channel();
    ch->setDelegate(&recorder);
    // The command block sits inside the text, yet the reported ranges must still cut out "One",
    // "two" and "three." from this exact string.
    const QString text = QStringLiteral("One [[rate 200]]two three.");
    EXPECT_EQ(ch->speakString(text), SpeechNoError);
    EXPECT_TRUE(ch->isSpeaking());
    ASSERT_TRUE(waitFor([&] { return recorder.finished == 1; }));
    EXPECT_FALSE(ch->isSpeaking());
    EXPECT_FALSE(ch->isBusy());
    QStringList words;
    for (const Range &range : recorder.words)
        words << text.mid(qsizetype(range.location), qsizetype(range.length));
    EXPECT_EQ(words, (QStringList{QStringLiteral("One"), QStringLiteral("two"), QStringLiteral("three.")}));
    // Waiting again checks that no second end report is queued behind the first.
    settle();
    EXPECT_EQ(recorder.finished, 1);
}

TEST_F(TTSChannelTest, stopNeverReportsAnEnd)
{
    Recorder recorder;
    auto ch = channel();
    ch->setDelegate(&recorder);
    EXPECT_EQ(ch->stopSpeech(), SpeechNoError); // idle
    // A 2000-character word keeps the channel busy long enough for the stop to catch it
    // mid-utterance.
    EXPECT_EQ(ch->speakString(QString(2000, QLatin1Char('a')) + QStringLiteral(" end")), SpeechNoError);
    EXPECT_TRUE(ch->isBusy());
    EXPECT_EQ(ch->stopSpeech(), SpeechNoError);
    EXPECT_FALSE(ch->isSpeaking());
    // Gives any queued report the chance to arrive; a stopped utterance must send none.
    settle();
    EXPECT_EQ(recorder.finished, 0);
}

TEST_F(TTSChannelTest, channelWithoutSynthesizerChannel)
{
    LogRecorder log;
    SpeechVoiceDescription missing;
    // Creator "espk" with number 12345, which neither engine voice has, so opening the synthesizer
    // channel fails.
    missing.spec = {fourCharCode(QStringLiteral("espk")), 12345};
    missing.name = QStringLiteral("Ghost");
    missing.localeIdentifier = QStringLiteral("en_US");
    auto ch = TTSChannel::create(TTSVoice::create(missing, {}), m_synth.get());
    ASSERT_TRUE(ch);
    EXPECT_FALSE(ch->hasSpeechChannel());
    EXPECT_EQ(log.count(QStringLiteral("NewSpeechChannel: Error #%1 returned.").arg(SpeechErrorVoiceNotFound)), 1);
    // Without a synthesizer channel, speaking fails with -1 rather than a speech error code.
    EXPECT_EQ(ch->speakString(QStringLiteral("Hello")), -1);
    EXPECT_FALSE(ch->isSpeaking());
    EXPECT_FALSE(ch->isBusy());
    // Writers do nothing; readers report the failure.
    ch->setRate(200);
    // Setters skip the property write entirely, so no log line appears; getters try the read, log
    // ChannelNotFound once and return 0.
    EXPECT_EQ(log.count(QStringLiteral("SetSpeechProperty(kSpeechRateProperty)")), 0);
    EXPECT_EQ(ch->rate(), 0);
    EXPECT_EQ(log.count(QStringLiteral("CopySpeechProperty(kSpeechRateProperty): Error #%1 returned.").arg(SpeechErrorChannelNotFound)), 1);
}

TEST_F(TTSChannelTest, rateAndVolumeNudges)
{
    auto ch = channel();
    // Each row lists successive writes and the values read back after each. A rate of 180 reads
    // 181, then 180, then 181 again. A rate of 700 reads 699 first. Volume 1.0 reads 0.99, then
    // 1.0. Volume 0.5 reads 0.51.
    const struct {
        bool rate;
        std::vector<double> writes, expected;
    } rows[] = {{true, {180, 180, 180}, {181, 180, 181}},
                {true, {700, 700}, {699, 700}},
                {false, {1.0, 1.0}, {0.99, 1.0}},
                {false, {0.5}, {0.51}}};
    for (const auto &row : rows) {
        auto fresh = channel(); // each row starts without an offset
        for (size_t i = 0; i < row.writes.size(); ++i) {
            if (row.rate) {
                fresh->setRate(row.writes[i]);
                EXPECT_EQ(fresh->rate(), row.expected[i]) << i;
            } else {
                fresh->setVolume(row.writes[i]);
                // Compared as floats, so values like 0.99 match within float precision.
                EXPECT_FLOAT_EQ(float(fresh->volume()), float(row.expected[i])) << i;
            }
        }
    }
}

TEST_F(TTSChannelTest, modesPitchAndOutputFile)
{
    LogRecorder log;
    auto ch = channel();
    EXPECT_FALSE(ch->isCharacterByCharacterMode());
    ch->setCharacterByCharacterMode(true);
    EXPECT_TRUE(ch->isCharacterByCharacterMode());
    ch->setDigitByDigitMode(true);
    EXPECT_TRUE(ch->isDigitByDigitMode());
    ch->setDigitByDigitMode(false);
    EXPECT_FALSE(ch->isDigitByDigitMode());
    // Phoneme input is not supported by the engine: logged, mode unchanged.
    ch->setPhonemesMode(true);
    EXPECT_FALSE(ch->isPhonemesMode());
    EXPECT_EQ(log.count(QStringLiteral("SetSpeechProperty(kSpeechInputModeProperty): Error #")), 1);
    ch->setPitchBase(60);
    EXPECT_EQ(ch->pitchBase(), 60);

    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("out.aiff")));
    ch->setOutFileURL(url);
    EXPECT_EQ(ch->outFileURL(), url);
    Recorder recorder;
    ch->setDelegate(&recorder);
    EXPECT_EQ(ch->speakString(QStringLiteral("Into a file.")), SpeechNoError);
    ASSERT_TRUE(waitFor([&] { return recorder.finished == 1; }));
    EXPECT_GT(QFileInfo(url.toLocalFile()).size(), 54);
    // An empty URL clears the output file.
    ch->setOutFileURL(QUrl());
    EXPECT_TRUE(ch->outFileURL().isEmpty());
}

TEST_F(TTSChannelTest, pauseAndContinue)
{
    Recorder recorder;
    auto ch = channel();
    ch->setDelegate(&recorder);
    // Continuing while not paused is accepted without error.
    EXPECT_EQ(ch->continueSpeech(), SpeechNoError); // not paused
    // 20000 characters keep speech running long enough that the pause is sure to land
    // mid-utterance.
    EXPECT_EQ(ch->speakString(QString(20000, QLatin1Char('a'))), SpeechNoError);
    EXPECT_EQ(ch->pauseSpeech(), SpeechNoError);
    EXPECT_TRUE(ch->isPaused());
    EXPECT_FALSE(ch->isSpeaking());
    EXPECT_EQ(ch->pauseSpeech(), SpeechNoError); // already paused
    EXPECT_EQ(ch->continueSpeech(), SpeechNoError);
    EXPECT_TRUE(ch->isSpeaking());
    // After continuing, the utterance still runs to its single end report.
    ASSERT_TRUE(waitFor([&] { return recorder.finished == 1; }));
}

TEST_F(TTSChannelTest, channelMayDieInsideOrBeforeItsReports)
{
    // Destroyed by its delegate at the end report.
    {
        Recorder recorder;
        auto ch = channel();
        // The delegate resets the unique_ptr from inside the channel's own end report; the test
        // expects this to finish without fault and to leave ch empty.
        recorder.onFinish = [&](TTSChannel *) { ch.reset(); };
        ch->setDelegate(&recorder);
        ch->speakString(QStringLiteral("Short."));
        ASSERT_TRUE(waitFor([&] { return recorder.finished == 1; }));
        EXPECT_FALSE(ch);
    }
    // Destroyed with reports still queued for the main thread.
    Recorder recorder;
    {
        auto ch = channel();
        ch->setDelegate(&recorder);
        ch->speakString(QStringLiteral("One two three four five six."));
        // Speaking starts, reports queue for the main thread, and the channel is destroyed 50 ms
        // later before they are delivered.
        QThread::msleep(50);
    }
    settle();
    // Reports queued by a destroyed channel must not reach its delegate.
    EXPECT_EQ(recorder.finished, 0);
}

TEST_F(TTSChannelTest, channelOwnedByAnotherThreadReportsOnTheMainThread)
{
    QTemporaryDir dir;
    Recorder recorder;
    std::unique_ptr<TTSChannel> ch;
    std::atomic<bool> started{false}, release{false};
    // The worker thread creates the channel, speaks into a file and waits for release before
    // destroying it, so creation and destruction both happen on the thread that owns the channel.
    std::thread worker([&] {
        ch = channel();
        ch->setDelegate(&recorder);
        ch->setOutFileURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("segment.aiff"))));
        EXPECT_EQ(ch->speakString(QStringLiteral("Spoken on another thread.")), SpeechNoError);
        started = true;
        while (!release)
            QThread::msleep(1);
        ch.reset();
    });
    // The main thread waits here, and the Recorder checks that the end report was delivered on the
    // main thread.
    EXPECT_TRUE(waitFor([&] { return recorder.finished == 1; }));
    EXPECT_FALSE(recorder.words.empty());
    release = true;
    worker.join();
}

TEST(TTSChannelCorrectionTest, commandBlocksMoveReportedWords)
{
    // Every row counts in characters of this 12-character block, named b.
    const QString block = QStringLiteral("[[rate 200]]"); // b = 12
    const uint64_t b = uint64_t(block.size());
    const struct {
        const char *name;
        QString text;
        std::vector<uint64_t> reported, expected;
    } rows[] = {
        {"nominal: no command block", QStringLiteral("one two three"), {0, 4, 8}, {0, 4, 8}},
        {"nominal: first word before the block's end", block + QStringLiteral("one two"), {0, 4}, {0, 4}},
        {"nominal: first word at b - 1 and later", block + QStringLiteral("one two"), {b - 1, b + 3}, {b, b + 4}},
        {"nominal: two blocks", block + QStringLiteral("one ") + block + QStringLiteral("two"), {0, 12, 20, 30}, {0, 13, 21, 32}},
        {"robustness: unclosed block at the start", QStringLiteral("[[rate one"), {0, 7}, {0, 6}},
    };
    for (const auto &row : rows) {
        // next and offset start at 0 for each row and are handed to every call in that row, so the
        // correction of a word can depend on the words before it.
        uint64_t next = 0, offset = 0;
        for (size_t i = 0; i < row.reported.size(); ++i) {
            // Traced with b = 12: in the "b - 1" row, reported 11 becomes 12 and 15 becomes 16. In
            // the two-block row, 12 becomes 13 and 30 becomes 32, one more per block passed. In
            // the unclosed row, 7 becomes 6.
            const Range out = TTSChannel::correctedWordRange(row.text, Range{row.reported[i], 3}, next, offset);
            EXPECT_EQ(out.location, row.expected[i]) << row.name << " #" << i;
            EXPECT_EQ(out.length, 3u);
        }
    }
}

TEST(TTSChannelProbeTest, probeRunsOnceForPurrVoices)
{
    TTSChannel::setPureVoicesTestStateForTesting(false, false);
    // The "purr" creator code marks these voices for the one-time probe.
    auto backend = std::make_shared<TestBackend>(
        std::vector<BackendVoice>{engineVoice(QStringLiteral("Ava"), QStringLiteral("en-us"), 0),
                                  engineVoice(QStringLiteral("Tom"), QStringLiteral("en-gb"), 0)},
        QStringLiteral("purr"));
    auto synth = makeSynthesizer(backend);
    const TTSVoiceList voices = *TTSUtils::availableVoices(synth.get());
    ASSERT_EQ(voices.size(), 2u);
    {
        auto first = TTSChannel::create(voices[0], synth.get());
        EXPECT_TRUE(first->hasSpeechChannel());
    }
    // Creating the first channel runs the probe before create returns, and the answer here is no.
    EXPECT_TRUE(TTSChannel::pureVoicesTestDone());
    // This layer reports positions in the whole string, commands included.
    EXPECT_FALSE(TTSChannel::pureVoicesIgnoreCommandsInLocations());
    ASSERT_TRUE(waitFor([&] { return backend->spokenTexts().size() == 1; }));
    // The probe speaks exactly one text, the first voice's demo text.
    EXPECT_EQ(backend->spokenTexts().front(), voices[0]->demoText());
    auto second = TTSChannel::create(voices[1], synth.get());
    QThread::msleep(50);
    // The second "purr" channel creates no further speech, so the probe ran only once.
    EXPECT_EQ(backend->spokenTexts().size(), 1u);

    // With the answer YES a "purr" channel corrects its reports.
    TTSChannel::setPureVoicesTestStateForTesting(true, true);
    Recorder recorder;
    second->setDelegate(&recorder);
    const QString text = QStringLiteral("[[volm 0.5]]one two");
    second->speakString(text);
    ASSERT_TRUE(waitFor([&] { return recorder.finished == 1; }));
    ASSERT_EQ(recorder.words.size(), 2u);
    // The layer already counts the block (12 characters), so the correction moves on by one more.
    EXPECT_EQ(recorder.words[0].location, 13u);
    // Clears the forced answer so it does not leak into later tests.
    TTSChannel::setPureVoicesTestStateForTesting(false, false);
}

TEST(TTSChannelProbeTest, emptyDemoTextSpeaksNothing)
{
    TTSChannel::setPureVoicesTestStateForTesting(false, false);
    auto backend = std::make_shared<TestBackend>(
        std::vector<BackendVoice>{engineVoice(QStringLiteral("Ava"), QStringLiteral("en-us"), 0)}, QStringLiteral("purr"));
    auto synth = makeSynthesizer(backend);
    const TTSVoiceList voices = *TTSUtils::availableVoices(synth.get());
    SpeechVoiceDescription silent;
    // Copies the real voice's description, so the spec still names an engine voice; only the demo
    // text is replaced.
    synth->voiceDescription(&voices[0]->voiceSpec(), &silent);
    silent.demoText = QStringLiteral("  \n ");
    auto ch = TTSChannel::create(TTSVoice::create(silent, {}), synth.get());
    EXPECT_TRUE(ch->hasSpeechChannel());
    // A demo text of only whitespace still marks the probe done with the answer no, and nothing is
    // spoken.
    EXPECT_TRUE(TTSChannel::pureVoicesTestDone());
    EXPECT_FALSE(TTSChannel::pureVoicesIgnoreCommandsInLocations());
    QThread::msleep(30);
    EXPECT_TRUE(backend->spokenTexts().isEmpty());
    TTSChannel::setPureVoicesTestStateForTesting(false, false);
}
