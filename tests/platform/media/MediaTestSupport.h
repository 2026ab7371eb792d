#pragma once
// Test signals written as AIFF files through the layer itself.
#include <QString>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/media/AudioFile.h"

namespace orvane::test {

/// Writes `seconds` of `sample(t)` (t in seconds, result -1…1) at `rate` Hz into an AIFF file.
inline bool writeSignal(const QString &path, int rate, double seconds, const std::function<double(double)> &sample)
{
    platform::PcmFormat format;
    format.sampleRate = rate;
    std::unique_ptr<platform::AudioFile> file;
    if (platform::AudioFile::create(path, format, &file) != platform::AudioNoError)
        return false;
    const size_t total = size_t(seconds * rate);
    std::vector<int16_t> block;
    for (size_t at = 0; at < total; at += block.size()) {
        block.resize(std::min<size_t>(8192, total - at));
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = int16_t(std::lround(std::clamp(sample(double(at + i) / rate), -1.0, 1.0) * 32767.0));
        if (file->write(block.data(), uint32_t(block.size())) != platform::AudioNoError)
            return false;
    }
    return file->close() == platform::AudioNoError;
}

inline double tone(double t, double frequency, double level = 0.5) { return level * std::sin(2 * M_PI * frequency * t); }

} // namespace orvane::test
