// Any bytes opened as attributed text of an unknown format: the detected format
// decides the reader, and reading must give text or an error, never crash or
// hang; reading in the detected format gives the same as reading automatically.
#include "platform/text/AttributedStringReader.h"
#include "support/FuzzSupport.h"

using namespace orvane::platform;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orvane::fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = orvane::fuzz::bytes(data, size);
    const AttributedStringReader::Format format = AttributedStringReader::detectFormat(input);
    const auto automatic = AttributedStringReader::read(input);
    const auto given = AttributedStringReader::read(input, format);
    ORVANE_FUZZ_CHECK(bool(automatic) == bool(given));
    ORVANE_FUZZ_CHECK(!automatic || automatic->string() == given->string());
    return 0;
}
