// Any bytes decoded as plain text: the encoding found must decode without a
// crash, and the head decoded for recognising a format must be the beginning of
// the whole text.
#include "platform/text/PlainTextCodec.h"
#include "support/FuzzSupport.h"

using namespace orvane::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = orvane::fuzz::bytes(data, size);
    PlainTextCodec::Encoding encoding;
    const QString text = PlainTextCodec::decode(input, &encoding);
    qsizetype mark = 0;
    ORVANE_FUZZ_CHECK(PlainTextCodec::detectEncoding(input, &mark) == encoding && mark >= 0 && mark <= 4);
    ORVANE_FUZZ_CHECK(text.size() <= input.size());
    const QString head = PlainTextCodec::decodeHead(input, 64);
    ORVANE_FUZZ_CHECK(text.startsWith(head));
    return 0;
}
