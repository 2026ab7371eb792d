// An RTFD folder made from arbitrary bytes: "TXT.rtf" and up to a few attachment
// files, with names and contents from the input. Reading it, with or without
// attachments, must give text or an error, never crash or hang.
//
// Input: for each file, one byte of name length, the name, two bytes of content
// length (big-endian) and the content; the first file is "TXT.rtf" unless its
// name is given.
#include "platform/foundation/FileWrapper.h"
#include "platform/text/RtfdPackage.h"
#include "support/FuzzSupport.h"

using namespace orvane::platform;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orvane::fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FileWrapperMap files;
    size_t at = 0;
    for (int index = 0; index < 8 && at < size; ++index) {
        const size_t nameLength = data[at++];
        if (nameLength > size - at)
            break;
        QString name = QString::fromUtf8(reinterpret_cast<const char *>(data + at), qsizetype(nameLength));
        at += nameLength;
        if (index == 0 && name.isEmpty())
            name = RtfdPackage::TextFileName;
        if (size - at < 2)
            break;
        const size_t length = std::min<size_t>(size_t(data[at]) << 8 | data[at + 1], size - at - 2);
        at += 2;
        files[name] = FileWrapper::regularFileWithContents(
            QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(length)));
        at += length;
    }
    const auto folder = FileWrapper::directoryWithFileWrappers(files);
    RtfdPackage::read(*folder, false);
    RtfdPackage::read(*folder, true);
    return 0;
}
