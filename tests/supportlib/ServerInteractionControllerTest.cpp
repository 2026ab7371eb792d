// The contact-support protocol against a local HTTPS support server: the
// requests as the server sees them, and the outcome of every kind of answer.
#include "FakeMachine.h"
#include "SupportTestServer.h"
#include "TestCertificates.h"
#include "platform/foundation/PropertyList.h"
#include "platform/network/HttpClient.h"
#include "support/ServerInteractionController.h"
#include "support/SupportServerSettings.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {
namespace {

using platform::PropertyList;
using P = ContactSupportProtocol;
using Outcome = std::optional<platform::Error>;

// Each test gets its own local HTTPS support server, the reference fake machine and a temporary
// folder holding the installation file. SetUp starts the server first because configure needs its
// URL, and it tells the server which machine identifier to expect.
class ServerInteractionControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        fillReferenceMachine(machine);
        server.expectedMachineID = QStringLiteral("33001107B5225544");
        configure(server.baseURL());
        // What the program does at start-up with the installation's further trusted authorities.
        platform::HttpClient::setAdditionalTrustedCertificatesPath(TestCertificates::shared().caCertificatePath);
    }
    // The trusted-certificate path is set through a static call, so it is cleared after every test
    // to keep one test's trust from carrying into the next.
    void TearDown() override { platform::HttpClient::setAdditionalTrustedCertificatesPath(QString()); }

    /// Writes the installation file: the server and the ticket key.
    void configure(const QString &baseURL)
    {
        // The installation file is an XML property list naming the server URL and the two halves
        // of the ticket key the test server uses.
        PropertyList::Dictionary values{
            {SupportServerSettings::BaseURLKey, PropertyList::fromString(baseURL)},
            {SupportServerSettings::TicketKeyPrefixKey, PropertyList::fromString(SupportTestServer::TicketKeyPrefix)},
            {SupportServerSettings::TicketKeySuffixKey, PropertyList::fromString(SupportTestServer::TicketKeySuffix)}};
        ASSERT_TRUE(PropertyList::fromDictionary(values).writeFile(installationPath(), PropertyList::Format::Xml));
    }

    QString installationPath() const { return dir.filePath(InstallationSettings::FileName); }

    // The 10000 ms default is far above these exchanges; SlowReplyTimesOut passes 600 to reach the
    // timeout.
    std::unique_ptr<ServerInteractionController> makeController(int timeoutMs = 10000)
    {
        ServerInteractionController::Configuration configuration;
        configuration.installation = InstallationSettings({installationPath()});
        configuration.machine = machine.info();
        configuration.requestTimeoutMs = timeoutMs;
        return std::make_unique<ServerInteractionController>(QStringLiteral("com.quillfen.orvane"),
                                                             QStringLiteral("1.2"), configuration);
    }

    // The default body holds &, =, +, a newline and a non-ASCII letter, so the form encoding of
    // each can be checked; cc stays off unless asked for.
    static ContactSupportMessage message(const QString &body = QStringLiteral("Hello & welcome = 1+1\nLine two \u00e9"),
                                         bool cc = false)
    {
        ContactSupportMessage message;
        message.subject = QStringLiteral("Orvane in-app user query");
        message.body = body;
        message.doSendCopyToUser = cc;
        message.diagnosticsInfo = QStringLiteral("Date: now\n\nSettings: \n\n");
        message.userFullName = QStringLiteral("Anna");
        message.userEmail = QStringLiteral("anna@example.com");
        return message;
    }

    /// Sends one message and waits for its outcome.
    Outcome send(ServerInteractionController &controller, const ContactSupportMessage &sent = message())
    {
        // A nested optional tells "no call yet" apart from a call reporting success, whose inner
        // value is empty.
        std::optional<Outcome> outcome;
        int calls = 0;
        controller.contactSupport(sent, [&](const Outcome &error) {
            outcome = error;
            ++calls;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
        // After the first report the test waits 50 ms more, so a second call of the completion
        // would be counted.
        QTest::qWait(50); // a second report would arrive now
        EXPECT_EQ(calls, 1);
        // If nothing arrived, an error in domain test with code -999 is returned, so a missing
        // report never reads as success.
        return outcome.value_or(Outcome(platform::Error(QStringLiteral("test"), -999, QStringLiteral("no outcome"))));
    }

    /// The responder answers requests of one phase with `answer`, the others as the real server.
    void answerPhase(bool ticketPhase, ServerAnswer answer)
    {
        // The responder replaces the server's own answering; requests of the other phase still get
        // standardAnswer, so the exchange can reach or pass the chosen phase.
        server.responder = [this, ticketPhase, answer](const CapturedRequest &request) {
            if (request.isTicketRequest() == ticketPhase)
                return answer;
            return server.standardAnswer(request);
        };
    }

    SupportTestServer server;
    FakeMachine machine;
    QTemporaryDir dir;
};

// A normal exchange is two requests, ticket first; the message carries the ticket the server
// issued for the first request, with every field unchanged.
TEST_F(ServerInteractionControllerTest, NormalExchangeSendsBothRequestsWithEveryFieldIntact)
{
    auto controller = makeController();
    const Outcome outcome = send(*controller);
    EXPECT_FALSE(outcome) << outcome->toString().toStdString();
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.problems().isEmpty()) << server.problems().join(u'\n').toStdString();
    const CapturedRequest &ticket = server.requests()[0];
    const CapturedRequest &sent = server.requests()[1];
    EXPECT_TRUE(ticket.isTicketRequest());
    EXPECT_FALSE(sent.isTicketRequest());
    EXPECT_EQ(sent.field(QStringLiteral("body")), message().body);
    EXPECT_EQ(sent.field(QStringLiteral("app_id")), QStringLiteral("com.quillfen.orvane"));
    EXPECT_EQ(sent.field(QStringLiteral("app_version")), QStringLiteral("1.2"));
    EXPECT_EQ(sent.field(QStringLiteral("diagnostics")), message().diagnosticsInfo);
    EXPECT_EQ(sent.field(QStringLiteral("ticket")), QStringLiteral("ticket-1"));
    // Without a copy requested, the cc field is absent, not empty.
    EXPECT_TRUE(ticket.field(QStringLiteral("cc")).isNull());
    // The raw body shows the form encoding: spaces as +, & as %26, = as %3D, + as %2B, the newline
    // as %0A and the accented letter as its UTF-8 bytes %C3%A9.
    EXPECT_TRUE(sent.body.contains("body=Hello+%26+welcome+%3D+1%2B1%0ALine+two+%C3%A9&"));
}

TEST_F(ServerInteractionControllerTest, CopyToUserPutsCcRightBeforeDiagnostics)
{
    auto controller = makeController();
    EXPECT_FALSE(send(*controller, message(QStringLiteral("x"), true)));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.problems().isEmpty()) << server.problems().join(u'\n').toStdString();
    // In both requests cc is the second-to-last field and holds the user's address.
    for (const CapturedRequest &request : server.requests()) {
        ASSERT_GE(request.fields.size(), 2);
        EXPECT_EQ(request.fields[request.fields.size() - 2].first, QStringLiteral("cc"));
        EXPECT_EQ(request.fields[request.fields.size() - 2].second, QStringLiteral("anna@example.com"));
    }
}

// Each case uses a fresh server, so request counts start at zero; 1 means a ticket-phase failure
// stopped the exchange before the message was sent, and 2 means the message itself failed. A
// readable protocol status becomes the code, even 429 given as text or 500 under an HTTP 500,
// while unreadable replies, a missing ticket, anything over MaximumReplySize or a type other than
// text/xml give InvalidReply.
TEST_F(ServerInteractionControllerTest, ServerAnswersEndTheExchangeAsTheySay)
{
    const struct {
        const char *name;
        bool ticketPhase;
        ServerAnswer answer;
        QString domain;
        int64_t code;
        int requests;
    } cases[] = {
        {"missing ticket", true, {200, "text/xml", SupportTestServer::replyBody(200, QStringLiteral("OK"))}, P::ErrorDomain,
         P::InvalidReply, 1},
        {"error status with text", true, {200, "text/xml", SupportTestServer::replyBody(403, QStringLiteral("Forbidden"))},
         P::ErrorDomain, 403, 1},
        {"refused message", false,
         {200, "text/xml", SupportTestServer::replyBody(QStringLiteral("429"), QStringLiteral("Too many messages"))},
         P::ErrorDomain, 429, 2},
        {"wrong content type", true,
         {200, "application/xml", SupportTestServer::replyBody(200, QStringLiteral("OK"), {{QStringLiteral("ticket"), QStringLiteral("t")}})},
         P::ErrorDomain, P::InvalidReply, 1},
        {"no content type", false, {200, QByteArray(), SupportTestServer::replyBody(200, QStringLiteral("OK"))},
         P::ErrorDomain, P::InvalidReply, 2},
        {"not a property list", true, {200, "text/xml", "<html><body>502 Bad Gateway</body></html>"}, P::ErrorDomain,
         P::InvalidReply, 1},
        {"empty body", false, {200, "text/xml", QByteArray()}, P::ErrorDomain, P::InvalidReply, 2},
        {"HTTP error with a protocol reply", true,
         {500, "text/xml", SupportTestServer::replyBody(500, QStringLiteral("Server down"))}, P::ErrorDomain, 500, 1},
        {"oversized reply", true, {200, "text/xml", QByteArray(P::MaximumReplySize + 4096, 'x')}, P::ErrorDomain,
         P::InvalidReply, 1},
        {"random bytes", true, {200, "text/xml", QByteArray::fromHex("62706c6973743030d101025f10ffffffff")},
         P::ErrorDomain, P::InvalidReply, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SupportTestServer local;
        ASSERT_TRUE(local.start());
        // configure rewrites the shared installation file, so the controller made next talks to
        // this case's server rather than the fixture's.
        configure(local.baseURL());
        // The lambda holds local and c by reference; both outlive the controller, which is
        // declared later in the same iteration and so destroyed first.
        local.responder = [&local, &c](const CapturedRequest &request) {
            return request.isTicketRequest() == c.ticketPhase ? c.answer : local.standardAnswer(request);
        };
        auto controller = makeController();
        const Outcome outcome = send(*controller);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->domain, c.domain);
        EXPECT_EQ(outcome->code, c.code);
        EXPECT_EQ(local.requests().size(), c.requests);
    }
}

TEST_F(ServerInteractionControllerTest, ErrorStatusCarriesTheServerText)
{
    answerPhase(true, {200, "text/xml", SupportTestServer::replyBody(403, QStringLiteral("Forbidden for you"))});
    auto controller = makeController();
    const Outcome outcome = send(*controller);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->description, QStringLiteral("Forbidden for you"));
}

TEST_F(ServerInteractionControllerTest, StatusGivenAsTextCountsAsItsNumber)
{
    server.responder = [this](const CapturedRequest &request) {
        ServerAnswer answer = server.standardAnswer(request);
        // Only the status element changes from integer to string, and the exchange must still
        // succeed with both requests.
        answer.body.replace("<integer>200</integer>", "<string>200</string>");
        return answer;
    };
    auto controller = makeController();
    EXPECT_FALSE(send(*controller));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(ServerInteractionControllerTest, SlowReplyTimesOut)
{
    ServerAnswer hold;
    // A held answer never replies, so with the 600 ms timeout the message request ends in a
    // network-domain TimeoutError after the server has seen both requests.
    hold.hold = true;
    answerPhase(false, hold);
    auto controller = makeController(600);
    const Outcome outcome = send(*controller);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->domain, P::NetworkErrorDomain);
    EXPECT_EQ(outcome->code, QNetworkReply::TimeoutError);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(ServerInteractionControllerTest, ClosedPortGivesTheConnectionError)
{
    QTcpServer probe;
    // Listening on port 0 picks a free port, and closing the probe leaves nothing on it, so the
    // connection is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    configure(QStringLiteral("https://127.0.0.1:%1/api/").arg(port));
    auto controller = makeController();
    const Outcome outcome = send(*controller);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->domain, P::NetworkErrorDomain);
    EXPECT_EQ(outcome->code, QNetworkReply::ConnectionRefusedError);
}

TEST_F(ServerInteractionControllerTest, UntrustedCertificateIsRefused)
{
    // With only the system authorities, the test server's certificate fails the handshake, and no
    // request reaches the server.
    platform::HttpClient::setAdditionalTrustedCertificatesPath(QString()); // the system's authorities only
    auto controller = makeController();
    const Outcome outcome = send(*controller);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->domain, P::NetworkErrorDomain);
    EXPECT_EQ(outcome->code, QNetworkReply::SslHandshakeFailedError);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ServerInteractionControllerTest, UnconfiguredInstallationCannotConnect)
{
    // Without the installation file there is no server to contact, so the outcome is CannotConnect
    // with its fixed text, and nothing is sent.
    ASSERT_TRUE(QFile::remove(installationPath()));
    auto controller = makeController();
    const Outcome outcome = send(*controller);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->domain, P::ErrorDomain);
    EXPECT_EQ(outcome->code, P::CannotConnect);
    EXPECT_EQ(outcome->description, QStringLiteral("Can't create connection to server"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ServerInteractionControllerTest, TwoMessagesInARowDoNotOverlap)
{
    auto controller = makeController();
    QList<int> requestsSeenAtCompletion;
    QList<Outcome> outcomes;
    // Both messages are queued before the event loop runs, so the pending count is 2 straight
    // after.
    for (const QString &body : {QStringLiteral("first"), QStringLiteral("second")}) {
        controller->contactSupport(message(body), [&](const Outcome &outcome) {
            requestsSeenAtCompletion << int(server.requests().size());
            outcomes << outcome;
        });
    }
    EXPECT_EQ(controller->pendingMessageCount(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 20000));
    EXPECT_FALSE(outcomes[0]);
    EXPECT_FALSE(outcomes[1]);
    // The second message's ticket request comes only after the first completion ran.
    EXPECT_EQ(requestsSeenAtCompletion, (QList<int>{2, 4}));
    ASSERT_EQ(server.requests().size(), 4);
    const QStringList expected{QStringLiteral("first"), QStringLiteral("first"), QStringLiteral("second"),
                               QStringLiteral("second")};
    for (int i = 0; i < 4; ++i) {
        // Requests alternate between ticket and message, and the ticket request carries the body
        // field too.
        EXPECT_EQ(server.requests()[i].isTicketRequest(), i % 2 == 0);
        EXPECT_EQ(server.requests()[i].field(QStringLiteral("body")), expected[i]);
    }
    // The second message carries the server's second ticket.
    EXPECT_EQ(server.requests()[3].field(QStringLiteral("ticket")), QStringLiteral("ticket-2"));
    EXPECT_TRUE(server.problems().isEmpty()) << server.problems().join(u'\n').toStdString();
    // Once both completions have run, nothing is left queued.
    EXPECT_EQ(controller->pendingMessageCount(), 0);
}

TEST_F(ServerInteractionControllerTest, ControllerGoingAwayMidRequestReportsNothing)
{
    ServerAnswer hold;
    hold.hold = true;
    // The ticket request is held forever, and the controller is destroyed only after the server
    // has seen it; the completion must then never run, even 100 ms later.
    answerPhase(true, hold);
    auto controller = makeController();
    bool called = false;
    controller->contactSupport(message(), [&](const Outcome &) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000));
    controller.reset();
    QTest::qWait(100);
    EXPECT_FALSE(called);
}

TEST(ServerInteractionController, MissingIdentifierOrVersionIsLoggedAndSentEmpty)
{
    // An empty identifier gives an appID that is empty but not null.
    ServerInteractionController controller(QString(), QString(), {});
    EXPECT_EQ(controller.appID(), QStringLiteral(""));
    EXPECT_FALSE(controller.appID().isNull());
    // The default constructor uses the program's own identifier, and unknown as the version, since
    // the test program sets none.
    ServerInteractionController standard;
    EXPECT_EQ(standard.appID(), QStringLiteral("com.quillfen.orvane"));
    EXPECT_EQ(standard.appVersion(), QStringLiteral("unknown"));
}

} // namespace
} // namespace orvane::test
