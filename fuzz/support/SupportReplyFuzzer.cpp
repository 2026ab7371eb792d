// A support server's reply is outside input: whatever its bytes, reading it gives
// either an outcome or the invalid-reply error, never a crash.
#include "support/ContactSupportProtocol.h"

#include <cstdint>
#include <cstdlib>

using orvane::ContactSupportProtocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the phase and the content type.
    const bool ticketPhase = data[0] & 1;
    const QString contentType = (data[0] & 2) ? QStringLiteral("text/xml; charset=utf-8") : QStringLiteral("text/xml");
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const ContactSupportProtocol::Reply reply = ContactSupportProtocol::readReply(contentType, body, ticketPhase);
    if (reply.error && reply.error->domain != ContactSupportProtocol::ErrorDomain)
        std::abort();
    if (!reply.error && ticketPhase && reply.ticket.isNull())
        std::abort();
    return 0;
}
