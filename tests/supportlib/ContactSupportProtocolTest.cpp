// The support protocol apart from the network: the request forms, the ticket
// digest and the reading of replies of any shape.
#include "app/InstallationSettings.h"
#include "platform/foundation/PropertyList.h"
#include "support/ContactSupportMail.h"
#include "support/ContactSupportProtocol.h"
#include "support/SupportServerSettings.h"

#include <QCryptographicHash>
#include <QUrlQuery>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace orvane::test {
namespace {

using platform::PropertyList;
using P = ContactSupportProtocol;

// The body mixes form delimiters, a space, a newline, an accented letter, a plus and a percent, so
// every encoding case shows in the request bodies. cc sets the copy-to-user flag.
ContactSupportMessage sampleMessage(bool cc)
{
    ContactSupportMessage message;
    message.subject = QStringLiteral("Orvane in-app user query");
    message.body = QStringLiteral("a&b=c d\n\u00e9+%");
    message.doSendCopyToUser = cc;
    message.diagnosticsInfo = QStringLiteral("Date: x\n\n");
    message.userFullName = QStringLiteral("Anna Smith");
    message.userCompanyName = QStringLiteral("Acme");
    message.userEmail = QStringLiteral("anna@example.com");
    return message;
}

// Letters, digits and * - . _ stay as they are, and a space becomes +. Every other UTF-8 byte
// becomes upper-case %XX, so é gives %C3%A9. A null string gives empty bytes.
TEST(ContactSupportProtocol, FormEncodingKeepsOnlyTheSafeCharacters)
{
    EXPECT_EQ(P::formEncoded(QStringLiteral("aZ09*-._")), QByteArray("aZ09*-._"));
    EXPECT_EQ(P::formEncoded(QStringLiteral("a b")), QByteArray("a+b"));
    EXPECT_EQ(P::formEncoded(QStringLiteral("&=+%~/\n")), QByteArray("%26%3D%2B%25%7E%2F%0A"));
    EXPECT_EQ(P::formEncoded(QStringLiteral("\u00e9\u20ac")), QByteArray("%C3%A9%E2%82%AC"));
    EXPECT_EQ(P::formEncoded(QString()), QByteArray());
}

// Fields come in a fixed order: sender fields, then ticket and ticket_crypt (message only),
// subject, body, email, cc only when the copy is asked for, and diagnostics. The user's full name
// and company go into neither body.
TEST(ContactSupportProtocol, RequestBodiesCarryTheFieldsInOrder)
{
    const P::Sender sender{QStringLiteral("com.quillfen.orvane"), QStringLiteral("1.0"), QStringLiteral("33001107B5225544")};
    EXPECT_EQ(P::ticketRequestBody(sender, sampleMessage(false)),
              QByteArray("app_id=com.quillfen.orvane&app_version=1.0&machine_id=33001107B5225544"
                         "&subject=Orvane+in-app+user+query&body=a%26b%3Dc+d%0A%C3%A9%2B%25"
                         "&email=anna%40example.com&diagnostics=Date%3A+x%0A%0A"));
    EXPECT_EQ(P::messageRequestBody(sender, sampleMessage(true), QStringLiteral("T 1"), QStringLiteral("abc")),
              QByteArray("app_id=com.quillfen.orvane&app_version=1.0&machine_id=33001107B5225544"
                         "&ticket=T+1&ticket_crypt=abc"
                         "&subject=Orvane+in-app+user+query&body=a%26b%3Dc+d%0A%C3%A9%2B%25"
                         "&email=anna%40example.com&cc=anna%40example.com&diagnostics=Date%3A+x%0A%0A"));
}

// The digest is the hex MD5 of the hex MD5 of prefix + ticket + suffix in UTF-8, giving 32
// lower-case hex characters. A null ticket gives a null string, not a digest of the key parts
// alone.
TEST(ContactSupportProtocol, TicketDigestIsMd5OfMd5OfTheFilledTemplate)
{
    const QString prefix = QStringLiteral("A1b2C3d4E5f6G7h8I9j0K1l2");
    const QString suffix = QStringLiteral("Zz9Yy8Xx7Ww6Vv5Uu4Tt3Ss2");
    const QByteArray inner =
        QCryptographicHash::hash((prefix + QStringLiteral("ticket-42") + suffix).toUtf8(), QCryptographicHash::Md5)
            .toHex();
    const QString expected = QString::fromLatin1(QCryptographicHash::hash(inner, QCryptographicHash::Md5).toHex());
    EXPECT_EQ(P::cryptedTicketForTicket(QStringLiteral("ticket-42"), prefix, suffix), expected);
    EXPECT_EQ(P::cryptedTicketForTicket(QStringLiteral("ticket-42"), prefix, suffix).size(), 32);
    EXPECT_TRUE(P::cryptedTicketForTicket(QString(), prefix, suffix).isNull());
}

// Serialises a top-level dictionary as the server would send it. The dereference assumes
// serialising these test values succeeds.
QByteArray replyBytes(const PropertyList::Dictionary &top, PropertyList::Format format = PropertyList::Format::Xml)
{
    return *PropertyList::fromDictionary(top).toBytes(format);
}

// Builds the shape header{status, status_string} plus data. A none value leaves its key out of the
// header, which is how the cases without status or status text are made.
PropertyList::Dictionary reply(const PropertyList &status, const PropertyList &statusString,
                               const PropertyList::Dictionary &data = {})
{
    PropertyList::Dictionary header;
    if (!status.isNone())
        header.insert(QStringLiteral("status"), status);
    if (!statusString.isNone())
        header.insert(QStringLiteral("status_string"), statusString);
    return {{QStringLiteral("header"), PropertyList::fromDictionary(header)},
            {QStringLiteral("data"), PropertyList::fromDictionary(data)}};
}

// The data of a successful ticket reply: a string ticket.
const PropertyList::Dictionary ticketData{{QStringLiteral("ticket"), PropertyList::fromString(QStringLiteral("T-1"))}};

TEST(ContactSupportProtocol, ValidRepliesAndServerRefusals)
{
    const PropertyList ok = PropertyList::fromString(QStringLiteral("OK"));
    // The last argument selects the ticket phase, in which data must hold a string ticket.
    P::Reply read = P::readReply(QStringLiteral("text/xml"), replyBytes(reply(PropertyList::fromInteger(200), ok, ticketData)), true);
    EXPECT_FALSE(read.error);
    EXPECT_EQ(read.ticket, QStringLiteral("T-1"));
    // Parameters of the content type do not change its MIME type; binary lists are lists too.
    read = P::readReply(QStringLiteral("text/xml; charset=utf-8"),
                        replyBytes(reply(PropertyList::fromString(QStringLiteral("200")), ok, ticketData),
                                   PropertyList::Format::Binary),
                        true);
    EXPECT_FALSE(read.error);
    // The message reply needs "data" but no ticket.
    read = P::readReply(QStringLiteral("text/xml"), replyBytes(reply(PropertyList::fromInteger(200), ok)), false);
    EXPECT_FALSE(read.error);
    // An empty ticket is a ticket.
    read = P::readReply(QStringLiteral("text/xml"),
                        replyBytes(reply(PropertyList::fromInteger(200), ok,
                                         {{QStringLiteral("ticket"), PropertyList::fromString(QString())}})),
                        true);
    EXPECT_FALSE(read.error);
    // The ticket is an empty but non-null string, so callers can tell it apart from no ticket.
    EXPECT_FALSE(read.ticket.isNull());

    // Statuses other than 200 are refusals, and their codes are read leniently. An integer counts
    // as is, and a string by its leading number after spaces (" 503 busy" gives 503). Text with no
    // number gives 0, and 404.9 gives 404. A number too big for 64 bits is clamped to the largest
    // qint64. The status_string becomes the error description.
    const struct {
        PropertyList status;
        int64_t code;
    } refusals[] = {
        {PropertyList::fromInteger(403), 403},
        {PropertyList::fromString(QStringLiteral(" 503 busy")), 503},
        {PropertyList::fromString(QStringLiteral("nonsense")), 0},
        {PropertyList::fromReal(404.9), 404},
        {PropertyList::fromInteger(-1), -1},
        {PropertyList::fromString(QStringLiteral("99999999999999999999")), std::numeric_limits<qint64>::max()},
    };
    for (const auto &refusal : refusals) {
        read = P::readReply(QStringLiteral("text/xml"),
                            replyBytes(reply(refusal.status, PropertyList::fromString(QStringLiteral("Forbidden")))),
                            true);
        ASSERT_TRUE(read.error);
        EXPECT_EQ(read.error->domain, P::ErrorDomain);
        EXPECT_EQ(read.error->code, refusal.code);
        EXPECT_EQ(read.error->description, QStringLiteral("Forbidden"));
    }
}

// Any other shape fails with the single InvalidReply code, never a refusal code. The MIME type
// must be exactly text/xml, and the body must parse with a dictionary at the top. Header and data
// must be dictionaries, even in the message phase. Status must be a number or text, not an array
// or a date. status_string must be text, even on a refusal. The ticket phase needs a string
// ticket. A body over MaximumReplySize fails.
TEST(ContactSupportProtocol, EveryOtherShapeIsAnInvalidReply)
{
    const PropertyList ok = PropertyList::fromString(QStringLiteral("OK"));
    const PropertyList s200 = PropertyList::fromInteger(200);
    const struct {
        const char *name;
        QString contentType;
        QByteArray body;
        bool ticketPhase;
    } cases[] = {
        {"wrong MIME type", QStringLiteral("application/xml"), replyBytes(reply(s200, ok, ticketData)), true},
        {"no content type", QString(), replyBytes(reply(s200, ok, ticketData)), true},
        {"text/xml-ish", QStringLiteral("text/xmlx"), replyBytes(reply(s200, ok, ticketData)), true},
        {"empty body", QStringLiteral("text/xml"), QByteArray(), true},
        {"HTML body", QStringLiteral("text/xml"), "<html><body>Bad gateway</body></html>", true},
        {"truncated list", QStringLiteral("text/xml"), replyBytes(reply(s200, ok, ticketData)).left(60), true},
        {"array at the top", QStringLiteral("text/xml"),
         *PropertyList::fromArray({s200}).toXml(), true},
        {"header not a dictionary", QStringLiteral("text/xml"),
         replyBytes({{QStringLiteral("header"), ok}, {QStringLiteral("data"), PropertyList::fromDictionary(ticketData)}}), true},
        {"no status", QStringLiteral("text/xml"), replyBytes(reply({}, ok, ticketData)), true},
        {"no status text", QStringLiteral("text/xml"), replyBytes(reply(s200, {}, ticketData)), true},
        {"status an array", QStringLiteral("text/xml"), replyBytes(reply(PropertyList::fromArray({s200}), ok, ticketData)), true},
        {"status a date", QStringLiteral("text/xml"),
         replyBytes(reply(PropertyList::fromDate(QDateTime::currentDateTimeUtc()), ok, ticketData)), true},
        {"refusal text not a text", QStringLiteral("text/xml"),
         replyBytes(reply(PropertyList::fromInteger(500), PropertyList::fromInteger(1))), false},
        {"no data", QStringLiteral("text/xml"),
         replyBytes({{QStringLiteral("header"),
                      PropertyList::fromDictionary({{QStringLiteral("status"), s200}, {QStringLiteral("status_string"), ok}})}}),
         false},
        {"data not a dictionary", QStringLiteral("text/xml"),
         replyBytes({{QStringLiteral("header"),
                      PropertyList::fromDictionary({{QStringLiteral("status"), s200}, {QStringLiteral("status_string"), ok}})},
                     {QStringLiteral("data"), ok}}),
         false},
        {"missing ticket", QStringLiteral("text/xml"), replyBytes(reply(s200, ok)), true},
        {"ticket a number", QStringLiteral("text/xml"),
         replyBytes(reply(s200, ok, {{QStringLiteral("ticket"), PropertyList::fromInteger(7)}})), true},
        {"too long", QStringLiteral("text/xml"), QByteArray(P::MaximumReplySize + 1, ' '), true},
    };
    for (const auto &c : cases) {
        const P::Reply read = P::readReply(c.contentType, c.body, c.ticketPhase);
        ASSERT_TRUE(read.error) << c.name;
        EXPECT_EQ(read.error->domain, P::ErrorDomain) << c.name;
        EXPECT_EQ(read.error->code, P::InvalidReply) << c.name;
    }
}

// Writes one to eight random bytes over a valid binary reply, 2000 times, so the reader meets
// damaged lists. The fixed seed gives the same inputs on every run. The test asks only that
// reading finishes and that any error is in the protocol's domain.
TEST(ContactSupportProtocol, RandomBytesNeverCrashTheReader)
{
    QRandomGenerator random(20240611);
    const QByteArray valid = replyBytes(reply(PropertyList::fromInteger(200), PropertyList::fromString(QStringLiteral("OK")), ticketData), PropertyList::Format::Binary);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = valid;
        const int flips = 1 + int(random.bounded(8));
        for (int i = 0; i < flips; ++i)
            bytes[int(random.bounded(uint(bytes.size())))] = char(random.bounded(256));
        // Even rounds read in the ticket phase, odd rounds in the message phase.
        const P::Reply read = P::readReply(QStringLiteral("text/xml"), bytes, round % 2 == 0);
        if (read.error) {
            EXPECT_TRUE(read.error->domain == P::ErrorDomain);
        }
    }
}

// The settings come from the installation's property list file. Request paths are appended to the
// base URL's path. The second file has a usable base URL but a short prefix, no suffix and no
// email, and cannot send.
TEST(SupportServerSettings, ReadFromTheInstallationAndChecked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(InstallationSettings::FileName);
    const auto write = [&](const PropertyList::Dictionary &values) {
        ASSERT_TRUE(PropertyList::fromDictionary(values).writeFile(path, PropertyList::Format::Xml));
    };
    write({{SupportServerSettings::BaseURLKey, PropertyList::fromString(QStringLiteral("https://support.example.org/api"))},
           {SupportServerSettings::EmailAddressKey, PropertyList::fromString(QStringLiteral("help@example.org"))},
           {SupportServerSettings::TicketKeyPrefixKey, PropertyList::fromString(QStringLiteral("A1b2C3d4E5f6G7h8I9j0K1l2"))},
           {SupportServerSettings::TicketKeySuffixKey, PropertyList::fromString(QStringLiteral("Zz9Yy8Xx7Ww6Vv5Uu4Tt3Ss2"))}});
    SupportServerSettings settings = SupportServerSettings::fromInstallation(InstallationSettings({path}));
    EXPECT_TRUE(settings.canSendMessages());
    EXPECT_EQ(settings.requestURL(P::TicketRequestPath),
              QUrl(QStringLiteral("https://support.example.org/api/support/contact/request")));
    EXPECT_EQ(settings.emailAddress, QStringLiteral("help@example.org"));

    // Each rejected base URL breaks one rule: plain http, no host, user info, another scheme, a
    // query, or no URL at all.
    for (const char *bad : {"http://support.example.org/", "https:///nohost", "https://user:pw@example.org/", "ftp://x/",
                            "https://example.org/?q=1", "not a url"})
        EXPECT_FALSE(SupportServerSettings::parseBaseURL(QString::fromLatin1(bad)).isValid()) << bad;
    // The 24-character part passes. A short part, one of 25 characters, one with a hyphen and one
    // with a non-ASCII letter each give a null string.
    for (const char *bad : {"short", "A1b2C3d4E5f6G7h8I9j0K1l2X", "A1b2C3d4E5f6G7h8I9j0K1-2", "A1b2C3d4E5f6G7h8I9j0K1\u00e9"})
        EXPECT_TRUE(SupportServerSettings::checkedTicketKeyPart(QString::fromUtf8(bad)).isNull()) << bad;

    write({{SupportServerSettings::BaseURLKey, PropertyList::fromString(QStringLiteral("https://support.example.org/"))},
           {SupportServerSettings::TicketKeyPrefixKey, PropertyList::fromString(QStringLiteral("too-short"))}});
    settings = SupportServerSettings::fromInstallation(InstallationSettings({path}));
    EXPECT_FALSE(settings.canSendMessages());
    EXPECT_TRUE(settings.emailAddress.isNull());
    // A settings file that does not exist gives settings that cannot send.
    EXPECT_FALSE(SupportServerSettings::fromInstallation(InstallationSettings({dir.filePath(QStringLiteral("none.plist"))}))
                     .canSendMessages());
}

// mailBody puts the diagnostics report after three newlines and a banner line. mailtoURL
// percent-encodes every delimiter in subject and body (& = ? # % + and space). The query then
// splits only at its own & and both values decode back unchanged.
TEST(ContactSupportMail, MailtoKeepsEveryCharacterInsideItsValue)
{
    const QString body = ContactSupportMail::mailBody(QStringLiteral("a&b=c?d#e%f+g h\n\u00e9"), QStringLiteral("REPORT"));
    EXPECT_EQ(body, QStringLiteral("a&b=c?d#e%f+g h\n\u00e9\n\n\n=================== DIAGNOSTICS REPORT ===================\n\n\nREPORT"));
    const QUrl url = ContactSupportMail::mailtoURL(QStringLiteral("help@example.org"), ContactSupportMail::Subject, body);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("help@example.org"));
    const QByteArray encoded = url.toEncoded();
    EXPECT_TRUE(encoded.startsWith("mailto:help@example.org?subject=Orvane%20in-app%20user%20query&body=a%26b%3Dc%3Fd%23e%25f%2Bg%20h%0A%C3%A9"))
        << encoded.toStdString();
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), ContactSupportMail::Subject);
    // Empty or blank addresses give an invalid URL. So do addresses with a space, a query or a
    // fragment, so the address cannot add its own query fields or fragment to the link.
    for (const char *bad : {"", "  ", "help@example.org?cc=x@y.z", "a b@example.org", "help@example.org#x"})
        EXPECT_FALSE(ContactSupportMail::mailtoURL(QString::fromLatin1(bad), QStringLiteral("s"), QStringLiteral("b")).isValid())
            << bad;
}

} // namespace
} // namespace orvane::test
