#pragma once
// The previewer plug-in: a preview generator made by its factory, handing the
// desktop a document's text as RTF for thumbnails and previews.
#include "OrvanePlugIn.h"

#include <atomic>
#include <mutex>

/// The instance record. A pointer to it is the interface pointer, so the table
/// pointer comes first.
struct QuickLookGeneratorPluginType {
    OVPreviewGeneratorInterface *conduitInterface; // the instance's own copy of the table
    OVUUIDRef factoryID;
    std::atomic<uint32_t> refCount;
    std::once_flag generatorEntriesFilled;
};

extern "C" {

/// The factory named in the plug-in's descriptor.
OV_PLUGIN_EXPORT void *QuickLookGeneratorPluginFactory(void *allocator, OVUUIDRef typeID);
OV_PLUGIN_EXPORT QuickLookGeneratorPluginType *AllocQuickLookGeneratorPluginType(OVUUIDRef inFactoryID);
OV_PLUGIN_EXPORT void DeallocQuickLookGeneratorPluginType(QuickLookGeneratorPluginType *thisInstance);

OV_PLUGIN_EXPORT OVStatus GenerateThumbnailForURL(void *thisInterface, OVThumbnailRequestRef thumbnail,
                                                  const char *url, const char *contentTypeUTI,
                                                  OVDictionaryRef options, OVSize maxSize);
OV_PLUGIN_EXPORT void CancelThumbnailGeneration(void *thisInterface, OVThumbnailRequestRef thumbnail);
OV_PLUGIN_EXPORT OVStatus GeneratePreviewForURL(void *thisInterface, OVPreviewRequestRef preview, const char *url,
                                                const char *contentTypeUTI, OVDictionaryRef options);
OV_PLUGIN_EXPORT void CancelPreviewGeneration(void *thisInterface, OVPreviewRequestRef preview);

} // extern "C"
