#pragma once
// What the plug-ins' instance records share (C++ only): identifiers compared by
// their text, and the unknown interface's atomic reference count. An instance
// record has a `std::atomic<uint32_t> refCount`.
#include "OrvanePlugIn.h"

#include <atomic>

namespace orvane::plugins {

/// True when `uuid` is the UUID written as `text`.
inline bool isUUID(OVUUIDRef uuid, const char *text)
{
    OVUUIDRef other = OVUUIDCreateFromString(text);
    const bool equal = OVUUIDEqual(uuid, other);
    OVUUIDRelease(other);
    return equal;
}

/// True when the 16 bytes of `iid` are the UUID written as `text`.
inline bool isInterface(OVUUIDBytes iid, const char *text)
{
    OVUUIDRef interfaceID = OVUUIDCreateFromUUIDBytes(iid);
    const bool equal = isUUID(interfaceID, text);
    OVUUIDRelease(interfaceID);
    return equal;
}

/// One more reference to the instance; the count after it.
template <class Instance> uint32_t addReference(void *thisInstance)
{
    return static_cast<Instance *>(thisInstance)->refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

/// One reference less; at none the instance is deallocated and 0 returned.
template <class Instance, void (*Dealloc)(Instance *)> uint32_t releaseReference(void *thisInstance)
{
    auto *instance = static_cast<Instance *>(thisInstance);
    const uint32_t count = instance->refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        Dealloc(instance);
    return count;
}

} // namespace orvane::plugins
