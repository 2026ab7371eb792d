#pragma once
// Writes one AAC stream into an M4A (MPEG-4 audio) file through libavformat.
// Packets go in timeline order; finish() writes the index, with the edit list
// that hides the encoder's padding so that the file's duration is the audio's.
#include <QString>
#include <memory>

struct AVFormatContext;
struct AVStream;
struct AVPacket;

namespace orvane::platform {

class AacEncoder;
struct EncodedPacket;

class Mp4AudioWriter {
public:
    /// Creates the file at `path` for the stream `encoder` produces (any encoder
    /// with the same settings); null with `error` set on failure.
    static std::unique_ptr<Mp4AudioWriter> create(const QString &path, const AacEncoder &encoder, QString *error);
    /// Closes without finishing and deletes the file, unless finish() succeeded.
    ~Mp4AudioWriter();
    Mp4AudioWriter(const Mp4AudioWriter &) = delete;
    Mp4AudioWriter &operator=(const Mp4AudioWriter &) = delete;

    bool write(const EncodedPacket &packet);
    /// Writes the trailer and closes the file.
    bool finish();
    QString errorText() const { return m_error; }

private:
    Mp4AudioWriter() = default;
    bool fail(const char *call, int status);

    AVFormatContext *m_format = nullptr;
    AVStream *m_stream = nullptr;
    AVPacket *m_packet = nullptr;
    int m_sampleRate = 0;
    QString m_path;
    bool m_finished = false;
    QString m_error;
};

} // namespace orvane::platform
