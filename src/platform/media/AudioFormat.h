#pragma once
// The shape of linear PCM audio in a file or in memory.
#include <QString>
#include <cstdint>

namespace orvane::platform {

struct PcmFormat {
    double sampleRate = 0;
    uint32_t channels = 1;
    uint32_t bitsPerChannel = 16;
    bool signedInteger = true;
    bool bigEndian = true;
    bool packed = true;

    uint32_t bytesPerFrame() const { return channels * bitsPerChannel / 8; }
    /// Whole samples per second; 0 when the rate is not a positive whole number.
    int wholeSampleRate() const;
    /// The formats this layer reads and writes: signed, packed, 16 bits, one channel.
    bool isSupported() const;
    QString description() const;
    friend bool operator==(const PcmFormat &, const PcmFormat &) = default;

    /// Audio of the export's intermediate files: 22500 Hz, one channel, 16-bit
    /// signed big-endian, packed (2 bytes per frame and per packet).
    static PcmFormat exportIntermediate();
};

} // namespace orvane::platform
