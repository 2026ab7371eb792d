// The thumbnail entry: the RTF of the start of the document's text.
#include "previewer/model/PreviewerGeneration.h"
#include "previewer/QuickLookGeneratorPlugin.h"

using orvane::plugins::PreviewerGeneration;

extern "C" {

OVStatus GenerateThumbnailForURL(void *thisInterface, OVThumbnailRequestRef thumbnail, const char *url,
                                 const char *contentTypeUTI, OVDictionaryRef options, OVSize maxSize)
{
    // Nothing may unwind into the host: a failure (even running out of memory)
    // produces no thumbnail.
    try {
        const auto document = PreviewerGeneration::readDocument(url, contentTypeUTI);
        if (!document || OVThumbnailRequestIsCancelled(thumbnail))
            return OV_NO_ERR;
        const QByteArray rtf =
            PreviewerGeneration::rtfData(*document, PreviewerGeneration::MaximumThumbnailCharacters);
        if (!OVThumbnailRequestIsCancelled(thumbnail))
            OVThumbnailRequestSetThumbnailWithDataRepresentation(thumbnail, rtf.constData(), size_t(rtf.size()),
                                                                 OV_CONTENT_TYPE_RTF, nullptr);
    } catch (...) {
    }
    return OV_NO_ERR;
}

void CancelThumbnailGeneration(void *thisInterface, OVThumbnailRequestRef thumbnail)
{
    // Cancellation is noticed through the request's own checks.
}

} // extern "C"
