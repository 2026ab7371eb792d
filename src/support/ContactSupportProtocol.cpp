/*
 * Defines the wire format of the support exchange: form-encoded request bodies sharing a sender
 * part, the ticket digest, and the reading of property-list replies into a ticket or an error.
 * readReply accepts only the reply MIME type, a dictionary whose header holds status and
 * status_string and, for status 200, a data dictionary; anything else becomes the invalid-reply
 * error.
 */
#include "ContactSupportProtocol.h"

#include "Digests.h"
#include "platform/foundation/PropertyList.h"

#include <cmath>
#include <limits>

namespace orvane {

using platform::Error;
using platform::PropertyList;

Error ContactSupportProtocol::cannotConnectError()
{
    return Error(ErrorDomain, CannotConnect, QStringLiteral("Can't create connection to server"));
}

Error ContactSupportProtocol::invalidReplyError()
{
    return Error(ErrorDomain, InvalidReply, QStringLiteral("Received data has invalid format or is corrupted"));
}

// Unlike the mail fallback's encoding it keeps "*", turns a space into "+" and encodes "~", so "a
// b~" becomes "a+b%7E".
QByteArray ContactSupportProtocol::formEncoded(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = value.toUtf8();
    QByteArray encoded;
    encoded.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            encoded.append(char(c));
        } else if (c == ' ') {
            encoded.append('+');
        } else {
            encoded.append('%');
            encoded.append(hex[c >> 4]);
            encoded.append(hex[c & 0xF]);
        }
    }
    return encoded;
}

QByteArray ContactSupportProtocol::commonFields(const Sender &sender)
{
    return "app_id=" + formEncoded(sender.appID) + "&app_version=" + formEncoded(sender.appVersion) +
           "&machine_id=" + formEncoded(sender.machineID);
}

QByteArray ContactSupportProtocol::messageFields(const ContactSupportMessage &message)
{
    // "email" is always sent, "cc" repeats it only when the user asked for a copy, and diagnostics
    // come last.
    QByteArray fields = "&subject=" + formEncoded(message.subject) + "&body=" + formEncoded(message.body) +
                        "&email=" + formEncoded(message.userEmail);
    if (message.doSendCopyToUser)
        fields += "&cc=" + formEncoded(message.userEmail);
    fields += "&diagnostics=" + formEncoded(message.diagnosticsInfo);
    return fields;
}

QByteArray ContactSupportProtocol::ticketRequestBody(const Sender &sender, const ContactSupportMessage &message)
{
    return commonFields(sender) + messageFields(message);
}

QByteArray ContactSupportProtocol::messageRequestBody(const Sender &sender, const ContactSupportMessage &message,
                                                      const QString &ticket, const QString &ticketDigest)
{
    // The ticket fields sit between the sender fields and the message fields.
    return commonFields(sender) + "&ticket=" + formEncoded(ticket) + "&ticket_crypt=" + formEncoded(ticketDigest) +
           messageFields(message);
}

QString ContactSupportProtocol::cryptedTicketForTicket(const QString &ticket, const QString &keyPrefix,
                                                       const QString &keySuffix)
{
    // A null ticket gives a null digest, whereas an empty ticket is still hashed.
    if (ticket.isNull())
        return {};
    const QString filled = keyPrefix + ticket + keySuffix;
    // md5HexString is applied twice: the second time to the hex text of the first hash of prefix,
    // ticket and suffix.
    return md5HexString(md5HexString(filled.toUtf8()).toUtf8());
}

qint64 ContactSupportProtocol::integerValueOfText(const QString &text)
{
    qsizetype i = 0;
    // Skips leading white space, takes an optional sign, then decimal digits up to the first other
    // character; "  -42abc" gives -42 and text without digits gives 0.
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Overflow is caught before multiplying: with value above (max − digit) / 10 the next step
        // would pass qint64's maximum, so the result saturates at max, or at min when negative.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

namespace {

/// The integer value of a status: numbers (reals truncated, out-of-range ones
/// saturated), booleans and texts; none for any other type.
std::optional<qint64> statusValue(const PropertyList &status)
{
    switch (status.type()) {
    case PropertyList::Type::Integer:
        return status.toInteger();
    case PropertyList::Type::Boolean:
        return status.toBool() ? 1 : 0;
    case PropertyList::Type::Real: {
        // NaN counts as 0 and values past about ±9.2e18, just inside qint64's range, saturate; the
        // rest truncate toward zero, so a status of 199.9 reads as 199, not 200.
        const double value = status.toReal();
        if (std::isnan(value))
            return 0;
        if (value >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (value <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(value);
    }
    case PropertyList::Type::String:
        return ContactSupportProtocol::integerValueOfText(status.toString());
    default:
        return std::nullopt;
    }
}

} // namespace

ContactSupportProtocol::Reply ContactSupportProtocol::readReply(const QString &contentType, const QByteArray &body,
                                                               bool ticketPhase)
{
    Reply invalid;
    invalid.error = invalidReplyError();
    // Parameters after ";" are dropped and case is ignored: "Text/Foo; charset=utf-8" is compared
    // as "text/foo".
    const QString mimeType = contentType.section(u';', 0, 0).trimmed().toLower();
    if (mimeType != ReplyMIMEType || body.size() > MaximumReplySize)
        return invalid;
    const std::optional<PropertyList> plist = PropertyList::fromBytes(body);
    if (!plist || !plist->isDictionary())
        return invalid;
    const PropertyList header = plist->value(QStringLiteral("header"));
    // Both header keys must exist even on success, though status_string is read only for a status
    // other than 200.
    if (!header.isDictionary() || !header.contains(QStringLiteral("status")) ||
        !header.contains(QStringLiteral("status_string")))
        return invalid;
    const std::optional<qint64> status = statusValue(header.value(QStringLiteral("status")));
    if (!status)
        return invalid;
    Reply reply;
    // Any other status becomes an error in ErrorDomain with that status as its code and
    // status_string as its text; a status_string that is not text makes the reply invalid.
    if (*status != 200) {
        const PropertyList statusString = header.value(QStringLiteral("status_string"));
        if (!statusString.isString())
            return invalid;
        reply.error = Error(ErrorDomain, *status, statusString.toString());
        return reply;
    }
    const PropertyList data = plist->value(QStringLiteral("data"));
    if (!data.isDictionary())
        return invalid;
    if (ticketPhase) {
        const PropertyList ticket = data.value(QStringLiteral("ticket"));
        if (!ticket.isString())
            return invalid;
        reply.ticket = ticket.toString();
        if (reply.ticket.isNull()) // an empty ticket is still a ticket
            reply.ticket = QStringLiteral("");
    }
    // A successful message-phase reply returns no error and a null ticket.
    return reply;
}

} // namespace orvane
