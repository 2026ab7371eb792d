/*
 * Streams synthesised speech into an AIFF file: open() creates it as 16-bit mono PCM at
 * SpeechSampleRate, the writer then calls writeSamples and writeSilence, and finish() or abandon()
 * ends it. A failed write sets m_failed, after which further samples are dropped. Word events are
 * passed to m_onWord as they arrive, while m_onDone runs only from finish(), after the file has
 * been closed.
 */
#include "AiffFileOutput.h"

#include <sndfile.h>

#include <QFile>
#include <algorithm>
#include <vector>

#include "SpeechTypes.h"
#include "platform/foundation/Log.h"

namespace orvane::platform {

AiffFileOutput::AiffFileOutput(std::function<void(Range)> onWord, std::function<void()> onDone,
                               const std::atomic<bool> *cancelled, const std::atomic<bool> *paused)
    : m_onWord(std::move(onWord)), m_onDone(std::move(onDone)), m_cancelled(cancelled), m_paused(paused)
{
}

AiffFileOutput::~AiffFileOutput() { close(); }

bool AiffFileOutput::open(const QString &path)
{
    SF_INFO info{};
    info.samplerate = SpeechSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    m_path = path;
    // The path is converted with the file-system encoding; the name is kept for the log lines of
    // later write failures.
    m_file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!m_file) {
        // With no file handle, libsndfile reports the error of the last failed open.
        OV_LOG(QStringLiteral("Cannot create the speech output file %1: %2").arg(path, QString::fromUtf8(sf_strerror(nullptr))));
        return false;
    }
    return true;
}

void AiffFileOutput::close()
{
    if (m_file) {
        sf_close(static_cast<SNDFILE *>(m_file));
        m_file = nullptr;
    }
}

// Without a paused flag the output always accepts.
bool AiffFileOutput::canAccept() const { return !(m_paused && m_paused->load()); }

void AiffFileOutput::writeSamples(const int16_t *samples, size_t count)
{
    if (!m_file || m_failed || count == 0)
        return;
    if (sf_write_short(static_cast<SNDFILE *>(m_file), samples, sf_count_t(count)) != sf_count_t(count)) {
        OV_LOG(QStringLiteral("Writing the speech output file %1 failed: %2")
                   .arg(m_path, QString::fromUtf8(sf_strerror(static_cast<SNDFILE *>(m_file)))));
        m_failed = true;
    }
}

void AiffFileOutput::writeSilence(uint64_t count)
{
    // Silence goes out in blocks of at most 8192 zero samples, and cancellation is checked between
    // blocks: 20000 samples are written as 8192, 8192 and 3616.
    static const std::vector<int16_t> zeros(8192, 0);
    while (count > 0 && !m_failed && !(m_cancelled && m_cancelled->load())) {
        const size_t block = size_t(std::min<uint64_t>(count, zeros.size()));
        writeSamples(zeros.data(), block);
        count -= block;
    }
}

void AiffFileOutput::addEvent(const SpeechEvent &event)
{
    if (event.kind == SpeechEvent::Kind::Word && m_onWord)
        m_onWord(event.range);
}

void AiffFileOutput::finish()
{
    // The file is closed before onDone so that it is complete when the end is reported; abandon()
    // closes it without reporting.
    close();
    if (m_onDone)
        m_onDone();
}

void AiffFileOutput::abandon() { close(); }

} // namespace orvane::platform
