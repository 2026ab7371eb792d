// The channel API over the fake engine: word ranges, stop, pause, status codes,
// streamed silence, file output and pacing by a manual clock.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QCoreApplication>
#include <QThread>
#include <thread>
#include <cmath>

#include "SpeechTestSupport.h"
#include "support/TestSupport.h"
#include "platform/speech/FakeSynthesizer.h"
#include "platform/speech/NullAudioSink.h"
#include "platform/speech/SpeechClock.h"

using namespace orvane::platform;
using namespace orvane::test;

namespace {

/// A synthesizer over the fake engine whose sinks are null sinks on `clock`
/// (not paced when `clock` is null).
struct FakeSetup {
    // Members are set up in declaration order. `clock` exists before `synthesizer` copies it into
    // the sink factory, so every sink it creates shares this one clock. An unpaced setup passes a
    // null clock.
    explicit FakeSetup(bool paced)
        : engine(std::make_shared<FakeSynthesizer>()),
          clock(paced ? std::make_shared<ManualSpeechClock>() : nullptr),
          synthesizer(engine, [clock = clock] { return std::make_unique<NullAudioSink>(clock); })
    {
    }
    /// Moves the clock on in small steps, letting the main thread run between them.
    void advance(int milliseconds)
    {
        // The clock moves in 5 ms steps, with queued events run after each step. advance(7) runs
        // steps at done = 0 and 5, moving 10 ms in all. It dereferences `clock`, so only paced
        // setups may call it.
        for (int done = 0; done < milliseconds; done += 5) {
            clock->advanceMilliseconds(5);
            drainEvents();
        }
    }
    /// Moves the clock on until `condition` holds (false after five seconds of real time).
    bool advanceUntil(const std::function<bool()> &condition)
    {
        // Each poll of waitFor moves the clock 5 ms before checking `condition`.
        return waitFor([&] {
            advance(5);
            return condition();
        });
    }
    // The engine is kept so tests can read the requests it received and replace its voices.
    std::shared_ptr<FakeSynthesizer> engine;
    std::shared_ptr<ManualSpeechClock> clock;
    SpeechSynthesizer synthesizer;
};

// Root mean square of the samples; an empty vector gives 0 instead of dividing by zero. For
// example, {3, -4} gives sqrt(25 / 2) ≈ 3.54.
double rms(const std::vector<int16_t> &samples)
{
    double sum = 0;
    for (int16_t s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

} // namespace

TEST(SpeechChannel, reportsWordRangesInTheStringWithCommands)
{
    FakeSetup setup(false);
    RecordingChannel channel(setup.synthesizer);
    // The text holds two command spots, so the engine gets three pieces: "Hello ", "big world.
    // Grüße 😀 " and "end".
    const QString text = QStringLiteral("Hello [[rate 200]]big world. Grüße \U0001F600 [[slnc 10; volm 0.5]]end");
    ASSERT_EQ(setup.synthesizer.speakString(channel.channel, text), SpeechNoError);
    ASSERT_TRUE(waitFor([&] { return channel.doneCount == 1; }));
    // Command text never shows up as a word. Punctuation stays attached ("world."), and the emoji
    // counts as a word of its own.
    EXPECT_EQ(channel.wordTexts(), (QStringList{"Hello", "big", "world.", "Grüße", "\U0001F600", "end"}));
    // "Hello " is 6 units and "[[rate 200]]" is 12, so "big" starts at 18 and is 3 long.
    EXPECT_EQ(channel.words[1], (Range{18, 3}));
    // Word reports carry the full string as given, commands included, not the piece sent to the
    // engine.
    EXPECT_EQ(channel.lastText, text);
    // The commands reached the engine between pieces, each piece with the settings in force.
    const auto requests = setup.engine->requests();
    // Pieces are split only at commands: the first piece runs at the default rate and the second
    // at 200.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].rate, SpeechRateDefault);
    EXPECT_EQ(requests[1].rate, 200);
    EXPECT_EQ(requests[2].text, QStringLiteral("end"));
    EXPECT_FALSE(channel.status().outputBusy);
}

TEST(SpeechChannel, characterModeAndControlCharactersReachTheEngine)
{
    FakeSetup setup(false);
    RecordingChannel channel(setup.synthesizer);
    // The mode is given in lower case and read back equal to SpeechModeLiteral.
    ASSERT_EQ(setup.synthesizer.setSpeechProperty(channel.channel, SpeechProperty::CharacterMode, QStringLiteral("ltrl")), SpeechNoError);
    QVariant mode;
    setup.synthesizer.copySpeechProperty(channel.channel, SpeechProperty::CharacterMode, &mode);
    EXPECT_EQ(mode.toString(), SpeechModeLiteral);
    setup.synthesizer.speakString(channel.channel, QStringLiteral("a\u0001b[[char NORM]]c\td"));
    ASSERT_TRUE(waitFor([&] { return channel.doneCount == 1; }));
    const auto requests = setup.engine->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].literal);
    EXPECT_EQ(requests[0].text, QStringLiteral("a b"));
    EXPECT_FALSE(requests[1].literal);
    EXPECT_EQ(requests[1].text, QStringLiteral("c d"));
}

TEST(SpeechChannel, eachRunKeepsThePauseItsPunctuationAsksFor)
{
    struct Case {
        const char *text;
        std::vector<bool> endPauses;
    };
    // One flag per engine piece, true when its punctuation asks for a pause at its end. "One. "
    // ends in a period (true), "Two " runs on (false), and "three? Four." ends in a question
    // (true). A period inside a closing quote or parenthesis still counts, and trailing spaces
    // don't hide it.
    const Case cases[] = {
        {"One. [[rate 200]]Two [[slnc 10]]three? Four.", {true, false, true}},
        {"Hello, [[volm 0.5]]world", {true, false}},
        {"He said \"stop.\" [[rate 90]]Then (quietly.)  ", {true, true}},
        {"Alpha bravo", {false}},
        {"Wait; [[slnc 5]]see: [[slnc 5]]now\u2026", {true, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh setup per case means the engine's request list holds only this case's pieces.
        FakeSetup setup(false);
        RecordingChannel channel(setup.synthesizer);
        setup.synthesizer.speakString(channel.channel, QString::fromUtf8(c.text));
        ASSERT_TRUE(waitFor([&] { return channel.doneCount == 1; }));
        const auto requests = setup.engine->requests();
        ASSERT_EQ(requests.size(), c.endPauses.size());
        for (size_t i = 0; i < requests.size(); ++i)
            EXPECT_EQ(requests[i].endPause, c.endPauses[i]) << requests[i].text.toStdString();
    }
}

TEST(SpeechChannel, stopEndsReportsAtOnce)
{
    FakeSetup setup(true);
    RecordingChannel channel(setup.synthesizer);
    setup.synthesizer.speakString(channel.channel, QStringLiteral("one two three four five six"));
    // The clock is moved until the first word is reported, so speech is under way when the stop
    // comes.
    ASSERT_TRUE(setup.advanceUntil([&] { return !channel.words.empty(); }));
    const size_t heard = channel.words.size();
    EXPECT_EQ(setup.synthesizer.stopSpeech(channel.channel), SpeechNoError);
    EXPECT_FALSE(channel.status().outputBusy);
    // A full second of clock after the stop brings no new word and no done report.
    setup.advance(1000);
    drainEvents();
    EXPECT_EQ(channel.words.size(), heard);
    EXPECT_EQ(channel.doneCount, 0);
    // Stopping an idle channel is fine, and a new utterance reports again.
    EXPECT_EQ(setup.synthesizer.stopSpeech(channel.channel), SpeechNoError);
    setup.synthesizer.speakString(channel.channel, QStringLiteral("again"));
    ASSERT_TRUE(setup.advanceUntil([&] { return channel.doneCount == 1; }));
    EXPECT_EQ(channel.wordTexts().back(), QStringLiteral("again"));
}

TEST(SpeechChannel, speakingAgainReplacesTheUtteranceWithoutADoneReport)
{
    FakeSetup setup(true);
    RecordingChannel channel(setup.synthesizer);
    setup.synthesizer.speakString(channel.channel, QStringLiteral("first utterance here"));
    // The first utterance gets 20 ms of clock before the second replaces it.
    setup.advance(20);
    setup.synthesizer.speakString(channel.channel, QStringLiteral("second"));
    ASSERT_TRUE(setup.advanceUntil([&] { return channel.doneCount > 0; }));
    // Another 200 ms makes sure no late done report arrives for the replaced utterance.
    setup.advance(200);
    EXPECT_EQ(channel.doneCount, 1);
    EXPECT_EQ(channel.wordTexts().back(), QStringLiteral("second"));
}

TEST(SpeechChannel, pauseHoldsPlaybackUntilContinued)
{
    FakeSetup setup(true);
    RecordingChannel channel(setup.synthesizer);
    const QString text = QStringLiteral("alpha beta gamma delta");
    setup.synthesizer.speakString(channel.channel, text);
    ASSERT_TRUE(setup.advanceUntil([&] { return !channel.words.empty(); }));
    ASSERT_EQ(setup.synthesizer.pauseSpeechAt(channel.channel, SpeechPauseMode::Immediate), SpeechNoError);
    const size_t heard = channel.words.size();
    SpeechStatusInfo status = channel.status();
    EXPECT_TRUE(status.outputBusy);
    EXPECT_TRUE(status.outputPaused);
    // Characters left are counted from the start of the last reported word. If only "alpha" (at 0)
    // was heard, that is 22 - 0 = 22.
    EXPECT_EQ(status.charactersLeft, uint64_t(text.size()) - channel.words.back().location);
    // Pausing a channel that is already paused returns no error.
    EXPECT_EQ(setup.synthesizer.pauseSpeechAt(channel.channel, SpeechPauseMode::Immediate), SpeechNoError);
    setup.advance(2000);
    EXPECT_EQ(channel.words.size(), heard);
    EXPECT_EQ(channel.doneCount, 0);
    ASSERT_EQ(setup.synthesizer.continueSpeech(channel.channel), SpeechNoError);
    ASSERT_TRUE(setup.advanceUntil([&] { return channel.doneCount == 1; }));
    EXPECT_EQ(channel.wordTexts(), (QStringList{"alpha", "beta", "gamma", "delta"}));
    EXPECT_FALSE(channel.status().outputPaused);
}

TEST(SpeechChannel, pauseAtEndOfWordStopsBeforeTheNextWord)
{
    FakeSetup setup(true);
    RecordingChannel channel(setup.synthesizer);
    setup.synthesizer.speakString(channel.channel, QStringLiteral("alpha beta gamma delta"));
    ASSERT_TRUE(setup.advanceUntil([&] { return !channel.words.empty(); }));
    // EndOfWord lets the current word finish but reports no further word, even after 2 s of clock.
    setup.synthesizer.pauseSpeechAt(channel.channel, SpeechPauseMode::EndOfWord);
    setup.advance(2000);
    EXPECT_EQ(channel.words.size(), 1u);
    setup.synthesizer.continueSpeech(channel.channel);
    ASSERT_TRUE(setup.advanceUntil([&] { return channel.doneCount == 1; }));
    EXPECT_EQ(channel.words.size(), 4u);
}

TEST(SpeechChannel, nullSinkFollowsTheClock)
{
    FakeSetup setup(true);
    RecordingChannel channel(setup.synthesizer);
    // "ab cd": 5 code points → 500 samples ≈ 22.7 ms; "cd" starts at sample 300 ≈ 13.6 ms.
    setup.synthesizer.speakString(channel.channel, QStringLiteral("ab cd"));
    // This waits in real time without moving the clock: the word at sample 0 is reported before
    // any time passes.
    ASSERT_TRUE(waitFor([&] { return channel.words.size() == 1; })); // "ab" at sample 0
    drainEvents();
    EXPECT_EQ(channel.words.size(), 1u);
    // 10 ms is short of the 13.6 ms where "cd" starts.
    setup.clock->advanceMilliseconds(10);
    drainEvents();
    EXPECT_EQ(channel.words.size(), 1u);
    // 15 ms is past 13.6 ms, so "cd" is now reported.
    setup.clock->advanceMilliseconds(5);
    drainEvents();
    EXPECT_EQ(channel.words.size(), 2u);
    EXPECT_EQ(channel.doneCount, 0);
    setup.clock->advanceMilliseconds(5);
    drainEvents();
    EXPECT_EQ(channel.doneCount, 0); // 20 ms < 22.7 ms
    setup.clock->advanceMilliseconds(5);
    drainEvents();
    // 25 ms is past the 22.7 ms end, so the done report arrives.
    EXPECT_EQ(channel.doneCount, 1);
}

TEST(SpeechChannel, hugeSilenceIsStreamedNotAllocated)
{
    FakeSetup setup(true);
    RecordingChannel channel(setup.synthesizer);
    // 99999999 ms is about 27.8 hours. At 22050 Hz and 2 bytes per sample, holding it all would
    // take about 4.4 GB.
    setup.synthesizer.speakString(channel.channel, QStringLiteral("a [[slnc 99999999]] b"));
    ASSERT_TRUE(setup.advanceUntil([&] { return channel.words.size() == 1; }));
    setup.advance(3000);
    EXPECT_EQ(channel.words.size(), 1u);
    EXPECT_TRUE(channel.status().outputBusy);
    // The largest audio buffer the channel ever held must stay under 1 MiB (1 << 20 bytes).
    EXPECT_LT(setup.synthesizer.bufferedAudioPeakBytes(channel.channel), size_t(1) << 20);
    EXPECT_EQ(setup.synthesizer.stopSpeech(channel.channel), SpeechNoError);
}

TEST(SpeechChannel, statusCodesForBadRequests)
{
    FakeSetup setup(false);
    SpeechSynthesizer &synth = setup.synthesizer;
    SpeechChannel channel = 0;
    const SpeechVoiceSpec unknown{fourCharCode(QStringLiteral("fake")), 12345};
    // A failed open leaves the output channel at 0.
    EXPECT_EQ(synth.speechChannelNew(&unknown, &channel), SpeechErrorVoiceNotFound);
    EXPECT_EQ(channel, 0u);
    // A null spec opens the channel on the default voice.
    ASSERT_EQ(synth.speechChannelNew(nullptr, &channel), SpeechNoError);

    struct Case {
        SpeechProperty property;
        QVariant value;
        SpeechStatusCode expected;
    };
    // Rate rejects 0, negatives, 5000, NaN and non-numbers, but takes 40 and 350, as int or
    // double. Volume rejects 1.5 and -0.1 and takes 0.25 as a float. Status can't be set, and an
    // integer is no file target.
    const std::vector<Case> cases = {
        {SpeechProperty::Rate, 0.0, SpeechErrorBadParameter},
        {SpeechProperty::Rate, -5.0, SpeechErrorBadParameter},
        {SpeechProperty::Rate, 5000.0, SpeechErrorBadParameter},
        {SpeechProperty::Rate, std::nan(""), SpeechErrorBadParameter},
        {SpeechProperty::Rate, QStringLiteral("fast"), SpeechErrorBadParameter},
        {SpeechProperty::Rate, 40.0, SpeechNoError},
        {SpeechProperty::Rate, 350, SpeechNoError},
        {SpeechProperty::Volume, 1.5, SpeechErrorBadParameter},
        {SpeechProperty::Volume, -0.1, SpeechErrorBadParameter},
        {SpeechProperty::Volume, 0.25f, SpeechNoError},
        {SpeechProperty::CharacterMode, QStringLiteral("XYZ"), SpeechErrorBadParameter},
        {SpeechProperty::NumberMode, QStringLiteral("LTRL"), SpeechNoError},
        {SpeechProperty::InputMode, SpeechModePhoneme, SpeechErrorNotSupported},
        {SpeechProperty::InputMode, SpeechModeText, SpeechNoError},
        {SpeechProperty::Status, QVariant(), SpeechErrorBadParameter},
        {SpeechProperty::OutputToFile, 42, SpeechErrorBadParameter},
    };
    for (const Case &c : cases)
        EXPECT_EQ(synth.setSpeechProperty(channel, c.property, c.value), c.expected)
            << int(c.property) << " " << c.value.toString().toStdString();
    QVariant value;
    synth.copySpeechProperty(channel, SpeechProperty::Rate, &value);
    EXPECT_EQ(value.toDouble(), 350.0); // the rejected values left the last good one
    synth.copySpeechProperty(channel, SpeechProperty::Volume, &value);
    EXPECT_FLOAT_EQ(value.toFloat(), 0.25f);
    synth.copySpeechProperty(channel, SpeechProperty::OutputToFile, &value);
    // With no output file set, the property reads back as a null QVariant.
    EXPECT_TRUE(value.isNull());

    int64_t count = 0;
    SpeechVoiceSpec spec;
    ASSERT_EQ(synth.countVoices(&count), SpeechNoError);
    // Voice indexes start at 1: index 0 and count + 1 are out of range, while index count is the
    // last voice.
    EXPECT_EQ(synth.voiceAtIndex(0, &spec), SpeechErrorVoiceIndexOutOfRange);
    EXPECT_EQ(synth.voiceAtIndex(count + 1, &spec), SpeechErrorVoiceIndexOutOfRange);
    EXPECT_EQ(synth.voiceAtIndex(count, &spec), SpeechNoError);

    // Only local file URLs are accepted. They are stored and read back as a plain path.
    EXPECT_EQ(synth.setSpeechProperty(channel, SpeechProperty::OutputToFile, QUrl(QStringLiteral("https://example.com/a.aiff"))),
              SpeechErrorBadParameter);
    EXPECT_EQ(synth.setSpeechProperty(channel, SpeechProperty::OutputToFile, QUrl::fromLocalFile(QStringLiteral("/tmp/a.aiff"))),
              SpeechNoError);
    synth.copySpeechProperty(channel, SpeechProperty::OutputToFile, &value);
    EXPECT_EQ(value.toString(), QStringLiteral("/tmp/a.aiff"));

    // After disposal, every call on the old id returns ChannelNotFound, a second dispose included.
    ASSERT_EQ(synth.speechChannelDispose(channel), SpeechNoError);
    EXPECT_EQ(synth.speakString(channel, QStringLiteral("x")), SpeechErrorChannelNotFound);
    EXPECT_EQ(synth.stopSpeech(channel), SpeechErrorChannelNotFound);
    EXPECT_EQ(synth.setSpeechProperty(channel, SpeechProperty::Rate, 200.0), SpeechErrorChannelNotFound);
    EXPECT_EQ(synth.copySpeechProperty(channel, SpeechProperty::Status, &value), SpeechErrorChannelNotFound);
    EXPECT_EQ(synth.speechChannelDispose(channel), SpeechErrorChannelNotFound);

    // An engine without any voice cannot open channels.
    setup.engine->setVoices({});
    // The engine's new empty voice list takes effect only after reloadVoices.
    synth.reloadVoices();
    EXPECT_EQ(synth.countVoices(&count), SpeechErrorEngineUnavailable);
    EXPECT_EQ(synth.speechChannelNew(nullptr, &channel), SpeechErrorEngineUnavailable);
    EXPECT_FALSE(synth.defaultVoice().has_value());
}

TEST(SpeechChannel, fileOutputAppliesVolumeAndReportsDoneWhenComplete)
{
    FakeSetup setup(false);
    RecordingChannel channel(setup.synthesizer);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.aiff"));
    ASSERT_EQ(setup.synthesizer.setSpeechProperty(channel.channel, SpeechProperty::OutputToFile, path), SpeechNoError);
    // "abcd" plays at full volume and "efgh" at half. The trailing 100 ms of silence is 2205
    // samples at 22050 Hz.
    setup.synthesizer.speakString(channel.channel, QStringLiteral("abcd[[volm 0.5]]efgh[[slnc 100]]"));
    ASSERT_TRUE(waitFor([&] { return channel.doneCount == 1; }));
    const std::vector<int16_t> samples = readSamples(path);
    const size_t piece = FakeSynthesizer::samplesFor(4, SpeechRateDefault, false);
    // Two equal pieces plus the silence make up the whole file, with nothing written for the
    // commands themselves.
    ASSERT_EQ(samples.size(), 2 * piece + 2205);
    EXPECT_NEAR(rms({samples.begin(), samples.begin() + piece}), FakeSynthesizer::Amplitude, 1);
    EXPECT_NEAR(rms({samples.begin() + piece, samples.begin() + 2 * piece}), FakeSynthesizer::Amplitude / 2.0, 1);
    EXPECT_EQ(rms({samples.end() - 2205, samples.end()}), 0);
    EXPECT_EQ(channel.wordTexts(), (QStringList{"abcd", "efgh"}));

    // An output file that cannot be made is an error, and the channel stays idle.
    setup.synthesizer.setSpeechProperty(channel.channel, SpeechProperty::OutputToFile,
                                        dir.filePath(QStringLiteral("missing/folder/out.aiff")));
    // The error comes back from speakString itself, with no utterance started.
    EXPECT_EQ(setup.synthesizer.speakString(channel.channel, QStringLiteral("x")), SpeechErrorOutputFailed);
    EXPECT_FALSE(channel.status().outputBusy);
}

TEST(SpeechChannel, refConReachesTheCallbacksAndDisposedChannelsStaySilent)
{
    FakeSetup setup(true);
    SpeechSynthesizer &synth = setup.synthesizer;
    SpeechChannel channel = 0;
    synth.speechChannelNew(nullptr, &channel);
    std::vector<uint64_t> refCons;
    synth.setWordCallback(channel, [&](SpeechChannel, uint64_t refCon, const QString &, Range) { refCons.push_back(refCon); });
    // The RefCon value set here is what each word callback receives as its second argument.
    synth.setSpeechProperty(channel, SpeechProperty::RefCon, QVariant::fromValue<quint64>(77));
    synth.speakString(channel, QStringLiteral("one two three"));
    ASSERT_TRUE(setup.advanceUntil([&] { return !refCons.empty(); }));
    EXPECT_EQ(refCons.front(), 77u);
    const size_t heard = refCons.size();
    // Disposing in the middle of speech stops all callbacks: 500 ms more of clock adds none.
    synth.speechChannelDispose(channel);
    setup.advance(500);
    EXPECT_EQ(refCons.size(), heard);
}

TEST(SpeechChannel, speechStartedOnAnotherThreadReportsOnTheMainThread)
{
    FakeSetup setup(false);
    SpeechSynthesizer &synth = setup.synthesizer;
    QTemporaryDir dir;
    SpeechChannel channel = 0;
    synth.speechChannelNew(nullptr, &channel);
    bool wordsOnMain = true;
    int words = 0;
    int done = 0;
    synth.setWordCallback(channel, [&](SpeechChannel, uint64_t, const QString &, Range) {
        wordsOnMain = wordsOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        ++words;
    });
    synth.setSpeechDoneCallback(channel, [&](SpeechChannel, uint64_t) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        ++done;
    });
    // -1 matches no status code, so an unset status can't pass as SpeechNoError.
    SpeechStatusCode status = -1;
    // Both the file target and speakString are called from a plain std::thread. Joining first
    // makes sure `status` is written before the checks read it.
    std::thread exporter([&] {
        synth.setSpeechProperty(channel, SpeechProperty::OutputToFile, dir.filePath(QStringLiteral("segment.aiff")));
        status = synth.speakString(channel, QStringLiteral("exported segment text"));
    });
    exporter.join();
    ASSERT_EQ(status, SpeechNoError);
    ASSERT_TRUE(waitFor([&] { return done == 1; }));
    // "exported segment text" has three words and 21 code points (8 + 1 + 7 + 1 + 4), which sets
    // the expected sample count below.
    EXPECT_EQ(words, 3);
    EXPECT_TRUE(wordsOnMain);
    EXPECT_EQ(readSamples(dir.filePath(QStringLiteral("segment.aiff"))).size(), FakeSynthesizer::samplesFor(21, SpeechRateDefault, false));
    synth.speechChannelDispose(channel);
}
