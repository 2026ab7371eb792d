/*
 * Drives FFmpeg's AAC encoder for one mono channel through a single reusable frame and packet.
 * encode turns 16-bit samples into floats and gathers them in m_held until a whole frame of
 * frameSize() samples is ready. sendFrame then hands that frame to the codec, and receive drains
 * every packet the codec has finished. finish sends the short remainder, then the null frame that
 * flushes the codec. Timestamps count samples, and only the first encode call fixes where they
 * start.
 */
#include "AacEncoder.h"
#include "FfmpegError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <mutex>

namespace orvane::platform {

std::unique_ptr<AacEncoder> AacEncoder::create(int sampleRate, int64_t bitRate, QString *error)
{
    // The encoder's statistics are no news; failures are reported through the calls.
    static std::once_flag quiet;
    // FFmpeg's log level is process-wide, so it is set once for all encoders.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    // Each member is stored as soon as it is allocated, so an early null return lets the
    // destructor free whatever was already made.
    std::unique_ptr<AacEncoder> encoder(new AacEncoder);
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        if (error)
            *error = QStringLiteral("No AAC encoder is available.");
        return nullptr;
    }
    AVCodecContext *context = avcodec_alloc_context3(codec);
    encoder->m_context = context;
    encoder->m_frame = av_frame_alloc();
    encoder->m_packet = av_packet_alloc();
    if (!context || !encoder->m_frame || !encoder->m_packet) {
        if (error)
            *error = QStringLiteral("Out of memory.");
        return nullptr;
    }
    context->sample_rate = sampleRate;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    context->bit_rate = bitRate;
    context->profile = FF_PROFILE_AAC_LOW;
    // With a time base of one over the sample rate, timestamps and durations of frames and packets
    // are counted in samples.
    context->time_base = AVRational{1, sampleRate};
    // The decoder configuration goes into the container's header, not into each packet.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int status = avcodec_open2(context, codec, nullptr);
    if (status < 0) {
        if (error)
            *error = QStringLiteral("avcodec_open2: %1").arg(ffmpegErrorText(status));
        return nullptr;
    }
    return encoder;
}

// The FFmpeg free functions take the pointer's address and accept a null pointer, which covers an
// encoder whose create stopped part way.
AacEncoder::~AacEncoder()
{
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

int AacEncoder::frameSize() const { return m_context->frame_size; }

int AacEncoder::initialPadding() const { return m_context->initial_padding; }

int AacEncoder::sampleRate() const { return m_context->sample_rate; }

bool AacEncoder::copyParameters(AVCodecParameters *parameters) const
{
    return avcodec_parameters_from_context(parameters, m_context) >= 0;
}

bool AacEncoder::fail(const char *call, int status)
{
    m_error = QStringLiteral("%1: %2").arg(QString::fromLatin1(call), ffmpegErrorText(status));
    return false;
}

// Pulls packets until the codec wants more input (EAGAIN) or is drained (EOF); both count as
// success. Each packet's bytes are copied out before av_packet_unref, so m_packet can be reused.
bool AacEncoder::receive(std::vector<EncodedPacket> &packets)
{
    for (;;) {
        const int status = avcodec_receive_packet(m_context, m_packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return true;
        if (status < 0)
            return fail("avcodec_receive_packet", status);
        EncodedPacket packet;
        packet.data.assign(m_packet->data, m_packet->data + m_packet->size);
        packet.pts = m_packet->pts;
        packet.duration = m_packet->duration;
        packets.push_back(std::move(packet));
        av_packet_unref(m_packet);
    }
}

bool AacEncoder::sendFrame(const float *samples, int count, int64_t pts, std::vector<EncodedPacket> &packets)
{
    m_frame->nb_samples = count;
    m_frame->format = AV_SAMPLE_FMT_FLTP;
    m_frame->sample_rate = m_context->sample_rate;
    if (av_channel_layout_copy(&m_frame->ch_layout, &m_context->ch_layout) < 0)
        return fail("av_channel_layout_copy", AVERROR(ENOMEM));
    // A buffer of nb_samples floats is allocated for each frame and released by av_frame_unref
    // right after sending, so the next call allocates again.
    int status = av_frame_get_buffer(m_frame, 0);
    if (status < 0)
        return fail("av_frame_get_buffer", status);
    std::copy(samples, samples + count, reinterpret_cast<float *>(m_frame->data[0]));
    m_frame->pts = pts;
    status = avcodec_send_frame(m_context, m_frame);
    av_frame_unref(m_frame);
    if (status < 0)
        return fail("avcodec_send_frame", status);
    return receive(packets);
}

// Example with 1024-sample frames: 1000 samples are held and a call brings 100. The loop takes 24,
// sends a full frame at m_heldPts, advances m_heldPts by 1024 and leaves 76 held. The firstSample
// of later calls is not read.
bool AacEncoder::encode(const int16_t *samples, size_t count, int64_t firstSample, std::vector<EncodedPacket> &packets)
{
    if (!m_started) {
        m_heldPts = firstSample;
        m_started = true;
    }
    const size_t frame = size_t(frameSize());
    size_t used = 0;
    while (used < count) {
        const size_t take = std::min(frame - m_held.size(), count - used);
        for (size_t i = 0; i < take; ++i)
            m_held.push_back(float(samples[used + i]) * (1.0f / 32768.0f));
        used += take;
        if (m_held.size() == frame) {
            if (!sendFrame(m_held.data(), int(frame), m_heldPts, packets))
                return false;
            m_heldPts += int64_t(frame);
            m_held.clear();
        }
    }
    return true;
}

// A remainder shorter than a frame goes out as a last short frame. The null frame then starts
// draining, and AVERROR_EOF is accepted in case draining had already begun.
bool AacEncoder::finish(std::vector<EncodedPacket> &packets)
{
    if (!m_held.empty()) {
        if (!sendFrame(m_held.data(), int(m_held.size()), m_heldPts, packets))
            return false;
        m_heldPts += int64_t(m_held.size());
        m_held.clear();
    }
    const int status = avcodec_send_frame(m_context, nullptr);
    if (status < 0 && status != AVERROR_EOF)
        return fail("avcodec_send_frame", status);
    return receive(packets);
}

} // namespace orvane::platform
