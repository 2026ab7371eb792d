/*
 * Streams mono 16-bit samples through libswresample, or copies them unchanged when both rates are
 * equal (a null context). convert() and flush() both append to the caller's vector through run().
 * run() makes room using swr_get_out_samples and then trims the vector to what swr_convert
 * actually produced. flush() drains the filter's buffered tail and belongs after the last
 * convert().
 */
#include "Resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/foundation/Log.h"

namespace orvane::platform {

std::unique_ptr<Resampler> Resampler::create(int inputRate, int outputRate)
{
    // Zero or negative rates return null without touching libswresample.
    if (inputRate <= 0 || outputRate <= 0)
        return nullptr;
    if (inputRate == outputRate)
        return std::unique_ptr<Resampler>(new Resampler(inputRate, outputRate, nullptr));
    SwrContext *context = nullptr;
    // Both sides are mono S16, so only the sample rate changes.
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    int status = swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_S16, outputRate, &mono, AV_SAMPLE_FMT_S16,
                                     inputRate, 0, nullptr);
    if (status >= 0)
        status = swr_init(context);
    if (status < 0) {
        OV_LOG(QStringLiteral("swr_init(%1 Hz to %2 Hz): Error #%3 returned.").arg(inputRate).arg(outputRate).arg(status));
        swr_free(&context);
        return nullptr;
    }
    return std::unique_ptr<Resampler>(new Resampler(inputRate, outputRate, context));
}

Resampler::Resampler(int inputRate, int outputRate, SwrContext *context)
    : m_inputRate(inputRate), m_outputRate(outputRate), m_context(context)
{
}

Resampler::~Resampler() { swr_free(&m_context); }

bool Resampler::convert(const int16_t *input, size_t count, std::vector<int16_t> &output)
{
    if (count == 0)
        return true;
    if (!m_context) {
        output.insert(output.end(), input, input + count);
        return true;
    }
    return run(input, count, output);
}

bool Resampler::flush(std::vector<int16_t> &output)
{
    if (!m_context)
        return true;
    // The filter may hand out its tail over more than one call.
    for (int pass = 0; pass < 8; ++pass) {
        const size_t before = output.size();
        if (!run(nullptr, 0, output))
            return false;
        if (output.size() == before)
            break;
    }
    return true;
}

bool Resampler::run(const int16_t *input, size_t count, std::vector<int16_t> &output)
{
    // This is an upper bound on the output for `count` new samples plus those already buffered.
    // For example, 441 samples at 44100 Hz going to 48000 Hz need about 480, plus whatever the
    // filter holds back.
    const int room = swr_get_out_samples(m_context, int(count));
    if (room < 0)
        return false;
    const size_t start = output.size();
    output.resize(start + size_t(room));
    auto *out = reinterpret_cast<uint8_t *>(output.data() + start);
    const auto *in = reinterpret_cast<const uint8_t *>(input);
    const int made = swr_convert(m_context, &out, room, input ? &in : nullptr, int(count));
    if (made < 0) {
        // On error the vector shrinks back to its earlier length, so earlier output is kept and
        // none of this call's output is.
        output.resize(start);
        OV_LOG(QStringLiteral("swr_convert: Error #%1 returned.").arg(made));
        return false;
    }
    output.resize(start + size_t(made));
    return true;
}

} // namespace orvane::platform
