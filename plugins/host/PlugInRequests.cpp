// The requests a preview generator fills: a cancellation flag (set by the host,
// or answered by the host's check each time it is asked) and the data the
// generator sets, with its content type.
#include "OrvanePlugIn.h"

#include <atomic>
#include <mutex>
#include <string>

namespace {

// Shared by both request kinds: the cancellation state is an atomic flag read without the lock,
// while the data, its content type and whether any was set are kept under m_mutex.
class Request {
public:
    Request(OVCancellationCheck check, void *context) : m_check(check), m_context(context) {}

    void cancel() { m_cancelled.store(true, std::memory_order_release); }

    bool isCancelled()
    {
        if (m_cancelled.load(std::memory_order_acquire))
            return true;
        // The host's check is asked only while the flag is still clear; one true answer sets the
        // flag, so later calls return true without asking again.
        if (m_check && m_check(m_context))
            cancel();
        return m_cancelled.load(std::memory_order_acquire);
    }

    void setData(const void *data, size_t length, const char *contentType)
    {
        // Null data is refused only when a length is given; each accepted call replaces the
        // earlier data and content type, and a null content type is stored as an empty one.
        if (!data && length)
            return;
        std::lock_guard lock(m_mutex);
        m_data.assign(static_cast<const char *>(data), length);
        m_contentType = contentType ? contentType : "";
        m_hasData = true;
    }

    const void *data(size_t *length, const char **contentType)
    {
        std::lock_guard lock(m_mutex);
        if (length)
            *length = m_hasData ? m_data.size() : 0;
        if (contentType)
            *contentType = m_hasData ? m_contentType.c_str() : nullptr;
        return m_hasData ? m_data.data() : nullptr;
    }

private:
    OVCancellationCheck m_check;
    void *m_context;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    bool m_hasData = false;
    std::string m_data;
    std::string m_contentType;
};

} // namespace

// The maximum size is fixed at creation and only read back afterwards.
struct OVThumbnailRequest : Request {
    OVThumbnailRequest(OVSize size, OVCancellationCheck check, void *context) : Request(check, context), maximumSize(size)
    {
    }
    const OVSize maximumSize;
};

struct OVPreviewRequest : Request {
    using Request::Request;
};

namespace {

// A null request reads as one with no data, with the out-parameters cleared the same way.
const void *dataOf(Request *request, size_t *length, const char **contentType)
{
    if (request)
        return request->data(length, contentType);
    if (length)
        *length = 0;
    if (contentType)
        *contentType = nullptr;
    return nullptr;
}

} // namespace

extern "C" {

OV_PLUGIN_EXPORT OVThumbnailRequestRef OVThumbnailRequestCreate(OVSize maximumSize, OVCancellationCheck check,
                                                                void *context)
{
    // The request lives until OVThumbnailRequestRelease deletes it; check and context are kept as
    // given and passed back on each cancellation query.
    return new OVThumbnailRequest(maximumSize, check, context);
}

OV_PLUGIN_EXPORT void OVThumbnailRequestCancel(OVThumbnailRequestRef request)
{
    if (request)
        request->cancel();
}

OV_PLUGIN_EXPORT void OVThumbnailRequestRelease(OVThumbnailRequestRef request) { delete request; }

OV_PLUGIN_EXPORT const void *OVThumbnailRequestGetData(OVThumbnailRequestRef request, size_t *length,
                                                       const char **contentType)
{
    return dataOf(request, length, contentType);
}

OV_PLUGIN_EXPORT bool OVThumbnailRequestIsCancelled(OVThumbnailRequestRef request)
{
    // A null request counts as cancelled, so a plug-in given none stops its work.
    return !request || request->isCancelled();
}

OV_PLUGIN_EXPORT OVSize OVThumbnailRequestGetMaximumSize(OVThumbnailRequestRef request)
{
    // A null request gives a size of 0 by 0.
    return request ? request->maximumSize : OVSize{0, 0};
}

OV_PLUGIN_EXPORT void OVThumbnailRequestSetThumbnailWithDataRepresentation(OVThumbnailRequestRef request,
                                                                           const void *data, size_t length,
                                                                           const char *contentType,
                                                                           OVDictionaryRef properties)
{
    if (request)
        request->setData(data, length, contentType);
}

OV_PLUGIN_EXPORT OVPreviewRequestRef OVPreviewRequestCreate(OVCancellationCheck check, void *context)
{
    // The same ownership as a thumbnail request, with no size.
    return new OVPreviewRequest(check, context);
}

OV_PLUGIN_EXPORT void OVPreviewRequestCancel(OVPreviewRequestRef request)
{
    if (request)
        request->cancel();
}

OV_PLUGIN_EXPORT void OVPreviewRequestRelease(OVPreviewRequestRef request) { delete request; }

OV_PLUGIN_EXPORT const void *OVPreviewRequestGetData(OVPreviewRequestRef request, size_t *length,
                                                     const char **contentType)
{
    return dataOf(request, length, contentType);
}

OV_PLUGIN_EXPORT bool OVPreviewRequestIsCancelled(OVPreviewRequestRef request)
{
    // As for thumbnails, a null request is reported as cancelled.
    return !request || request->isCancelled();
}

OV_PLUGIN_EXPORT void OVPreviewRequestSetDataRepresentation(OVPreviewRequestRef request, const void *data,
                                                            size_t length, const char *contentType,
                                                            OVDictionaryRef properties)
{
    if (request)
        request->setData(data, length, contentType);
}

} // extern "C"
