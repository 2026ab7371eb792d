// Audio files through the layer: AIFF written in the export's format, read back
// through a client format that resamples (never relabels), and the errors.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "MediaTestSupport.h"
#include "platform/media/AudioFile.h"
#include "support/AudioAnalysis.h"

using namespace orvane::platform;
using namespace orvane::test;

namespace {

/// Frequency of a tone from its rising zero crossings.
double measuredFrequency(const audio::Decoded &audio)
{
    // The frequency is the number of full cycles between the first and last rising crossings,
    // times the rate, divided by the samples between them. For example, a 441 Hz tone over 4 s at
    // 22500 Hz gives about 1764 crossings, and 1763 × 22500 / 89949 ≈ 441.
    size_t crossings = 0;
    size_t first = 0;
    size_t last = 0;
    for (size_t i = 1; i < audio.samples.size(); ++i) {
        if (audio.samples[i - 1] < 0 && audio.samples[i] >= 0) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    // With fewer than two crossings there is no complete cycle to measure, so the result is 0.
    return crossings < 2 ? 0 : double(crossings - 1) * audio.rate / double(last - first);
}

} // namespace

// Two copies of a 2 s, 22050 Hz segment are appended through a client format. If the samples were
// only relabelled at 22500 Hz, the tone would measure 450 Hz and each copy would last 1.96 s, so
// the frequency and duration checks below catch it.
TEST(AudioFile, segmentsAreAppendedToTheAggregateResampledNotRelabelled)
{
    QTemporaryDir dir;
    const QString segment = dir.filePath(QStringLiteral("textSegment_1"));
    ASSERT_TRUE(writeSignal(segment, 22050, 2.0, [](double t) { return tone(t, 441); }));

    std::unique_ptr<AudioFile> aggregate;
    const QString aggregatePath = dir.filePath(QStringLiteral("aggregatedSegments.aiff"));
    ASSERT_EQ(AudioFile::create(aggregatePath, PcmFormat::exportIntermediate(), &aggregate), AudioNoError);
    for (int copy = 0; copy < 2; ++copy) { // two segments, one after the other
        std::unique_ptr<AudioFile> source;
        ASSERT_EQ(AudioFile::open(segment, &source), AudioNoError);
        EXPECT_EQ(source->fileFormat().wholeSampleRate(), 22050);
        // Reads now come out in the aggregate's format, which the checks below expect to be 22500
        // Hz, 16-bit and mono.
        ASSERT_EQ(source->setClientFormat(PcmFormat::exportIntermediate()), AudioNoError);
        std::vector<int16_t> buffer(16384);
        for (;;) {
            // frames is in-out: the capacity goes in and the count actually read comes back, with
            // 0 meaning the end of the file.
            uint32_t frames = uint32_t(buffer.size());
            ASSERT_EQ(source->read(buffer.data(), &frames), AudioNoError);
            if (frames == 0)
                break;
            ASSERT_EQ(aggregate->write(buffer.data(), frames), AudioNoError);
        }
    }
    ASSERT_EQ(aggregate->close(), AudioNoError);

    // As sox sees it: 22500 Hz, 16-bit, one channel, 4 s, and still a 441 Hz tone.
    const auto type = audio::run(QStringLiteral("soxi"), {QStringLiteral("-t"), aggregatePath});
    const auto info = audio::run(QStringLiteral("soxi"), {aggregatePath});
    ASSERT_TRUE(type && info);
    EXPECT_EQ(type->trimmed(), "aiff");
    EXPECT_TRUE(info->contains("16-bit Signed Integer PCM")) << info->constData();
    const audio::Decoded decoded = audio::decode(aggregatePath);
    EXPECT_EQ(decoded.rate, 22500);
    EXPECT_NEAR(decoded.seconds(), 4.0, 0.01);
    EXPECT_NEAR(measuredFrequency(decoded), 441.0, 1.0);
    // The tone's level of 0.5 gives an RMS of 0.5 × 32767 / √2 ≈ 11585, allowing 300 for
    // resampling error.
    EXPECT_NEAR(audio::rms(decoded.samples), 0.5 * 32767 / std::sqrt(2.0), 300);
}

TEST(AudioFile, failuresReturnStatusCodes)
{
    QTemporaryDir dir;
    std::unique_ptr<AudioFile> file;
    EXPECT_EQ(AudioFile::open(dir.filePath(QStringLiteral("missing.aiff")), &file), AudioErrorCannotOpen);
    // On failure the out-pointer stays empty.
    EXPECT_FALSE(file);
    QFile text(dir.filePath(QStringLiteral("text.aiff")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio at all, just words");
    text.close();
    // A file that exists but is not audio fails with the same code as a missing one.
    EXPECT_EQ(AudioFile::open(text.fileName(), &file), AudioErrorCannotOpen);
    EXPECT_EQ(AudioFile::create(dir.filePath(QStringLiteral("no/such/folder.aiff")), PcmFormat::exportIntermediate(), &file),
              AudioErrorCannotOpen);
    PcmFormat stereo = PcmFormat::exportIntermediate();
    stereo.channels = 2;
    // Two channels are refused when the file is created, before anything is written.
    EXPECT_EQ(AudioFile::create(dir.filePath(QStringLiteral("stereo.aiff")), stereo, &file), AudioErrorUnsupportedFormat);

    ASSERT_EQ(AudioFile::create(dir.filePath(QStringLiteral("out.aiff")), PcmFormat::exportIntermediate(), &file), AudioNoError);
    int16_t sample = 0;
    uint32_t frames = 1;
    // A file made by create is write-only: reading fails and reports 0 frames.
    EXPECT_EQ(file->read(&sample, &frames), AudioErrorWrongMode);
    EXPECT_EQ(frames, 0u);
    PcmFormat other = PcmFormat::exportIntermediate();
    other.sampleRate = 44100;
    // A write-mode file takes no client format with another sample rate.
    EXPECT_EQ(file->setClientFormat(other), AudioErrorUnsupportedFormat);
    EXPECT_EQ(file->close(), AudioNoError);
    // After close, writes are refused as well.
    EXPECT_EQ(file->write(&sample, 1), AudioErrorWrongMode);
}
