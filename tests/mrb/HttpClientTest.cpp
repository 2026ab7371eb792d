// The HTTP client the news reader loads through: what counts as a body, what
// is refused, and that no transfer can hold its worker for ever.
#include "FeedServer.h"

#include "platform/network/HttpClient.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace orvane {
namespace {

using platform::HttpClient;

TEST(HttpClient, givesBodiesOnlyForSuccessfulAnswers)
{
    test::FeedServer server;
    server.setRoute(QStringLiteral("/ok"), "body");
    // A 500 that carries a body still counts as a failure, and its body is expected to be dropped.
    server.setRoute(QStringLiteral("/error"), {500, "text/plain", "error page"});
    server.setRoute(QStringLiteral("/big"), QByteArray(2048, 'b'));
    server.setRoute(QStringLiteral("/slow"), {200, "text/plain", "late", 5000});

    const auto ok = HttpClient::get(QUrl(server.baseUrl() + QStringLiteral("/ok")));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "body");

    const auto error = HttpClient::get(QUrl(server.baseUrl() + QStringLiteral("/error")));
    EXPECT_FALSE(error.ok);
    EXPECT_EQ(error.status, 500);
    EXPECT_TRUE(error.body.isEmpty());

    HttpClient::Options small;
    small.maxBodySize = 1024;
    // The 2048-byte answer exceeds the 1024-byte limit, so the whole transfer is refused.
    EXPECT_FALSE(HttpClient::get(QUrl(server.baseUrl() + QStringLiteral("/big")), small).ok);

    HttpClient::Options impatient;
    // The route answers only after 5000 ms. The 300 ms total limit has to end the call well inside
    // the 3000 ms bound checked below.
    impatient.totalTimeoutMilliseconds = 300;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(HttpClient::get(QUrl(server.baseUrl() + QStringLiteral("/slow")), impatient).ok);
    EXPECT_LT(timer.elapsed(), 3000);

    // A local file, a non-HTTP scheme, a URL without a host and an unparseable string must each
    // fail, and the error must carry the client's own error domain.
    for (const char *address : {"file:///etc/hostname", "ftp://127.0.0.1/x", "http://", "not a url"}) {
        SCOPED_TRACE(address);
        const auto refused = HttpClient::get(QUrl(QString::fromLatin1(address)));
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error.domain, HttpClient::ErrorDomain);
    }
}

} // namespace
} // namespace orvane
