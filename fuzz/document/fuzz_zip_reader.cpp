// Feeds arbitrary bytes to the zip reader and walks the tree it makes. Besides
// memory errors it checks that no node got a name that leads out of the tree and
// that a read is refused only for its budget. It runs with a memory limit of
// 512 MB (scripts/run-fuzzers): the read's budget must hold it well below that.
#include "document/ZipEntryName.h"
#include "document/ZipWrapper.h"
#include "platform/documents/DocumentError.h"

#include <cstdint>
#include <cstdlib>

namespace {

void walk(const orvane::platform::FileWrapper &directory, const QString &prefix, int depth)
{
    if (depth > 5000)
        std::abort(); // names are at most 4095 bytes: deeper trees are impossible
    for (const auto &[key, child] : directory.fileWrappers()) {
        const QString path = prefix + key;
        if (!orvane::platform::FileWrapper::isUsableKey(key) || !orvane::isSafeZipEntryName(path))
            std::abort();
        if (child->isDirectory())
            walk(*child, path + QLatin1Char('/'), depth + 1);
        else if (!child->regularFileContents())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    orvane::platform::Error error;
    const std::shared_ptr<orvane::ZipWrapper> wrapper = orvane::ZipWrapper::fromData(bytes, {}, &error);
    // Only an archive past the read's budget is refused as a whole.
    if (!wrapper) {
        if (!orvane::platform::DocumentError::is(error, orvane::platform::DocumentErrorCode::ReadTooLarge))
            std::abort();
        return 0;
    }
    walk(*wrapper, QString(), 0);
    return 0;
}
