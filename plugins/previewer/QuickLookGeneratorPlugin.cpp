// The factory, the instance's life and its unknown interface.
#include "previewer/QuickLookGeneratorPlugin.h"

#include "PlugInInstance.h"

#include <cstdlib>
#include <new>

namespace {

// The factory UUID recorded in every instance this factory makes.
const char *const PluginFactoryID = "EFD35972-BBEF-456C-9309-A7B62DE74B2B";

OVResult QuickLookGeneratorQueryInterface(void *thisInstance, OVUUIDBytes iid, void **ppv);
uint32_t QuickLookGeneratorPluginAddRef(void *thisInstance);
uint32_t QuickLookGeneratorPluginRelease(void *thisInstance);

// The generator entries are filled into each instance's copy when the
// generator interface is asked for.
const OVPreviewGeneratorInterface myInterfaceFtbl = {
    nullptr,
    QuickLookGeneratorQueryInterface,
    QuickLookGeneratorPluginAddRef,
    QuickLookGeneratorPluginRelease,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

OVResult QuickLookGeneratorQueryInterface(void *thisInstance, OVUUIDBytes iid, void **ppv)
{
    auto *instance = static_cast<QuickLookGeneratorPluginType *>(thisInstance);
    // Every interface ID other than the generator callbacks is refused, and *ppv is cleared so the
    // caller never sees a stale pointer.
    if (!orvane::plugins::isInterface(iid, OV_PREVIEW_GENERATOR_CALLBACKS_INTERFACE_ID)) {
        // The unknown interface is refused as well: only the generator is served.
        if (ppv)
            *ppv = nullptr;
        return OV_E_NOINTERFACE;
    }
    // The entries are filled on the instance's first successful query, once, even under concurrent
    // queries.
    std::call_once(instance->generatorEntriesFilled, [instance] {
        OVPreviewGeneratorInterface *table = instance->conduitInterface;
        table->GenerateThumbnailForURL = GenerateThumbnailForURL;
        table->CancelThumbnailGeneration = CancelThumbnailGeneration;
        table->GeneratePreviewForURL = GeneratePreviewForURL;
        table->CancelPreviewGeneration = CancelPreviewGeneration;
    });
    // The interface pointer is the instance itself, so each successful query adds one reference
    // for the caller to release.
    instance->conduitInterface->AddRef(instance);
    if (ppv)
        *ppv = instance;
    return OV_S_OK;
}

uint32_t QuickLookGeneratorPluginAddRef(void *thisInstance)
{
    return orvane::plugins::addReference<QuickLookGeneratorPluginType>(thisInstance);
}

uint32_t QuickLookGeneratorPluginRelease(void *thisInstance)
{
    return orvane::plugins::releaseReference<QuickLookGeneratorPluginType, DeallocQuickLookGeneratorPluginType>(thisInstance);
}

} // namespace

extern "C" {

QuickLookGeneratorPluginType *AllocQuickLookGeneratorPluginType(OVUUIDRef inFactoryID)
{
    // Both blocks come from malloc so the deallocator frees them with free; the table is a
    // per-instance copy because QueryInterface writes into it.
    void *record = std::malloc(sizeof(QuickLookGeneratorPluginType));
    auto *table = static_cast<OVPreviewGeneratorInterface *>(std::malloc(sizeof(OVPreviewGeneratorInterface)));
    if (!record || !table) {
        std::free(record);
        std::free(table);
        return nullptr;
    }
    *table = myInterfaceFtbl;
    // Placement new constructs the atomic and the once flag in raw memory; the instance starts
    // with one reference, the caller's, and retains the factory UUID.
    auto *instance = new (record) QuickLookGeneratorPluginType{table, OVUUIDRetain(inFactoryID), {1}, {}};
    // Matched by OVPlugInRemoveInstanceForFactory in the deallocator.
    OVPlugInAddInstanceForFactory(inFactoryID);
    return instance;
}

void DeallocQuickLookGeneratorPluginType(QuickLookGeneratorPluginType *thisInstance)
{
    if (!thisInstance)
        return;
    // Copied out first because the record is freed before the UUID is used.
    OVUUIDRef factoryID = thisInstance->factoryID;
    std::free(thisInstance->conduitInterface);
    // Pairs the placement new; the memory itself goes back through free.
    thisInstance->~QuickLookGeneratorPluginType();
    std::free(thisInstance);
    if (factoryID) {
        OVPlugInRemoveInstanceForFactory(factoryID);
        OVUUIDRelease(factoryID);
    }
}

void *QuickLookGeneratorPluginFactory(void *allocator, OVUUIDRef typeID)
{
    // Any other type gets null and no instance is made.
    if (!orvane::plugins::isUUID(typeID, OV_PREVIEW_GENERATOR_TYPE_ID))
        return nullptr;
    OVUUIDRef factoryID = OVUUIDCreateFromString(PluginFactoryID);
    QuickLookGeneratorPluginType *result = AllocQuickLookGeneratorPluginType(factoryID);
    // Alloc retains its own reference, so this one is released whether allocation succeeded or
    // not.
    OVUUIDRelease(factoryID);
    return result;
}

} // extern "C"
