// Any bytes given to the HTML import: it must give text or an error, never
// crash, hang or load anything.
#include "platform/text/HtmlImport.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orvane::fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = orvane::fuzz::bytes(data, size);
    orvane::platform::HtmlImport::looksLikeHtml(input);
    orvane::platform::HtmlImport::read(input);
    return 0;
}
