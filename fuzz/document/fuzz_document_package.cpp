// Feeds arbitrary bytes to the document package decoder as one of its entries
// (chosen by the first byte) of an archive whose metadata are valid, so that the
// keyed-archive decoders of the templates, tag values, text and editor state all
// see hostile data. Decoding must neither crash nor hang.
#include "document/DocumentPackage.h"
#include "document/DocumentPackageReader.h"
#include "platform/foundation/FileWrapper.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const QString entries[] = {DocumentPackage::TemplatesEntry, DocumentPackage::TagInstancesEntry,
                                      DocumentPackage::TextEntry, DocumentPackage::SettingsEntry};
    const QString &entry = entries[data[0] % 4];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    static const QByteArray metadata =
        *DocumentPackage::metadataDictionary({QStringLiteral("fuzz"), QStringLiteral("1")},
                                             QDateTime::currentDateTimeUtc())
             .toXml();
    platform::FileWrapperMap children;
    children[DocumentPackage::ContentsEntry] = platform::FileWrapper::regularFileWithContents(metadata);
    children[entry] = platform::FileWrapper::regularFileWithContents(bytes);
    const auto package = platform::FileWrapper::directoryWithFileWrappers(children);
    DocumentPackageReader::decodeEntries(*package, QStringLiteral("fuzz"), nullptr);
    return 0;
}
