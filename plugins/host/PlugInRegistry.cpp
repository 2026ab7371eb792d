// The live instances of each plug-in factory, so a host unloads a plug-in only
// when nothing it made is alive.
#include "OrvanePlugIn.h"

#include <array>
#include <map>
#include <mutex>

namespace {

using Key = std::array<uint8_t, 16>;

// One process-wide table from a factory's 16 UUID bytes to its live instance count; keys compare
// byte by byte, so separate UUID objects with the same bytes share one entry.
struct Registry {
    std::mutex mutex;
    std::map<Key, uint32_t> counts;
};

Registry &registry()
{
    // Built once, on first use, even when several threads reach it together.
    static Registry instance;
    return instance;
}

Key keyOf(OVUUIDRef factoryID)
{
    const OVUUIDBytes bytes = OVUUIDGetUUIDBytes(factoryID);
    Key key;
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = bytes.bytes[i];
    return key;
}

} // namespace

extern "C" {

OV_PLUGIN_EXPORT void OVPlugInAddInstanceForFactory(OVUUIDRef factoryID)
{
    if (!factoryID)
        return;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    ++r.counts[keyOf(factoryID)];
}

OV_PLUGIN_EXPORT void OVPlugInRemoveInstanceForFactory(OVUUIDRef factoryID)
{
    if (!factoryID)
        return;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.counts.find(keyOf(factoryID));
    if (found == r.counts.end())
        return;
    // A count reaching 0 removes its entry, so a remove with no matching add finds nothing and is
    // ignored, and a count never wraps below zero.
    if (--found->second == 0)
        r.counts.erase(found);
}

OV_PLUGIN_EXPORT uint32_t OVPlugInInstanceCountForFactory(OVUUIDRef factoryID)
{
    if (!factoryID)
        return 0;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.counts.find(keyOf(factoryID));
    return found == r.counts.end() ? 0 : found->second;
}

} // extern "C"
