// Reference-counted UUID objects.
#include "OrvanePlugIn.h"

#include <atomic>
#include <cstdio>
#include <cstring>

// Starts with one reference, owned by whoever created it; the bytes are not changed after
// creation.
struct OVUUID {
    OVUUIDBytes bytes;
    std::atomic<uint32_t> references{1};
};

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

extern "C" {

OV_PLUGIN_EXPORT OVUUIDRef OVUUIDCreateFromString(const char *text)
{
    if (!text)
        return nullptr;
    // 8-4-4-4-12: 36 characters, dashes after the 8th, 12th, 16th and 20th digit.
    if (std::strlen(text) != 36)
        return nullptr;
    OVUUIDBytes bytes{};
    int digit = 0;
    for (int i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash) {
            if (text[i] != '-')
                return nullptr;
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0)
            return nullptr;
        // An even digit index fills the high nibble and an odd one the low, so the digits 1 then A
        // give the byte 0x1A; the 32 digits fill exactly the 16 bytes.
        bytes.bytes[digit / 2] = uint8_t(bytes.bytes[digit / 2] | (digit % 2 ? value : value << 4));
        ++digit;
    }
    return OVUUIDCreateFromUUIDBytes(bytes);
}

OV_PLUGIN_EXPORT OVUUIDRef OVUUIDCreateFromUUIDBytes(OVUUIDBytes bytes)
{
    auto *uuid = new OVUUID;
    uuid->bytes = bytes;
    return uuid;
}

OV_PLUGIN_EXPORT OVUUIDBytes OVUUIDGetUUIDBytes(OVUUIDRef uuid)
{
    return uuid ? uuid->bytes : OVUUIDBytes{};
}

OV_PLUGIN_EXPORT void OVUUIDGetString(OVUUIDRef uuid, char buffer[37])
{
    const OVUUIDBytes b = OVUUIDGetUUIDBytes(uuid);
    std::snprintf(buffer, 37, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b.bytes[0], b.bytes[1], b.bytes[2], b.bytes[3], b.bytes[4], b.bytes[5], b.bytes[6], b.bytes[7],
                  b.bytes[8], b.bytes[9], b.bytes[10], b.bytes[11], b.bytes[12], b.bytes[13], b.bytes[14],
                  b.bytes[15]);
}

OV_PLUGIN_EXPORT bool OVUUIDEqual(OVUUIDRef a, OVUUIDRef b)
{
    // Two nulls are equal; a null and a non-null are not.
    if (!a || !b)
        return a == b;
    // Bytes are compared, not objects, so UUIDs created separately from the same text are equal.
    return std::memcmp(a->bytes.bytes, b->bytes.bytes, sizeof a->bytes.bytes) == 0;
}

OV_PLUGIN_EXPORT OVUUIDRef OVUUIDRetain(OVUUIDRef uuid)
{
    if (uuid)
        uuid->references.fetch_add(1, std::memory_order_relaxed);
    return uuid;
}

OV_PLUGIN_EXPORT void OVUUIDRelease(OVUUIDRef uuid)
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference;
    // acq_rel orders other threads' earlier uses before the delete.
    if (uuid && uuid->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete uuid;
}

} // extern "C"
