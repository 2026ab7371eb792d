// Attribute dictionaries: string keys to UTF-8 string values.
#include "OrvanePlugIn.h"

#include <map>
#include <mutex>
#include <string>

// Keys and values are kept as std::string copies under one mutex per dictionary; the std::map
// keeps each key once, so setting a key again replaces its value.
struct OVDictionary {
    std::mutex mutex;
    std::map<std::string, std::string> values;
};

extern "C" {

OV_PLUGIN_EXPORT OVMutableDictionaryRef OVDictionaryCreateMutable(void) { return new OVDictionary; }

OV_PLUGIN_EXPORT void OVDictionaryRelease(OVDictionaryRef dictionary) { delete dictionary; }

OV_PLUGIN_EXPORT void OVDictionarySetString(OVMutableDictionaryRef dictionary, const char *key, const char *value,
                                            size_t length)
{
    // A null value is accepted only with a length of 0, and then stores the key with an empty
    // value.
    if (!dictionary || !key || (!value && length))
        return;
    std::lock_guard lock(dictionary->mutex);
    dictionary->values[key] = value ? std::string(value, length) : std::string();
}

OV_PLUGIN_EXPORT const char *OVDictionaryGetString(OVDictionaryRef dictionary, const char *key, size_t *length)
{
    if (length)
        *length = 0;
    if (!dictionary || !key)
        return nullptr;
    std::lock_guard lock(dictionary->mutex);
    const auto found = dictionary->values.find(key);
    if (found == dictionary->values.end())
        return nullptr;
    if (length)
        *length = found->second.size();
    // The pointer is into the map's own string, so it stays usable after the lock is dropped;
    // setting the same key again replaces that string.
    return found->second.c_str();
}

OV_PLUGIN_EXPORT size_t OVDictionaryGetCount(OVDictionaryRef dictionary)
{
    if (!dictionary)
        return 0;
    std::lock_guard lock(dictionary->mutex);
    return dictionary->values.size();
}

} // extern "C"
