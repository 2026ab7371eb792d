/*
 * Wraps a libavformat output context for a single audio stream. create() opens the file and writes
 * the header, write() copies each encoded packet into one reused AVPacket and hands it to the
 * muxer, and finish() writes the trailer and closes the file. Each failure stores the failing
 * call's name and FFmpeg's error text in m_error. The destructor deletes the file unless finish()
 * succeeded, so an abandoned or failed export leaves no partial output behind.
 */
#include "Mp4AudioWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <QFile>
#include <cstring>

#include "AacEncoder.h"
#include "FfmpegError.h"

namespace orvane::platform {

bool Mp4AudioWriter::fail(const char *call, int status)
{
    m_error = QStringLiteral("%1: %2").arg(QString::fromLatin1(call), ffmpegErrorText(status));
    return false;
}

std::unique_ptr<Mp4AudioWriter> Mp4AudioWriter::create(const QString &path, const AacEncoder &encoder, QString *error)
{
    // The writer exists before anything is opened, so when a later step fails, returning null
    // drops it and its destructor frees whatever was already made and removes the file.
    std::unique_ptr<Mp4AudioWriter> writer(new Mp4AudioWriter);
    writer->m_path = path;
    writer->m_sampleRate = encoder.sampleRate();
    const auto failed = [&](const char *call, int status) {
        writer->fail(call, status);
        if (error)
            *error = writer->m_error;
        return nullptr;
    };
    const QByteArray encoded = QFile::encodeName(path);
    // "ipod" is libavformat's name for the M4A flavour of MPEG-4.
    int status = avformat_alloc_output_context2(&writer->m_format, nullptr, "ipod", encoded.constData());
    // A null context with a non-negative status is still a failure; it is reported as out of
    // memory.
    if (status < 0 || !writer->m_format)
        return failed("avformat_alloc_output_context2", status < 0 ? status : AVERROR(ENOMEM));
    writer->m_stream = avformat_new_stream(writer->m_format, nullptr);
    writer->m_packet = av_packet_alloc();
    if (!writer->m_stream || !writer->m_packet)
        return failed("avformat_new_stream", AVERROR(ENOMEM));
    if (!encoder.copyParameters(writer->m_stream->codecpar))
        return failed("avcodec_parameters_from_context", AVERROR(EINVAL));
    // The muxer may change this time base in avformat_write_header, which is why write() rescales
    // every packet from 1/sampleRate.
    writer->m_stream->time_base = AVRational{1, encoder.sampleRate()};
    status = avio_open(&writer->m_format->pb, encoded.constData(), AVIO_FLAG_WRITE);
    if (status < 0)
        return failed("avio_open", status);
    status = avformat_write_header(writer->m_format, nullptr);
    if (status < 0)
        return failed("avformat_write_header", status);
    return writer;
}

Mp4AudioWriter::~Mp4AudioWriter()
{
    if (m_format) {
        if (m_format->pb)
            avio_closep(&m_format->pb);
        avformat_free_context(m_format);
    }
    av_packet_free(&m_packet);
    // m_path is set in create(), so any writer that got past construction removes its file here
    // when finish() was not reached.
    if (!m_finished && !m_path.isEmpty())
        QFile::remove(m_path);
}

bool Mp4AudioWriter::write(const EncodedPacket &source)
{
    if (!m_format || m_finished)
        return false;
    // The one packet is reused: it gets a fresh payload here and is unreferenced after each write.
    int status = av_new_packet(m_packet, int(source.data.size()));
    if (status < 0)
        return fail("av_new_packet", status);
    std::memcpy(m_packet->data, source.data.data(), source.data.size());
    m_packet->pts = source.pts;
    // dts equals pts because the packets arrive in timeline order and are not reordered.
    m_packet->dts = source.pts;
    m_packet->duration = source.duration;
    m_packet->stream_index = m_stream->index;
    m_packet->flags |= AV_PKT_FLAG_KEY;
    // Source timestamps count samples. At 44100 Hz, a pts of 88200 is two seconds, whatever time
    // base the muxer chose.
    av_packet_rescale_ts(m_packet, AVRational{1, m_sampleRate}, m_stream->time_base);
    status = av_write_frame(m_format, m_packet);
    av_packet_unref(m_packet);
    // This is true on success; otherwise fail() records the error and returns false.
    return status >= 0 || fail("av_write_frame", status);
}

bool Mp4AudioWriter::finish()
{
    if (!m_format || m_finished)
        return false;
    int status = av_write_trailer(m_format);
    if (status < 0)
        return fail("av_write_trailer", status);
    // avio_closep clears pb, so the destructor does not close the file a second time.
    status = avio_closep(&m_format->pb);
    if (status < 0)
        return fail("avio_close", status);
    m_finished = true;
    return true;
}

} // namespace orvane::platform
