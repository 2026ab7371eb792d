#pragma once
// The support server's protocol, apart from the network: two HTTPS POST form
// requests ("support/contact/request" asks for a ticket, "support/contact" sends
// the message with the ticket and its digest), each answered by an XML property
// list {"header": {"status", "status_string"}, "data": {…}} sent as "text/xml".
//
// A reply is outside input: whatever its type or shape, reading it gives either
// the outcome or the error of code 2, never more.
#include "ContactSupportMessage.h"
#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane {

class ContactSupportProtocol {
public:
    static inline const QString ErrorDomain = QStringLiteral("__ContactSupportErrorDomain");
    /// Errors of the network layer (refused connection, time-out, refused
    /// certificate): the network's own code and text.
    static inline const QString NetworkErrorDomain = QStringLiteral("NetworkErrorDomain");
    static inline const QString TicketRequestPath = QStringLiteral("support/contact/request");
    static inline const QString MessageRequestPath = QStringLiteral("support/contact");
    static inline const QString RequestContentType = QStringLiteral("application/x-www-form-urlencoded");
    static inline const QString ReplyMIMEType = QStringLiteral("text/xml");
    static constexpr int RequestTimeoutMs = 30000;
    /// Replies are a few hundred bytes; a longer one is not a reply of the server.
    static constexpr qint64 MaximumReplySize = 1024 * 1024;

    enum Code : int64_t {
        /// No connection could be made for a request.
        CannotConnect = 1,
        /// The reply does not follow the reply format.
        InvalidReply = 2,
    };

    /// The parts of a request besides the message.
    struct Sender {
        QString appID;
        QString appVersion;
        /// Empty when the machine has no identifier.
        QString machineID;
    };

    /// "Can't create connection to server".
    static platform::Error cannotConnectError();
    /// "Received data has invalid format or is corrupted".
    static platform::Error invalidReplyError();

    /// application/x-www-form-urlencoded: UTF-8 bytes; letters, digits and "*-._"
    /// as they are, space as "+", every other byte as "%XX".
    static QByteArray formEncoded(const QString &value);
    /// app_id, app_version, machine_id, subject, body, email, [cc], diagnostics.
    static QByteArray ticketRequestBody(const Sender &sender, const ContactSupportMessage &message);
    /// As the ticket request, with ticket and ticket_crypt after machine_id.
    static QByteArray messageRequestBody(const Sender &sender, const ContactSupportMessage &message,
                                         const QString &ticket, const QString &ticketDigest);
    /// md5hex(md5hex(prefix + ticket + suffix)) as 32 lower-case hexadecimal
    /// digits; null for a null ticket.
    static QString cryptedTicketForTicket(const QString &ticket, const QString &keyPrefix, const QString &keySuffix);

    /// The outcome of one reply.
    struct Reply {
        /// None when the reply says success.
        std::optional<platform::Error> error;
        /// The ticket of a successful ticket reply.
        QString ticket;
    };
    /// Reads a reply of the ticket request (`ticketPhase`) or of the message
    /// request: its MIME type (the content type without parameters) must be
    /// exactly "text/xml" and its body a property list holding a dictionary
    /// with a "header" dictionary holding "status" (a number, or a text holding
    /// an integer) and "status_string" (a text). A status other than 200 gives
    /// the error of that code with the status text; with 200 the reply needs a
    /// "data" dictionary, holding a text "ticket" in the ticket phase.
    static Reply readReply(const QString &contentType, const QByteArray &body, bool ticketPhase);
    /// The integer value of a status text: leading white space, an optional
    /// sign, then the digits up to the first other character; 0 without digits.
    static qint64 integerValueOfText(const QString &text);

private:
    static QByteArray commonFields(const Sender &sender);
    static QByteArray messageFields(const ContactSupportMessage &message);
};

} // namespace orvane
