#pragma once
// An audio file read or written in a format of the caller's choosing, in the
// manner of the platform's extended audio files: a file is created in a file
// format (AIFF, 16-bit linear PCM) and written frame by frame; an existing file
// is opened, given a client format, and read in that format, converted on the
// way (channels mixed down, the sample rate changed by a real resampler, never
// relabelled). Every call returns a status: 0 success, a negative code otherwise.
//
// One thread at a time.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "AudioFormat.h"

namespace orvane::platform {

class Resampler;

using AudioStatus = int32_t;
inline constexpr AudioStatus AudioNoError = 0;
/// The file could not be created or opened (missing, unreadable, not audio).
inline constexpr AudioStatus AudioErrorCannotOpen = -43;
/// A format this layer does not read or write.
inline constexpr AudioStatus AudioErrorUnsupportedFormat = -1718449215;
/// The operation needs a file opened for reading, or for writing.
inline constexpr AudioStatus AudioErrorWrongMode = -50;
/// The underlying read or write failed (disk full, damaged file).
inline constexpr AudioStatus AudioErrorIO = -36;

class AudioFile {
public:
    ~AudioFile();
    AudioFile(const AudioFile &) = delete;
    AudioFile &operator=(const AudioFile &) = delete;

    /// Creates an AIFF file at `path` in `format`, erasing a file that is there.
    static AudioStatus create(const QString &path, const PcmFormat &format, std::unique_ptr<AudioFile> *file);
    /// Opens an existing audio file for reading; its client format starts as its file format.
    static AudioStatus open(const QString &path, std::unique_ptr<AudioFile> *file);

    const PcmFormat &fileFormat() const { return m_fileFormat; }
    const PcmFormat &clientFormat() const { return m_clientFormat; }
    /// Frames in the file (what has been written so far, for a file being written).
    int64_t fileFrameCount() const;

    /// Reading: the format `read` delivers. Writing: must equal the file format.
    AudioStatus setClientFormat(const PcmFormat &format);
    /// Reads up to `*frames` frames in the client format; `*frames` becomes the
    /// number read, 0 at the end of the file.
    AudioStatus read(int16_t *buffer, uint32_t *frames);
    /// Appends `frames` frames given in the client format.
    AudioStatus write(const int16_t *buffer, uint32_t frames);
    /// Finishes the file (its header written); later calls fail.
    AudioStatus close();

private:
    AudioFile() = default;
    /// Fills m_pending with at least `wanted` converted frames unless the file ends.
    AudioStatus fill(size_t wanted);

    void *m_file = nullptr; // SNDFILE *
    QString m_path;
    bool m_writing = false;
    PcmFormat m_fileFormat;
    PcmFormat m_clientFormat;
    int64_t m_frames = 0;
    std::unique_ptr<Resampler> m_resampler;
    std::vector<int16_t> m_source;
    std::vector<int16_t> m_pending;
    size_t m_pendingStart = 0;
    bool m_sourceEnded = false;
};

} // namespace orvane::platform
