#pragma once
// Reading a whole file or device up to a size limit. Asking QIODevice::read for
// the limit at once allocates the limit (hundreds of megabytes for a file of a
// few bytes); this reads in steps and stops one byte past the limit.
#include <QByteArray>
#include <QIODevice>

#include <optional>

namespace orvane::platform {

class BoundedRead
{
public:
    enum class Failure { None, TooLarge, ReadError };

    /// Everything left in `device`, or none when it holds more than `maxSize`
    /// bytes or a read fails (`failure` tells which).
    static std::optional<QByteArray> readAll(QIODevice &device, qint64 maxSize, Failure *failure = nullptr);
};

} // namespace orvane::platform
