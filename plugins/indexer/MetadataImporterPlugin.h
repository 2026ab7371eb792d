#pragma once
// The indexer plug-in: a metadata importer made by its factory, giving the
// desktop's indexer the plain text of a document.
#include "OrvanePlugIn.h"

#include <atomic>

/// The instance record. A pointer to it is the interface pointer, so the table
/// pointer comes first.
struct MetadataImporterPluginType {
    const OVMetadataImporterInterface *conduitInterface; // the one static table
    OVUUIDRef factoryID;
    std::atomic<uint32_t> refCount;
};

extern "C" {

/// The factory named in the plug-in's descriptor.
OV_PLUGIN_EXPORT void *MetadataImporterPluginFactory(void *allocator, OVUUIDRef typeID);
OV_PLUGIN_EXPORT MetadataImporterPluginType *AllocMetadataImporterPluginType(OVUUIDRef inFactoryID);
OV_PLUGIN_EXPORT void DeallocMetadataImporterPluginType(MetadataImporterPluginType *thisInstance);

OV_PLUGIN_EXPORT bool GetMetadataForFile(void *thisInterface, OVMutableDictionaryRef attributes,
                                         const char *contentTypeUTI, const char *pathToFile);

} // extern "C"
