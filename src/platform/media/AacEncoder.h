#pragma once
// One AAC-LC encoder (FFmpeg's own) for one channel: 16-bit samples in, packets
// out, each packet stamped with its place on the stream's timeline in samples.
// The encoder delays its output by its initial padding (one frame): the first
// packet's time is minus that padding, as an M4A file expects it.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;

namespace orvane::platform {

struct EncodedPacket {
    std::vector<uint8_t> data;
    /// First sample of the packet on the timeline (minus the initial padding).
    int64_t pts = 0;
    /// Samples the packet stands for.
    int64_t duration = 0;
};

class AacEncoder {
public:
    /// An encoder at `sampleRate` (a rate AAC allows) and `bitRate` bits per
    /// second; null with `error` set when FFmpeg refuses.
    static std::unique_ptr<AacEncoder> create(int sampleRate, int64_t bitRate, QString *error);
    ~AacEncoder();
    AacEncoder(const AacEncoder &) = delete;
    AacEncoder &operator=(const AacEncoder &) = delete;

    /// Samples per packet (1024).
    int frameSize() const;
    /// Samples of silence the encoder puts before the audio.
    int initialPadding() const;
    int sampleRate() const;
    /// The stream description a container needs (codec, rate, channel layout,
    /// the decoder configuration, the padding).
    bool copyParameters(AVCodecParameters *parameters) const;

    /// Encodes `count` samples whose first one lies at `firstSample` on the
    /// timeline (the first call sets where the stream starts; later calls follow
    /// on). Finished packets are appended to `packets`.
    bool encode(const int16_t *samples, size_t count, int64_t firstSample, std::vector<EncodedPacket> &packets);
    /// Encodes what is held back and drains the encoder.
    bool finish(std::vector<EncodedPacket> &packets);
    QString errorText() const { return m_error; }

private:
    AacEncoder() = default;
    bool sendFrame(const float *samples, int count, int64_t pts, std::vector<EncodedPacket> &packets);
    bool receive(std::vector<EncodedPacket> &packets);
    bool fail(const char *call, int status);

    AVCodecContext *m_context = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    std::vector<float> m_held;
    int64_t m_heldPts = 0;
    bool m_started = false;
    QString m_error;
};

} // namespace orvane::platform
