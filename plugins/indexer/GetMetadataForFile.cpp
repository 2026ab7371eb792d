// The import entry: the document's plain text as the file's text content.
#include "indexer/MetadataImporterPlugin.h"

#include "model/Document.h"
#include "model/TaglessTextDecoder.h"

#include <QUrl>

using orvane::plugins::Document;
using orvane::plugins::TaglessTextDecoder;

extern "C" {

bool GetMetadataForFile(void *thisInterface, OVMutableDictionaryRef attributes, const char *contentTypeUTI,
                        const char *pathToFile)
{
    if (!attributes || !pathToFile)
        return false;
    // Nothing may unwind into the host: a failure (even running out of memory)
    // imports nothing.
    try {
        static const auto decoder = std::make_shared<const TaglessTextDecoder>();
        Document document(decoder);
        orvane::platform::Error error;
        const bool ok = document.readFromUrl(QUrl::fromLocalFile(QString::fromUtf8(pathToFile)),
                                             QString::fromUtf8(contentTypeUTI), &error);
        if (ok && error.isNull()) {
            const QByteArray text = document.textStorage().string().toUtf8();
            OVDictionarySetString(attributes, OV_ITEM_TEXT_CONTENT, text.constData(), size_t(text.size()));
        }
        return ok;
    } catch (...) {
        return false;
    }
}

} // extern "C"
