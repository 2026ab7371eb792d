// The factory, the instance's life and its unknown interface.
#include "indexer/MetadataImporterPlugin.h"

#include "PlugInInstance.h"

#include <cstdlib>
#include <new>

namespace {

const char *const PluginFactoryID = "03247F2E-55F1-41D0-9F94-2CA3EB8E3A51";

OVResult MetadataImporterQueryInterface(void *thisInstance, OVUUIDBytes iid, void **ppv);
uint32_t MetadataImporterPluginAddRef(void *thisInstance);
uint32_t MetadataImporterPluginRelease(void *thisInstance);

// The one table every instance points at; the import entry follows the four unknown-interface
// slots, in the order of OVMetadataImporterInterface.
const OVMetadataImporterInterface importerInterfaceFtbl = {
    nullptr,
    MetadataImporterQueryInterface,
    MetadataImporterPluginAddRef,
    MetadataImporterPluginRelease,
    GetMetadataForFile,
};

OVResult MetadataImporterQueryInterface(void *thisInstance, OVUUIDBytes iid, void **ppv)
{
    auto *instance = static_cast<MetadataImporterPluginType *>(thisInstance);
    // Both the importer interface and the unknown interface are answered with the instance itself,
    // because its single table serves as both.
    if (!orvane::plugins::isInterface(iid, OV_METADATA_IMPORTER_INTERFACE_ID)
        && !orvane::plugins::isInterface(iid, OV_IUNKNOWN_INTERFACE_ID)) {
        if (ppv)
            *ppv = nullptr;
        return OV_E_NOINTERFACE;
    }
    // A successful query adds a reference, which the caller releases.
    instance->conduitInterface->AddRef(instance);
    if (ppv)
        *ppv = instance;
    return OV_S_OK;
}

uint32_t MetadataImporterPluginAddRef(void *thisInstance)
{
    return orvane::plugins::addReference<MetadataImporterPluginType>(thisInstance);
}

uint32_t MetadataImporterPluginRelease(void *thisInstance)
{
    return orvane::plugins::releaseReference<MetadataImporterPluginType, DeallocMetadataImporterPluginType>(thisInstance);
}

} // namespace

extern "C" {

MetadataImporterPluginType *AllocMetadataImporterPluginType(OVUUIDRef inFactoryID)
{
    void *record = std::malloc(sizeof(MetadataImporterPluginType));
    if (!record)
        return nullptr;
    // The record is built in malloc'd memory with placement new and starts at one reference, owned
    // by the factory's caller; it also holds its own retain of the factory ID.
    auto *instance = new (record) MetadataImporterPluginType{&importerInterfaceFtbl, OVUUIDRetain(inFactoryID), {1}};
    OVPlugInAddInstanceForFactory(inFactoryID);
    return instance;
}

void DeallocMetadataImporterPluginType(MetadataImporterPluginType *thisInstance)
{
    if (!thisInstance)
        return;
    // The factory ID is taken before the record is destroyed and freed, and only then is the
    // instance unregistered and the ID released.
    OVUUIDRef factoryID = thisInstance->factoryID;
    thisInstance->~MetadataImporterPluginType();
    std::free(thisInstance);
    if (factoryID) {
        OVPlugInRemoveInstanceForFactory(factoryID);
        OVUUIDRelease(factoryID);
    }
}

void *MetadataImporterPluginFactory(void *allocator, OVUUIDRef typeID)
{
    // Any other type gives null, as the factory contract asks.
    if (!orvane::plugins::isUUID(typeID, OV_METADATA_IMPORTER_TYPE_ID))
        return nullptr;
    // The new instance retains this ID, so releasing it here leaves the instance's own reference.
    OVUUIDRef factoryID = OVUUIDCreateFromString(PluginFactoryID);
    MetadataImporterPluginType *result = AllocMetadataImporterPluginType(factoryID);
    OVUUIDRelease(factoryID);
    return result;
}

} // extern "C"
