/*
 * The C interface between Orvane's desktop plug-ins and the programs that load
 * them (the thumbnailer and the text extractor). It follows the factory model
 * of component plug-ins:
 *
 *  - A plug-in is a shared library with a descriptor (an XML property list
 *    beside it) that maps each factory UUID to the name of an exported factory
 *    function and each plug-in type UUID to the factories that make it.
 *  - A factory function, given a type UUID, returns a new instance or null. An
 *    instance pointer points at a pointer to an interface table whose first four
 *    slots are the unknown interface (reserved, QueryInterface, AddRef, Release);
 *    the host asks the instance for the interface it wants by UUID and holds
 *    instances by their reference count.
 *  - Plug-ins register each live instance with its factory UUID, so the host
 *    knows when the library can be unloaded.
 *
 * Besides, the host provides the requests a preview generator fills (with
 * cancellation and data representations) and the attribute dictionary a
 * metadata importer fills. Every function here is thread-safe.
 */
#ifndef ORVANE_PLUGIN_H
#define ORVANE_PLUGIN_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define OV_PLUGIN_EXPORT __attribute__((visibility("default")))

/* ---- Results */

typedef int32_t OVResult;
#define OV_S_OK ((OVResult)0)
#define OV_E_NOINTERFACE ((OVResult)0x80000004)

typedef int32_t OVStatus;
#define OV_NO_ERR ((OVStatus)0)

/* ---- UUIDs */

/* A UUID's 16 bytes in text order; interface identifiers are passed by value. */
typedef struct OVUUIDBytes {
    uint8_t bytes[16];
} OVUUIDBytes;

/* A reference-counted UUID object. */
typedef struct OVUUID *OVUUIDRef;

/* From the 8-4-4-4-12 hexadecimal form (either case); null when malformed.
 * The caller owns the returned reference. */
OVUUIDRef OVUUIDCreateFromString(const char *text);
/* From 16 bytes; the caller owns the returned reference. */
OVUUIDRef OVUUIDCreateFromUUIDBytes(OVUUIDBytes bytes);
OVUUIDBytes OVUUIDGetUUIDBytes(OVUUIDRef uuid);
/* Upper-case 8-4-4-4-12 form into `buffer` of at least 37 bytes. */
void OVUUIDGetString(OVUUIDRef uuid, char buffer[37]);
bool OVUUIDEqual(OVUUIDRef a, OVUUIDRef b);
/* Both return `uuid`; null is allowed and ignored. */
OVUUIDRef OVUUIDRetain(OVUUIDRef uuid);
void OVUUIDRelease(OVUUIDRef uuid);

/* The plug-in types and interfaces of this system. */
#define OV_IUNKNOWN_INTERFACE_ID "00000000-0000-0000-C000-000000000046"
#define OV_PREVIEW_GENERATOR_TYPE_ID "5E2D9680-5022-40FA-B806-43349622E5B9"
#define OV_PREVIEW_GENERATOR_CALLBACKS_INTERFACE_ID "865AF5E0-6D30-4345-951B-D37105754F2D"
#define OV_METADATA_IMPORTER_TYPE_ID "8B08C4BF-415B-11D8-B3F9-0003936726FC"
#define OV_METADATA_IMPORTER_INTERFACE_ID "6EBC27C4-899C-11D8-84AE-0003936726FC"

/* ---- Instances and factories */

/* The slots every interface table begins with. */
#define OV_IUNKNOWN_C_GUTS                                                            \
    void *_reserved;                                                                  \
    OVResult (*QueryInterface)(void *thisPointer, OVUUIDBytes iid, void **ppv);       \
    uint32_t (*AddRef)(void *thisPointer);                                            \
    uint32_t (*Release)(void *thisPointer)

typedef struct OVUnknownInterface {
    OV_IUNKNOWN_C_GUTS;
} OVUnknownInterface;

/* A factory: a new instance of `typeID` (holding one reference), or null when the
 * factory does not make that type. `allocator` is reserved and may be null. */
typedef void *(*OVPlugInFactoryFunction)(void *allocator, OVUUIDRef typeID);

/* Called by plug-ins as they make and destroy instances. */
void OVPlugInAddInstanceForFactory(OVUUIDRef factoryID);
void OVPlugInRemoveInstanceForFactory(OVUUIDRef factoryID);
/* The live instances of a factory (for hosts). */
uint32_t OVPlugInInstanceCountForFactory(OVUUIDRef factoryID);

/* ---- Attribute dictionaries (string keys, UTF-8 string values) */

typedef struct OVDictionary *OVDictionaryRef;
typedef struct OVDictionary *OVMutableDictionaryRef;

/* The text content of an indexed file. */
#define OV_ITEM_TEXT_CONTENT "OVItemTextContent"

OVMutableDictionaryRef OVDictionaryCreateMutable(void);
void OVDictionaryRelease(OVDictionaryRef dictionary);
/* Sets `key` to the `length` bytes of UTF-8 at `value` (copied). */
void OVDictionarySetString(OVMutableDictionaryRef dictionary, const char *key, const char *value, size_t length);
/* The value of `key` (valid until the key is set again or the dictionary is
 * released) and its length; null when the key is absent. */
const char *OVDictionaryGetString(OVDictionaryRef dictionary, const char *key, size_t *length);
size_t OVDictionaryGetCount(OVDictionaryRef dictionary);

/* ---- Preview requests */

typedef struct OVSize {
    double width;
    double height;
} OVSize;

/* The content type of RTF data. */
#define OV_CONTENT_TYPE_RTF "public.rtf"

/* Asked by a request whether its host has given up on it; `context` is the one
 * given when the request was made. */
typedef bool (*OVCancellationCheck)(void *context);

typedef struct OVThumbnailRequest *OVThumbnailRequestRef;
typedef struct OVPreviewRequest *OVPreviewRequestRef;

/* Host side: a request of the given maximum size. `check`, when not null, is
 * asked each time the plug-in asks whether the request is cancelled. */
OVThumbnailRequestRef OVThumbnailRequestCreate(OVSize maximumSize, OVCancellationCheck check, void *context);
void OVThumbnailRequestCancel(OVThumbnailRequestRef request);
void OVThumbnailRequestRelease(OVThumbnailRequestRef request);
/* The data set by the plug-in and its content type; null when nothing was set. */
const void *OVThumbnailRequestGetData(OVThumbnailRequestRef request, size_t *length, const char **contentType);

/* Plug-in side. */
bool OVThumbnailRequestIsCancelled(OVThumbnailRequestRef request);
OVSize OVThumbnailRequestGetMaximumSize(OVThumbnailRequestRef request);
/* Sets the thumbnail from data of `contentType` (copied); `properties` may be null. */
void OVThumbnailRequestSetThumbnailWithDataRepresentation(OVThumbnailRequestRef request, const void *data,
                                                          size_t length, const char *contentType,
                                                          OVDictionaryRef properties);

OVPreviewRequestRef OVPreviewRequestCreate(OVCancellationCheck check, void *context);
void OVPreviewRequestCancel(OVPreviewRequestRef request);
void OVPreviewRequestRelease(OVPreviewRequestRef request);
const void *OVPreviewRequestGetData(OVPreviewRequestRef request, size_t *length, const char **contentType);

bool OVPreviewRequestIsCancelled(OVPreviewRequestRef request);
void OVPreviewRequestSetDataRepresentation(OVPreviewRequestRef request, const void *data, size_t length,
                                           const char *contentType, OVDictionaryRef properties);

/* ---- The preview generator interface (OV_PREVIEW_GENERATOR_CALLBACKS_INTERFACE_ID) */

typedef struct OVPreviewGeneratorInterface {
    OV_IUNKNOWN_C_GUTS;
    /* `url` is a "file:" URL; `contentTypeUTI` the file's type identifier. */
    OVStatus (*GenerateThumbnailForURL)(void *thisInterface, OVThumbnailRequestRef thumbnail, const char *url,
                                        const char *contentTypeUTI, OVDictionaryRef options, OVSize maxSize);
    void (*CancelThumbnailGeneration)(void *thisInterface, OVThumbnailRequestRef thumbnail);
    OVStatus (*GeneratePreviewForURL)(void *thisInterface, OVPreviewRequestRef preview, const char *url,
                                      const char *contentTypeUTI, OVDictionaryRef options);
    void (*CancelPreviewGeneration)(void *thisInterface, OVPreviewRequestRef preview);
} OVPreviewGeneratorInterface;

/* ---- The metadata importer interface (OV_METADATA_IMPORTER_INTERFACE_ID) */

typedef struct OVMetadataImporterInterface {
    OV_IUNKNOWN_C_GUTS;
    /* Fills `attributes` for the file at `pathToFile` (UTF-8); true when it was read. */
    bool (*GetMetadataForFile)(void *thisInterface, OVMutableDictionaryRef attributes, const char *contentTypeUTI,
                               const char *pathToFile);
} OVMetadataImporterInterface;

#ifdef __cplusplus
}
#endif

#endif /* ORVANE_PLUGIN_H */
