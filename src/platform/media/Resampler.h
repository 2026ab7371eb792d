#pragma once
// Sample-rate conversion of one channel of 16-bit audio through libswresample,
// as a stream: input goes in block by block, output comes out as it is ready,
// and the filter's tail comes out at the end. Equal rates pass samples through.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SwrContext;

namespace orvane::platform {

class Resampler {
public:
    /// A converter from `inputRate` to `outputRate` samples per second; null when
    /// libswresample refuses the rates.
    static std::unique_ptr<Resampler> create(int inputRate, int outputRate);
    ~Resampler();
    Resampler(const Resampler &) = delete;
    Resampler &operator=(const Resampler &) = delete;

    /// Converts `count` samples and appends what is ready to `output`.
    bool convert(const int16_t *input, size_t count, std::vector<int16_t> &output);
    /// Appends the samples still held back at the end of the input.
    bool flush(std::vector<int16_t> &output);

    int inputRate() const { return m_inputRate; }
    int outputRate() const { return m_outputRate; }

private:
    Resampler(int inputRate, int outputRate, SwrContext *context);
    bool run(const int16_t *input, size_t count, std::vector<int16_t> &output);

    int m_inputRate;
    int m_outputRate;
    SwrContext *m_context;
};

} // namespace orvane::platform
