// Any bytes given to the RTF reader: it must return text or an error, never crash,
// hang or grow the text beyond the input; what it reads must write and read back.
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace orvane::platform;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto text = RtfReader::read(input);
    if (!text)
        return 0;
    if (text->length() > uint64_t(size))
        std::abort();
    const auto again = RtfReader::read(RtfWriter::write(*text));
    if (!again || again->string().size() > text->string().size() + 1)
        std::abort();
    return 0;
}
