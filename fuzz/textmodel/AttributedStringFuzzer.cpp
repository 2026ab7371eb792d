// Decoding attributed text from arbitrary bytes must never crash, hang or allocate
// without bound; what decodes must survive the usual walks and be writable again.
#include "platform/foundation/AttributedStringCoding.h"

#include <QByteArray>

#include <cstdint>

using namespace orvane::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto text = AttributedStringCoding::unarchive(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!text)
        return 0;
    uint64_t covered = 0;
    text->enumerateAttributes(Range{0, text->length()}, AttributedString::Reverse,
                              [&](const Attributes &, Range range, bool &) { covered += range.length; });
    if (covered != text->length())
        __builtin_trap();
    const QByteArray again = AttributedStringCoding::archivedData(*text);
    if (!again.isEmpty() && !AttributedStringCoding::unarchive(again))
        __builtin_trap();
    return 0;
}
