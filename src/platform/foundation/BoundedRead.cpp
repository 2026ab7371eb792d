/*
 * Reads a device to its end in 64 KiB steps, failing with TooLarge once the bytes held plus the
 * next step would pass maxSize, or with ReadError on a failed read.
 */
#include "BoundedRead.h"

#include <algorithm>

namespace orvane::platform {

std::optional<QByteArray> BoundedRead::readAll(QIODevice &device, qint64 maxSize, Failure *failure)
{
    const auto fail = [&](Failure why) {
        if (failure)
            *failure = why;
        return std::nullopt;
    };
    if (failure)
        *failure = Failure::None;
    QByteArray bytes;
    // A file's size is a good first guess; devices without one grow as they go.
    if (!device.isSequential() && device.size() > device.pos())
        bytes.reserve(qsizetype(std::min(device.size() - device.pos(), maxSize) + 1));
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = device.read(buffer, sizeof buffer);
        if (n < 0)
            return fail(Failure::ReadError);
        if (n == 0)
            break;
        // With maxSize 100 and 90 bytes held, a step of 11 bytes fails here even if the device
        // ends right after it.
        if (qint64(bytes.size()) + n > maxSize)
            return fail(Failure::TooLarge);
        bytes.append(buffer, qsizetype(n));
    }
    return bytes;
}

} // namespace orvane::platform
