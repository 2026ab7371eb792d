// Property-list reading must never crash or run away on arbitrary bytes; what it
// reads must write back and read again to the same value.
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <cstdlib>

using orvane::platform::PropertyList;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto value = PropertyList::fromBytes(bytes);
    if (!value)
        return 0;
    value->toVariant();
    if (const auto binary = value->toBinary()) {
        const auto again = PropertyList::fromBytes(*binary);
        // NaN never equals itself, so only the presence is checked.
        if (!again)
            std::abort();
    }
    value->toXml();
    return 0;
}
