#pragma once
// Reads a file or a folder from disk into a FileWrapper tree, within limits, so
// that a hostile folder (deep, huge, full of pipes or links) cannot hang the
// reader or make it allocate without bound.
#include "platform/foundation/FileWrapper.h"

#include <QString>

#include <cstdint>

namespace orvane::platform {

struct Error;

class FileWrapperLoader {
public:
    struct Limits {
        int maxDepth = 32;
        int64_t maxEntries = 100000;
        int64_t maxTotalBytes = int64_t(1) << 30; // 1 GiB
    };

    /// The tree at `path` (a regular file, or a folder of regular files and
    /// folders; symbolic links, pipes and devices inside a folder are skipped).
    /// Nullptr with `error` set when `path` cannot be read whole within `limits`.
    static FileWrapperPtr load(const QString &path, Error *error);
    static FileWrapperPtr load(const QString &path, const Limits &limits, Error *error);
};

} // namespace orvane::platform
