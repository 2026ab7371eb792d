/*
 * Checks and describes PcmFormat values, and gives the fixed format of the export's intermediate
 * files.
 */
#include "AudioFormat.h"

#include <cmath>

namespace orvane::platform {

int PcmFormat::wholeSampleRate() const
{
    // The negated range test also makes a NaN rate give 0, since both comparisons are false for
    // it. Rates such as 22050.5, 0 or 2e6 give 0 too.
    if (!(sampleRate >= 1 && sampleRate <= 1e6) || std::floor(sampleRate) != sampleRate)
        return 0;
    return int(sampleRate);
}

bool PcmFormat::isSupported() const
{
    return wholeSampleRate() > 0 && channels == 1 && bitsPerChannel == 16 && signedInteger && packed;
}

QString PcmFormat::description() const
{
    return QStringLiteral("%1 Hz, %2 channel(s), %3-bit %4 %5")
        .arg(sampleRate)
        .arg(channels)
        .arg(bitsPerChannel)
        .arg(signedInteger ? QStringLiteral("signed") : QStringLiteral("unsigned"))
        .arg(bigEndian ? QStringLiteral("big-endian") : QStringLiteral("little-endian"));
}

PcmFormat PcmFormat::exportIntermediate()
{
    PcmFormat format;
    format.sampleRate = 22500.0;
    format.channels = 1;
    format.bitsPerChannel = 16;
    format.signedInteger = true;
    format.bigEndian = true;
    format.packed = true;
    return format;
}

} // namespace orvane::platform
