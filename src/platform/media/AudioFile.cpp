/*
 * Wraps a libsndfile handle in one of two modes. A created file is 16-bit PCM AIFF, and write
 * passes its frames straight to libsndfile. An opened file is read in blocks of 16-bit samples:
 * fill mixes them to one channel and sends them through a Resampler into m_pending, and read
 * copies them out from m_pendingStart on. setClientFormat replaces the resampler and drops pending
 * samples; if none was set, read makes one on its first call.
 */
#include "AudioFile.h"

#include <sndfile.h>

#include <QFile>
#include <algorithm>
#include <cstring>

#include "Resampler.h"
#include "platform/foundation/Log.h"

namespace orvane::platform {

namespace {

// m_file is kept untyped; this gives it back its SNDFILE type.
SNDFILE *handle(void *file) { return static_cast<SNDFILE *>(file); }

} // namespace

AudioFile::~AudioFile() { close(); }

AudioStatus AudioFile::create(const QString &path, const PcmFormat &format, std::unique_ptr<AudioFile> *file)
{
    // A null out-pointer is reported as WrongMode; otherwise whatever it held is released first,
    // so any failure leaves it null.
    if (!file)
        return AudioErrorWrongMode;
    file->reset();
    if (!format.isSupported())
        return AudioErrorUnsupportedFormat;
    SF_INFO info{};
    info.samplerate = format.wholeSampleRate();
    info.channels = int(format.channels);
    // AIFF stores big-endian samples; little-endian ones make it an AIFF-C file.
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | (format.bigEndian ? 0 : SF_ENDIAN_LITTLE);
    // The rate and format combination is checked before sf_open creates or truncates anything at
    // path.
    if (!sf_format_check(&info))
        return AudioErrorUnsupportedFormat;
    SNDFILE *sf = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!sf)
        return AudioErrorCannotOpen;
    std::unique_ptr<AudioFile> made(new AudioFile);
    made->m_file = sf;
    made->m_path = path;
    made->m_writing = true;
    made->m_fileFormat = format;
    made->m_clientFormat = format;
    *file = std::move(made);
    return AudioNoError;
}

AudioStatus AudioFile::open(const QString &path, std::unique_ptr<AudioFile> *file)
{
    if (!file)
        return AudioErrorWrongMode;
    file->reset();
    SF_INFO info{};
    SNDFILE *sf = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!sf)
        return AudioErrorCannotOpen;
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(sf);
        return AudioErrorUnsupportedFormat;
    }
    std::unique_ptr<AudioFile> made(new AudioFile);
    made->m_file = sf;
    made->m_path = path;
    made->m_frames = info.frames;
    PcmFormat format;
    format.sampleRate = info.samplerate;
    format.channels = uint32_t(info.channels);
    format.bitsPerChannel = 16; // what the reader hands out, whatever the file stores
    format.bigEndian = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF;
    made->m_fileFormat = format;
    made->m_clientFormat = format;
    *file = std::move(made);
    return AudioNoError;
}

int64_t AudioFile::fileFrameCount() const { return m_frames; }

AudioStatus AudioFile::setClientFormat(const PcmFormat &format)
{
    if (!m_file)
        return AudioErrorWrongMode;
    // A file being written is never converted, so only its own format is accepted.
    if (m_writing)
        return format == m_fileFormat ? AudioNoError : AudioErrorUnsupportedFormat;
    // Samples come out in the machine's order whatever the endianness asked for:
    // the client format describes values in memory, not bytes on disk.
    if (!format.isSupported())
        return AudioErrorUnsupportedFormat;
    std::unique_ptr<Resampler> resampler = Resampler::create(m_fileFormat.wholeSampleRate(), format.wholeSampleRate());
    if (!resampler)
        return AudioErrorUnsupportedFormat;
    m_resampler = std::move(resampler);
    m_clientFormat = format;
    // Samples already converted at the old rate are dropped. The file position is not rewound, so
    // reading goes on where it stopped.
    m_pending.clear();
    m_pendingStart = 0;
    return AudioNoError;
}

AudioStatus AudioFile::fill(size_t wanted)
{
    constexpr size_t SourceBlock = 16384;
    const size_t channels = m_fileFormat.channels;
    // Each pass reads up to 16384 frames, so one call may add far more than `wanted`; the surplus
    // waits in m_pending for later reads.
    while (m_pending.size() - m_pendingStart < wanted && !m_sourceEnded) {
        m_source.resize(SourceBlock * channels);
        const sf_count_t got = sf_readf_short(handle(m_file), m_source.data(), sf_count_t(SourceBlock));
        // A zero count with no libsndfile error marks the end of the file; any error is reported
        // as IO.
        if (got < 0 || (got == 0 && sf_error(handle(m_file)) != SF_ERR_NO_ERROR))
            return AudioErrorIO;
        // The consumed prefix is erased only when new samples are about to be appended, so small
        // reads served from m_pending move nothing.
        if (m_pendingStart > 0) {
            m_pending.erase(m_pending.begin(), m_pending.begin() + qsizetype(m_pendingStart));
            m_pendingStart = 0;
        }
        if (got == 0) {
            m_sourceEnded = true;
            // m_sourceEnded makes this flush happen once; it appends what the resampler still
            // holds.
            if (m_resampler && !m_resampler->flush(m_pending))
                return AudioErrorIO;
            break;
        }
        if (channels > 1) { // mixed down to one channel
            // Frame i's average goes into slot i, which lies at or before frame i's own samples,
            // so the in-place mix-down never overwrites a sample it has yet to read. Integer
            // division truncates: a stereo frame of 3 and 4 gives 3.
            for (sf_count_t frame = 0; frame < got; ++frame) {
                int sum = 0;
                for (size_t c = 0; c < channels; ++c)
                    sum += m_source[size_t(frame) * channels + c];
                m_source[size_t(frame)] = int16_t(sum / int(channels));
            }
        }
        if (m_resampler) {
            if (!m_resampler->convert(m_source.data(), size_t(got), m_pending))
                return AudioErrorIO;
        } else {
            m_pending.insert(m_pending.end(), m_source.begin(), m_source.begin() + got);
        }
    }
    return AudioNoError;
}

AudioStatus AudioFile::read(int16_t *buffer, uint32_t *frames)
{
    if (!frames)
        return AudioErrorWrongMode;
    // *frames is cleared first, so every failure reports nothing read.
    const uint32_t wanted = *frames;
    *frames = 0;
    if (!m_file || m_writing)
        return AudioErrorWrongMode;
    if (!m_resampler) {
        m_resampler = Resampler::create(m_fileFormat.wholeSampleRate(), m_clientFormat.wholeSampleRate());
        if (!m_resampler)
            return AudioErrorUnsupportedFormat;
    }
    if (const AudioStatus status = fill(wanted); status != AudioNoError)
        return status;
    // At the end of the file m_pending runs dry, so available, and with it *frames, is 0.
    const size_t available = std::min<size_t>(wanted, m_pending.size() - m_pendingStart);
    std::memcpy(buffer, m_pending.data() + m_pendingStart, available * sizeof(int16_t));
    m_pendingStart += available;
    *frames = uint32_t(available);
    return AudioNoError;
}

AudioStatus AudioFile::write(const int16_t *buffer, uint32_t frames)
{
    if (!m_file || !m_writing)
        return AudioErrorWrongMode;
    if (frames == 0)
        return AudioNoError;
    const sf_count_t written = sf_writef_short(handle(m_file), buffer, sf_count_t(frames));
    // A short write is logged with libsndfile's text and reported as IO. m_frames counts only
    // complete writes.
    if (written != sf_count_t(frames)) {
        OV_LOG(QStringLiteral("Writing %1 failed: %2").arg(m_path, QString::fromUtf8(sf_strerror(handle(m_file)))));
        return AudioErrorIO;
    }
    m_frames += written;
    return AudioNoError;
}

// A second close returns success. Once m_file is null, read, write and setClientFormat return
// WrongMode.
AudioStatus AudioFile::close()
{
    if (!m_file)
        return AudioNoError;
    const int status = sf_close(handle(m_file));
    m_file = nullptr;
    m_resampler.reset();
    return status == 0 ? AudioNoError : AudioErrorIO;
}

} // namespace orvane::platform
