// Conversion to AAC in an M4A file: what ffprobe and ffmpeg make of the result,
// joins between chunks encoded in parallel, cancellation, failures and memory.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "MediaTestSupport.h"
#include "platform/media/M4aExportSession.h"
#include "support/AudioAnalysis.h"

using namespace orvane::platform;
using namespace orvane::test;

namespace {

using Status = M4aExportSession::Status;

/// Two encoders: enough to join chunks, few enough to leave cores to the tests beside these.
M4aExportSession::Settings testSettings()
{
    M4aExportSession::Settings settings;
    settings.encoderThreads = 2;
    return settings;
}

Status convert(const QString &input, const QString &output, M4aExportSession::Settings settings = testSettings())
{
    M4aExportSession session(input, output, settings);
    session.exportAsynchronously();
    EXPECT_TRUE(session.waitUntilDone(120000));
    if (session.status() == Status::Completed)
        EXPECT_FLOAT_EQ(session.progress(), 1.0f);
    return session.status();
}

/// Speech-like test signal: bursts of tone with short and long pauses.
double bursts(double t)
{
    const double inSecond = std::fmod(t, 1.0);
    return inSecond < 0.7 ? tone(t, 220 + 40 * std::floor(t)) * std::sin(M_PI * inSecond / 0.7) : 0.0;
}

} // namespace

TEST(M4aExportSession, writesAacInAnM4aFileOfTheAudiosDuration)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("aggregatedSegments.aiff"));
    ASSERT_TRUE(writeSignal(input, 22500, 7.3, bursts));
    const QString output = dir.filePath(QStringLiteral("tempExport.m4a"));
    M4aExportSession::Settings settings = testSettings();
    settings.chunkSeconds = 1; // several chunks, joined at pauses
    ASSERT_EQ(convert(input, output, settings), Status::Completed);

    const audio::Probe p = audio::probe(output);
    EXPECT_TRUE(p.format.value(QStringLiteral("format_name")).toString().contains(QStringLiteral("m4a")));
    EXPECT_EQ(p.format.value(QStringLiteral("tags")).toObject().value(QStringLiteral("major_brand")).toString(),
              QStringLiteral("M4A "));
    EXPECT_EQ(p.stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_EQ(p.stream.value(QStringLiteral("profile")).toString(), QStringLiteral("LC"));
    EXPECT_EQ(p.stream.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("44100"));
    EXPECT_EQ(p.stream.value(QStringLiteral("channels")).toInt(), 1);
    EXPECT_NEAR(p.format.value(QStringLiteral("duration")).toString().toDouble(), 7.3, 0.001);
    EXPECT_NEAR(p.stream.value(QStringLiteral("duration")).toString().toDouble(), 7.3, 0.001);
    const double bitRate = p.stream.value(QStringLiteral("bit_rate")).toString().toDouble();
    EXPECT_GT(bitRate, 32000);
    EXPECT_LT(bitRate, 96000);

    // Decoded, it is the same sound: as long, as loud, the pauses where they were.
    // (ffmpeg's decoder hands out the last frame whole, past the file's duration.)
    const audio::Decoded source = audio::decode(input);
    const audio::Decoded decoded = audio::decode(output);
    EXPECT_EQ(decoded.rate, 44100);
    EXPECT_GE(decoded.seconds(), 7.3);
    EXPECT_LT(decoded.seconds(), 7.3 + 1024.0 / 44100);
    EXPECT_NEAR(audio::rms(decoded.samples) / audio::rms(source.samples), 1.0, 0.05);
    const auto sourceGaps = audio::gaps(source, 200);
    const auto decodedGaps = audio::gaps(decoded, 200);
    ASSERT_EQ(decodedGaps.size(), sourceGaps.size());
    for (size_t i = 0; i < sourceGaps.size(); ++i)
        EXPECT_NEAR(decodedGaps[i].startSeconds, sourceGaps[i].startSeconds, 0.005);
}

TEST(M4aExportSession, chunksEncodedInParallelJoinWithoutAClick)
{
    // A steady tone leaves no quiet place for a boundary: every join is in the
    // middle of the sound. Each frame of the decoded audio must be as close to
    // the source as frames away from the joins are.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("tone.aiff"));
    ASSERT_TRUE(writeSignal(input, 44100, 6.0, [](double t) { return tone(t, 330, 0.3) + tone(t, 1250, 0.1); }));
    const audio::Decoded source = audio::decode(input);
    const auto frameErrors = [&](double chunkSeconds) {
        M4aExportSession::Settings settings = testSettings();
        settings.chunkSeconds = chunkSeconds;
        const QString output = dir.filePath(QStringLiteral("tone-%1.m4a").arg(chunkSeconds));
        EXPECT_EQ(convert(input, output, settings), Status::Completed);
        const audio::Decoded decoded = audio::decode(output);
        EXPECT_GE(decoded.samples.size(), source.samples.size());
        std::vector<double> errors;
        for (size_t at = 0; at + 1024 <= std::min(decoded.samples.size(), source.samples.size()); at += 1024) {
            double sum = 0;
            for (size_t i = at; i < at + 1024; ++i)
                sum += std::pow(double(decoded.samples[i]) - source.samples[i], 2);
            errors.push_back(std::sqrt(sum / 1024));
        }
        return errors;
    };
    const std::vector<double> whole = frameErrors(1000);  // one chunk
    const std::vector<double> chunked = frameErrors(0.4); // a join every 0.4 s
    ASSERT_FALSE(chunked.empty());
    const double signal = audio::rms(source.samples);
    const double worstWhole = *std::max_element(whole.begin() + 1, whole.end() - 1);
    const double worstChunked = *std::max_element(chunked.begin() + 1, chunked.end() - 1);
    EXPECT_LT(worstChunked, 1.5 * worstWhole) << worstChunked << " vs " << worstWhole;
    EXPECT_GT(20 * std::log10(signal / worstChunked), 15.0) << "dB in the worst frame";
}

TEST(M4aExportSession, cancellingStopsAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("long.aiff"));
    ASSERT_TRUE(writeSignal(input, 22500, 120, bursts));
    const QString output = dir.filePath(QStringLiteral("tempExport.m4a"));
    M4aExportSession session(input, output, testSettings());
    std::atomic<int> completions{0};
    session.exportAsynchronously([&] { ++completions; });
    while (session.progress() == 0.0f && session.status() < Status::Completed)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    session.cancelExport();
    ASSERT_TRUE(session.waitUntilDone(10000));
    EXPECT_EQ(session.status(), Status::Cancelled);
    EXPECT_LT(session.progress(), 1.0f);
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_EQ(completions.load(), 1);
}

TEST(M4aExportSession, failuresEndInTheFailedStatusWithAReason)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.aiff"));
    ASSERT_TRUE(writeSignal(good, 22500, 0.5, bursts));
    const QString empty = dir.filePath(QStringLiteral("empty.aiff"));
    ASSERT_TRUE(writeSignal(empty, 22500, 0, bursts));
    struct Case {
        const char *name;
        QString input;
        QString output;
    };
    const Case cases[] = {
        {"missing input", dir.filePath(QStringLiteral("missing.aiff")), dir.filePath(QStringLiteral("a.m4a"))},
        {"input without sound", empty, dir.filePath(QStringLiteral("b.m4a"))},
        {"output folder missing", good, dir.filePath(QStringLiteral("no/such/folder/c.m4a"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        M4aExportSession session(c.input, c.output, testSettings());
        session.exportAsynchronously();
        ASSERT_TRUE(session.waitUntilDone(20000));
        EXPECT_EQ(session.status(), Status::Failed);
        EXPECT_FALSE(session.errorText().isEmpty());
        EXPECT_FALSE(QFile::exists(c.output));
    }
}

TEST(M4aExportSession, holdsABoundedAmountOfAudioWhateverItsLength)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("long.aiff"));
    const double seconds = 180;
    ASSERT_TRUE(writeSignal(input, 22500, seconds, bursts));
    M4aExportSession::Settings settings;
    settings.chunkSeconds = 2;
    settings.encoderThreads = 3;
    M4aExportSession session(input, dir.filePath(QStringLiteral("long.m4a")), settings);
    session.exportAsynchronously();
    ASSERT_TRUE(session.waitUntilDone(120000));
    ASSERT_EQ(session.status(), Status::Completed);
    // At most two chunks per encoder and the read window, each a chunk plus the
    // search for a quiet boundary and the encoder's lead-in, at 44100 Hz.
    const double chunkBytes = (2 + 3 + 0.3) * 44100 * 2;
    EXPECT_LE(double(session.peakSampleBytes()), (2 * 3 + 2) * chunkBytes);
    EXPECT_LT(double(session.peakSampleBytes()), seconds * 44100 * 2 / 4);
}
