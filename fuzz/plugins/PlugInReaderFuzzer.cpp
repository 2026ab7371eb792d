// Feeds arbitrary bytes to the plug-ins' document reader, as the previewer
// builds it, then makes the RTF it would hand over. The first byte chooses what
// the bytes are: the whole package archive, its "text.plist" or its
// "contents.plist" (the other entries valid). Reading must neither crash nor
// hang, whatever tags the text claims to hold.
#include "document/DocumentPackage.h"
#include "document/ZipWrapper.h"
#include "previewer/model/PreviewerGeneration.h"
#include "previewer/model/PreviewerTextDecoder.h"
#include "tags/TextArchiver.h"

#include <cstdint>

using namespace orvane;

namespace {

QByteArray validMetadata()
{
    return *DocumentPackage::metadataDictionary({QStringLiteral("fuzz"), QStringLiteral("1")},
                                                QDateTime::currentDateTimeUtc())
                .toXml();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const auto decoder = std::make_shared<const plugins::PreviewerTextDecoder>();
    static const QByteArray metadata = validMetadata();
    static const QByteArray text = TextArchiver::archivedText(platform::AttributedString(QStringLiteral("Hello")));
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    plugins::Document document(decoder);
    std::shared_ptr<platform::FileWrapper> package;
    switch (data[0] % 3) {
    case 0:
        package = ZipWrapper::fromData(bytes);
        break;
    case 1:
    case 2: {
        platform::FileWrapperMap children;
        children[DocumentPackage::ContentsEntry] =
            platform::FileWrapper::regularFileWithContents(data[0] % 3 == 2 ? bytes : metadata);
        children[DocumentPackage::TextEntry] =
            platform::FileWrapper::regularFileWithContents(data[0] % 3 == 1 ? bytes : text);
        package = platform::FileWrapper::directoryWithFileWrappers(children);
        break;
    }
    }
    if (package && document.readPackageContents(*package, nullptr))
        plugins::PreviewerGeneration::rtfData(document, plugins::PreviewerGeneration::MaximumThumbnailCharacters);
    return 0;
}
