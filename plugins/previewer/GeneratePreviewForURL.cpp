// The preview entry: the RTF of the whole text.
#include "previewer/model/PreviewerGeneration.h"
#include "previewer/QuickLookGeneratorPlugin.h"

#include <limits>

using orvane::plugins::PreviewerGeneration;

extern "C" {

OVStatus GeneratePreviewForURL(void *thisInterface, OVPreviewRequestRef preview, const char *url,
                               const char *contentTypeUTI, OVDictionaryRef options)
{
    // Any thrown failure is swallowed and the call still reports success, with no preview set.
    try {
        const auto document = PreviewerGeneration::readDocument(url, contentTypeUTI);
        // An unreadable file or a cancelled request is no error for the host; cancellation is
        // checked again after the RTF conversion.
        if (!document || OVPreviewRequestIsCancelled(preview))
            return OV_NO_ERR;
        // The largest uint64 leaves the text uncut: the whole of it is converted.
        const QByteArray rtf = PreviewerGeneration::rtfData(*document, std::numeric_limits<uint64_t>::max());
        if (!OVPreviewRequestIsCancelled(preview))
            OVPreviewRequestSetDataRepresentation(preview, rtf.constData(), size_t(rtf.size()), OV_CONTENT_TYPE_RTF,
                                                  nullptr);
    } catch (...) {
    }
    return OV_NO_ERR;
}

void CancelPreviewGeneration(void *thisInterface, OVPreviewRequestRef preview)
{
    // Cancellation is noticed through the request's own checks.
}

} // extern "C"
