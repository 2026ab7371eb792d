// The real sound-device path: the fake engine played through Qt Multimedia to a
// PulseAudio null sink. The test process starts its own sound server in a private
// runtime folder (so that it can be taken away in the middle without touching
// other tests) and stops it at exit. Qt's sound system connects once per process,
// so the server lives as long as the process; the test that takes it away comes
// last, and tests after it skip. Without the pulseaudio program the tests skip.
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include "SpeechTestSupport.h"
#include "platform/speech/FakeSynthesizer.h"
#include "platform/speech/QtAudioSink.h"

using namespace orvane::platform;
using namespace orvane::test;

namespace {

/// A PulseAudio server with one null sink, private to the test process.
class NullSoundServer {
public:
    NullSoundServer()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !m_folder.isValid())
            return;
        QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The client library reads these when the sound system is first used.
        qputenv("XDG_RUNTIME_DIR", m_folder.path().toUtf8());
        qputenv("HOME", m_folder.path().toUtf8());
        qunsetenv("PULSE_SERVER");
        // A server left behind by a test process that crashed ends by itself 10 s
        // after its last client.
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {QStringLiteral("-D"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=10"),
                                QStringLiteral("--load=module-null-sink sink_name=nullsink"),
                                QStringLiteral("--load=module-native-protocol-unix")});
        if (!process.waitForFinished(10000) || process.exitCode() != 0)
            return;
        QFile pidFile(m_folder.filePath(QStringLiteral("pulse/pid")));
        if (pidFile.open(QIODevice::ReadOnly))
            m_pid = pidFile.readAll().trimmed().toLongLong();
    }
    ~NullSoundServer() { stop(); }

    bool isRunning() const { return m_pid > 0; }
    /// Ends the server at once, as a crash or an unplugged device would.
    void stop()
    {
        if (m_pid > 0) {
            ::kill(pid_t(m_pid), SIGKILL);
            m_pid = 0;
        }
    }

private:
    QTemporaryDir m_folder;
    qint64 m_pid = 0;
};

NullSoundServer &soundServer()
{
    static NullSoundServer server;
    return server;
}

/// The null sink's device as Qt lists it; null when none.
QAudioDevice nullSinkDevice()
{
    for (const QAudioDevice &device : QMediaDevices::audioOutputs()) {
        if (device.id().contains("nullsink") || device.description().contains(QStringLiteral("Null")))
            return device;
    }
    return QMediaDevices::defaultAudioOutput();
}

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!soundServer().isRunning())
            GTEST_SKIP() << "no pulseaudio server runs for this process";
        device = nullSinkDevice();
        if (device.isNull())
            GTEST_SKIP() << "Qt lists no output device of the test server";
        synthesizer = std::make_unique<SpeechSynthesizer>(
            std::make_shared<FakeSynthesizer>(), [device = device] { return std::make_unique<QtAudioSink>(device); });
    }

    QAudioDevice device;
    std::unique_ptr<SpeechSynthesizer> synthesizer;
};

/// Forty words: about 1.1 s of audio from the fake engine.
QString fortyWords()
{
    QStringList words;
    for (int i = 0; i < 40; ++i)
        words << QStringLiteral("word");
    return words.join(QLatin1Char(' '));
}

TEST_F(SoundDeviceTest, PlaysInRealTimeAndPausesAndStops)
{
    RecordingChannel channel(*synthesizer);
    const QString text = fortyWords();
    const double seconds = double(FakeSynthesizer::samplesFor(uint64_t(text.size()), SpeechRateDefault, false)) / 22050.0;

    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(synthesizer->speakString(channel.channel, text), SpeechNoError);
    ASSERT_TRUE(waitFor([&] { return channel.words.size() >= 5; }));
    // Paused, the device takes nothing and no word is reported.
    ASSERT_EQ(synthesizer->pauseSpeechAt(channel.channel, SpeechPauseMode::Immediate), SpeechNoError);
    const size_t heard = channel.words.size();
    waitFor([] { return false; }, 500);
    EXPECT_EQ(channel.words.size(), heard);
    ASSERT_EQ(synthesizer->continueSpeech(channel.channel), SpeechNoError);
    ASSERT_TRUE(waitFor([&] { return channel.doneCount == 1; }, 15000));
    // The device plays in real time: the whole text and the pause take their time.
    EXPECT_GE(double(clock.elapsed()) / 1000.0, seconds * 0.8 + 0.4);
    EXPECT_EQ(channel.words.size(), 40u);

    // A stop ends everything at once; no report follows.
    ASSERT_EQ(synthesizer->speakString(channel.channel, text), SpeechNoError);
    ASSERT_TRUE(waitFor([&] { return channel.words.size() >= 42; }));
    ASSERT_EQ(synthesizer->stopSpeech(channel.channel), SpeechNoError);
    const size_t atStop = channel.words.size();
    waitFor([] { return false; }, 400);
    EXPECT_EQ(channel.words.size(), atStop);
    EXPECT_EQ(channel.doneCount, 1);
    EXPECT_FALSE(channel.status().outputBusy);
}

TEST_F(SoundDeviceTest, ADeviceThatGoesAwayEndsTheUtteranceWithAReport)
{
    RecordingChannel channel(*synthesizer);
    int errors = 0;
    SpeechStatusCode reported = SpeechNoError;
    synthesizer->setErrorCallback(channel.channel, [&](SpeechChannel, uint64_t, SpeechStatusCode error, const QString &) {
        ++errors;
        reported = error;
    });
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many << fortyWords();
    ASSERT_EQ(synthesizer->speakString(channel.channel, many.join(QLatin1Char(' '))), SpeechNoError);
    ASSERT_TRUE(waitFor([&] { return channel.words.size() >= 3; }));
    soundServer().stop();
    // Reported within the stall limit, once, and the channel is free again.
    ASSERT_TRUE(waitFor([&] { return errors > 0; }, QtAudioSink::StallTimeoutMs + 5000));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(reported, SpeechErrorOutputFailed);
    EXPECT_EQ(channel.doneCount, 0);
    EXPECT_FALSE(channel.status().outputBusy);
    const size_t words = channel.words.size();
    waitFor([] { return false; }, 300);
    EXPECT_EQ(channel.words.size(), words);
}

} // namespace
