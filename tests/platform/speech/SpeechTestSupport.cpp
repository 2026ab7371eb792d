/*
 * Helpers for speech tests. waitFor runs the Qt event loop until a condition holds or time runs
 * out. RecordingChannel opens a channel on a synthesizer and stores what its word and done
 * callbacks report in public fields. readSamples loads a sound file's interleaved 16-bit samples
 * through libsndfile. Tests call waitFor before checking the recorded words or doneCount.
 */
#include "SpeechTestSupport.h"

#include <sndfile.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace orvane::test {

using namespace orvane::platform;

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Posted events are delivered first, then other events for up to 5 ms, and a 200 µs sleep
        // keeps the loop from spinning at full speed between checks.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

RecordingChannel::RecordingChannel(SpeechSynthesizer &synth, const SpeechVoiceSpec *voice) : synthesizer(synth)
{
    synthesizer.speechChannelNew(voice, &channel);
    // The lambdas capture this, so the recorder must outlive the channel, which the destructor
    // disposes. Each word callback replaces lastText and appends its range, so wordTexts cuts
    // every stored range from the latest text only.
    synthesizer.setWordCallback(channel, [this](SpeechChannel, uint64_t, const QString &text, Range range) {
        lastText = text;
        words.push_back(range);
    });
    synthesizer.setSpeechDoneCallback(channel, [this](SpeechChannel, uint64_t) { ++doneCount; });
}

RecordingChannel::~RecordingChannel()
{
    if (channel)
        synthesizer.speechChannelDispose(channel);
}

SpeechStatusInfo RecordingChannel::status() const
{
    QVariant value;
    synthesizer.copySpeechProperty(channel, SpeechProperty::Status, &value);
    return value.value<SpeechStatusInfo>();
}

QStringList RecordingChannel::wordTexts() const
{
    QStringList texts;
    for (const Range &range : words)
        texts << lastText.mid(qsizetype(range.location), qsizetype(range.length));
    return texts;
}

std::vector<int16_t> readSamples(const QString &path, int *sampleRate)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    // The buffer holds frames times channels interleaved shorts. A short read trims it, and a
    // negative count empties it.
    std::vector<int16_t> samples(size_t(info.frames) * size_t(info.channels));
    const sf_count_t read = sf_read_short(file, samples.data(), sf_count_t(samples.size()));
    samples.resize(size_t(std::max<sf_count_t>(read, 0)));
    sf_close(file);
    // The rate is written only when the file opened, so an unreadable file leaves the caller's
    // value untouched.
    if (sampleRate)
        *sampleRate = info.samplerate;
    return samples;
}

} // namespace orvane::test
