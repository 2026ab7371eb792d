// Exports over the real engine (espeak-ng), measured on the decoded M4A: the
// tags are heard (silence, rate, volume, voice), the file is AAC in M4A of the
// speech's duration, and an export works from a snapshot of its text. Cancelled
// and failed exports leave the old target and no temporary files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

#include "AudioExportTestSupport.h"
#include "app/SettingsController.h"
#include "SpeechControllerTestSupport.h"
#include "speech/AudioExportError.h"
#include "speech/TTSChannel.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/VoiceTag.h"
#include "tags/VolumeTag.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::test;

namespace {

// Ends with a space, so copies can be joined into a longer text.
const QString Sentence = QStringLiteral("The quick brown fox jumps over the lazy dog. ");

// Builds an exporter over the harness's services and, when given, replaces their conversion
// settings. The tests then only wait for the window's report.
std::unique_ptr<AudioExporter> startExport(ExportHarness &h, const AttributedString &text, const QString &target,
                                           RecordingWindow &window,
                                           std::optional<M4aExportSession::Settings> conversion = std::nullopt)
{
    AudioExporter::Services services = h.exporterServices();
    if (conversion)
        services.conversion = *conversion;
    return std::make_unique<AudioExporter>(text, QUrl::fromLocalFile(target), false, false, &window, services);
}

// True only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Gives an empty array when the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Seconds of speech of each of the plan's segments spoken on its own to a file
/// by the speech layer at the synthesizer's rate.
double spokenSeconds(ExportHarness &h, const AudioExportPlan &plan)
{
    // The reference length: each segment of the exporter's plan is spoken alone to an AIFF file
    // with its own voice, volume and rate, and the decoded lengths are added up.
    QTemporaryDir dir;
    double seconds = 0;
    struct Done : TTSChannelDelegate {
        bool done = false;
        void speechDidFinishForChannel(TTSChannel *) override { done = true; }
    } done;
    for (size_t i = 0; i < plan.segments.size(); ++i) {
        const AudioExportSegment &segment = plan.segments[i];
        auto channel = TTSChannel::create(segment.voice, h.synthesizer.get());
        channel->setDelegate(&done);
        channel->setVolume(segment.volume);
        channel->setRate(segment.rate);
        const QString path = dir.filePath(QStringLiteral("%1.aiff").arg(i));
        channel->setOutFileURL(QUrl::fromLocalFile(path));
        // Reset before each segment, so the previous segment's finish does not count.
        done.done = false;
        EXPECT_EQ(channel->speakString(segment.text), SpeechNoError);
        // Each segment is given up to 20 s.
        EXPECT_TRUE(waitFor([&] { return done.done; }, 20000));
        seconds += audio::decode(path).seconds();
    }
    return seconds;
}

} // namespace

// One export with every kind of tag: a silence, a doubled rate, half the volume and another voice.
// Each part is measured on the decoded file, along with the container, the codec, the duration and
// the progress.
TEST(AudioExport, aTaggedSampleIsAacInM4aOfTheSpeechsDurationWithEveryTagHeard)
{
    ExportHarness h;
    const OVVoiceIdentifierPtr female = h.voice(QStringLiteral("espeak-ng:gmw/en-US+f3"));
    ASSERT_TRUE(female);
    // tagPair gives a tag and the tag that undoes it. 360 is twice the global 180, and 0.4 is half
    // of the global 0.8.
    auto [faster, normalRate] = tagPair<RateTag>(360.0);
    auto [quieter, normalVolume] = tagPair<VolumeTag>(0.4);
    auto [otherVoice, sameVoice] = tagPair<VoiceTag>(female);
    // (At twice the rate the engine's own sentence pause is too short to tell
    // the sentences apart: a silence tag follows that one.)
    TaggedText t;
    t << std::make_shared<RateTag>(180.0, ControlTagScopeGlobal) << std::make_shared<VolumeTag>(0.8, ControlTagScopeGlobal)
      << "The quick brown fox " << std::make_shared<SilenceTag>(500) << "jumps over the lazy dog. " // parts 0, 1
      << Sentence                                                                                   // 2: as it is
      << faster << Sentence << normalRate << std::make_shared<SilenceTag>(300)                      // 3: twice as fast
      << quieter << Sentence << normalVolume                                                        // 4: half as loud
      << otherVoice << Sentence << sameVoice                                                        // 5: another voice
      << "The quick brown fox jumps over the lazy dog.";                                            // 6
    RecordingWindow window;
    const QString target = h.target(QStringLiteral("Sample.m4a"));
    auto exporter = startExport(h, t.text, target, window);
    ASSERT_TRUE(waitForEnd(window));
    ASSERT_EQ(window.finished, std::vector<bool>{true}) << window.error.toString().toStdString();
    // The exporter also reports its own end as finished.
    EXPECT_TRUE(exporter->isFinished());
    EXPECT_TRUE(window.error.isNull());
    // leftovers lists temporary files that remain; they are printed if any are found.
    EXPECT_TRUE(h.leftovers().isEmpty()) << h.leftovers().join(QLatin1Char(' ')).toStdString();

    // AAC in M4A, as long as the joined speech (22500 frames a second).
    const audio::Probe probe = audio::probe(target);
    EXPECT_TRUE(probe.formatText("format_name").contains(QStringLiteral("m4a")));
    EXPECT_EQ(probe.format.value(QStringLiteral("tags")).toObject().value(QStringLiteral("major_brand")).toString(),
              QStringLiteral("M4A "));
    EXPECT_EQ(probe.streamText("codec_name"), QStringLiteral("aac"));
    EXPECT_EQ(probe.streamText("sample_rate"), QStringLiteral("44100"));
    // The length in seconds of the frames the exporter joined, at 22500 a second: 225000 frames
    // would give 10 s.
    const double expected = double(exporter->aggregateFrames()) / 22500.0;
    EXPECT_NEAR(probe.formatText("duration").toDouble(), expected, 0.002);
    // The joined speech lasts what the segments last spoken on their own at the
    // synthesizer's rate: resampled to 22500 Hz, not relabelled.
    // (The channel moves every other rate and volume it is given by one step, so
    // the two differ a little; relabelled audio would be 2 % short.)
    const double spoken = spokenSeconds(h, exporter->plan());
    // Within 1 % of the length of the segments spoken alone.
    EXPECT_NEAR(expected, spoken, 0.01 * spoken);

    const audio::Decoded decoded = audio::decode(target);
    // Splitting at pauses of at least 200 ms must give the seven parts numbered in the tagged
    // text.
    const std::vector<audio::Decoded> parts = splitAtPauses(decoded, 200);
    ASSERT_EQ(parts.size(), 7u);
    const std::vector<audio::Gap> pauses = audio::gaps(decoded, 200);
    // The first pause is the 500 ms silence tag, allowed to fall 20 ms short.
    EXPECT_GE(pauses[0].milliseconds, 480) << "the silence tag";
    for (size_t i = 1; i < pauses.size(); ++i)
        EXPECT_GE(pauses[i].milliseconds, 200) << "sentence pause " << i;
    // At twice the rate, the same sentence must take at most 60 % as long.
    EXPECT_LE(parts[3].seconds(), 0.6 * parts[2].seconds()) << "doubled rate";
    // An RMS ratio near 0.5 matches 0.4 against 0.8.
    EXPECT_NEAR(audio::rms(parts[4].samples) / audio::rms(parts[2].samples), 0.5, 0.05) << "half volume";
    const double usualPitch = medianPitch(parts[2]);
    // The other voice's median pitch must be more than 1.3 times the usual one; the part after it
    // must be back within 15 %.
    EXPECT_GT(medianPitch(parts[5]), 1.3 * usualPitch) << "the other voice";
    EXPECT_NEAR(medianPitch(parts[6]), usualPitch, 0.15 * usualPitch) << "the voice back";

    // Progress: speech up to 60, conversion from 60 to 100.
    ASSERT_FALSE(window.progress.empty());
    // Progress only rises and ends at 100. It passes through 60, where speech hands over to
    // conversion.
    EXPECT_TRUE(std::is_sorted(window.progress.begin(), window.progress.end()));
    EXPECT_EQ(window.progress.back(), 100u);
    EXPECT_TRUE(std::find(window.progress.begin(), window.progress.end(), 60u) != window.progress.end());
}

// An export works from what it read at its start. A tag edited later, text appended later and a
// change to the active languages are all left unheard.
TEST(AudioExport, readsTheTextTagValuesAndSettingsAsTheyWereWhenItStarted)
{
    ExportHarness h;
    auto silence = std::make_shared<SilenceTag>(1500);
    TaggedText t;
    t << "Before the pause " << silence << "after the pause.";
    RecordingWindow window;
    auto exporter = startExport(h, t.text, h.target(QStringLiteral("Snapshot.m4a")), window);
    // Edits while the export runs: the tag's value, the text, the language's rate.
    silence->setSilenceTimeInterval(0);
    t << " And a sentence added while exporting, which must not be heard.";
    h.settings->settings->setActiveLanguageCodes({QStringLiteral("de")});
    ASSERT_TRUE(waitForEnd(window));
    ASSERT_EQ(window.finished, std::vector<bool>{true}) << window.error.toString().toStdString();
    const audio::Decoded decoded = audio::decode(h.target(QStringLiteral("Snapshot.m4a")));
    // The 1500 ms pause is still there, allowing 50 ms less.
    EXPECT_GE(audio::longestSilenceMs(decoded), 1450);
    // Without the appended sentence, the speech stays under 5 s.
    EXPECT_LT(audio::spokenSeconds(decoded), 5.0);
}

// An abort from the progress report, during speech or during conversion, reports an abort with no
// error. It leaves the old target's contents and nothing else in the output folder.
TEST(AudioExport, cancellingLeavesTheOldTargetAndNoTemporaryFiles)
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += Sentence;
    struct Case {
        const char *name;
        uint64_t abortAtProgress;
    };
    // 1 falls within the speech phase; 61 is past the 60 where conversion begins.
    for (const Case c : {Case{"while speaking", 1}, Case{"while converting", 61}}) {
        SCOPED_TRACE(c.name);
        ExportHarness h;
        const QString target = h.target(QStringLiteral("Book.m4a"));
        ASSERT_TRUE(writeFile(target, "the old book"));
        RecordingWindow window;
        std::unique_ptr<AudioExporter> exporter;
        // Aborts from the first progress report that reaches the case's threshold.
        window.onProgress = [&](uint64_t progress) {
            if (progress >= c.abortAtProgress)
                exporter->abortExport();
        };
        // One encoder and short chunks: the conversion reports progress several times.
        M4aExportSession::Settings slow;
        slow.encoderThreads = 1;
        slow.chunkSeconds = 2;
        exporter = startExport(h, AttributedString(text), target, window, slow);
        ASSERT_TRUE(waitForEnd(window));
        EXPECT_EQ(window.finished, std::vector<bool>{false});
        EXPECT_TRUE(window.aborted);
        EXPECT_TRUE(window.error.isNull());
        EXPECT_FALSE(exporter->isFinished());
        EXPECT_LT(window.progress.back(), 100u);
        EXPECT_EQ(readAll(target), "the old book");
        EXPECT_TRUE(h.leftovers().isEmpty()) << h.leftovers().join(QLatin1Char(' ')).toStdString();
        // Hidden entries are listed too, so even a hidden temporary file beside the target would
        // fail the check.
        EXPECT_EQ(QDir(h.output.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Book.m4a")});
    }
}

// Saving into a folder that cannot be written fails with CouldNotWrite and a message naming the
// file. No abort is reported, and the old file and the folder's contents are unchanged.
TEST(AudioExport, aTargetInAReadOnlyFolderFailsWithAClearMessageAndKeepsTheOldFile)
{
    ExportHarness h;
    const QString folder = h.output.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/Book.m4a");
    ASSERT_TRUE(writeFile(target, "the old book"));
    // The super-user may write anywhere: there the folder is a read-only mount.
    bool mounted = false;
    // chmod alone does not stop the super-user from writing. So a small tmpfs is mounted over the
    // folder, the old file is put back inside, and the mount is remounted read-only. Other users
    // get a 0555 folder.
    if (::geteuid() == 0) {
        const QString copy = h.output.filePath(QStringLiteral("old"));
        // The mount hides the folder's contents, so the old file is copied aside first and copied
        // back afterwards.
        QFile::copy(target, copy);
        mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                               QStringLiteral("size=1m"), QStringLiteral("tmpfs"), folder}) == 0;
        if (!mounted)
            GTEST_SKIP() << "running as the super-user without a way to make a folder read-only";
        QFile::copy(copy, target);
        QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), folder});
    } else {
        ::chmod(QFile::encodeName(folder).constData(), 0555);
    }
    RecordingWindow window;
    auto exporter = startExport(h, AttributedString(Sentence), target, window);
    // Everything is read before the folder is unlocked, so the checks see the locked state, and
    // the folder is unlocked even if they fail.
    const bool ended = waitForEnd(window);
    const QStringList inFolder = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QByteArray old = readAll(target);
    if (mounted)
        QProcess::execute(QStringLiteral("umount"), {folder});
    else
        ::chmod(QFile::encodeName(folder).constData(), 0755);

    ASSERT_TRUE(ended);
    EXPECT_EQ(window.finished, std::vector<bool>{false});
    // A failure is not reported as an abort.
    EXPECT_FALSE(window.aborted);
    EXPECT_EQ(window.error.domain, AudioExportErrorDomain);
    EXPECT_EQ(window.error.code, int64_t(AudioExportErrorCode::CouldNotWrite));
    EXPECT_EQ(window.error.description, QStringLiteral("The audio file “Book.m4a” could not be saved."));
    EXPECT_FALSE(window.error.failureReason.isEmpty());
    EXPECT_EQ(old, "the old book");
    EXPECT_EQ(inFolder, QStringList{QStringLiteral("Book.m4a")});
    EXPECT_TRUE(h.leftovers().isEmpty());
}

// An empty text, and a text whose only words are skipped, both fail with NothingToSpeak, and the
// target is never created.
TEST(AudioExport, aTextWithNothingToSpeakFailsWithoutTouchingTheTarget)
{
    ExportHarness h;
    auto [skip, unskip] = tagPair<SkipTextTag>(true);
    TaggedText skipped;
    skipped << skip << "Nothing of this is read." << unskip;
    for (const AttributedString &text : {AttributedString(QString()), skipped.text}) {
        RecordingWindow window;
        const QString target = h.target(QStringLiteral("Empty.m4a"));
        auto exporter = startExport(h, text, target, window);
        ASSERT_TRUE(waitForEnd(window));
        EXPECT_EQ(window.finished, std::vector<bool>{false});
        EXPECT_EQ(window.error.code, int64_t(AudioExportErrorCode::NothingToSpeak));
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(h.leftovers().isEmpty());
    }
}

// A URL that is not a local file fails with CouldNotWrite, but the failure reaches the window only
// through the event loop.
TEST(AudioExport, aTargetThatIsNoLocalFileFailsAtOnce)
{
    ExportHarness h;
    RecordingWindow window;
    AudioExporter exporter(AttributedString(Sentence), QUrl(QStringLiteral("https://example.org/Book.m4a")), false, false,
                           &window, h.exporterServices());
    EXPECT_TRUE(window.finished.empty()); // reported from the event loop, not from the constructor
    ASSERT_TRUE(waitForEnd(window));
    EXPECT_EQ(window.finished, std::vector<bool>{false});
    EXPECT_EQ(window.error.code, int64_t(AudioExportErrorCode::CouldNotWrite));
    EXPECT_TRUE(h.leftovers().isEmpty());
}
