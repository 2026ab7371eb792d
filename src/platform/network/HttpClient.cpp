/*
 * Performs one blocking GET per call with Qt Network. get() builds its own manager and runs a
 * local event loop until the reply finishes. Handlers on the loop enforce the body size cap, the
 * cancellation callback and the overall deadline. Only the first failure is recorded; later checks
 * fill in an error only when none has been set yet. Extra CA certificates come from a process-wide
 * path guarded by a mutex, and the file is read again for each request.
 */
#include "HttpClient.h"

#include <QEventLoop>
#include <QMetaEnum>
#include <QMutex>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>

namespace orvane::platform {

const QString HttpClient::ErrorDomain = QStringLiteral("HttpClientErrorDomain");
const QString HttpClient::TrustedCertificatesSettingKey = QStringLiteral("AdditionalTrustedCertificatesFile");

namespace {

// The codes under ErrorDomain count up from 1, so Cancelled is 2 and TimedOut is 6.
enum ErrorCode { UnsupportedAddress = 1, Cancelled, TooLarge, HttpStatus, Network, TimedOut };

constexpr int maxRedirects = 5;

// Guards trustedCertificatesPath, which any thread may set or read.
QMutex trustLock;
QString trustedCertificatesPath;
constexpr int cancelPollMilliseconds = 50;

// The address is left out: server addresses are installation settings, which are not logged.
Error makeError(ErrorCode code, const QString &reason)
{
    return Error(HttpClient::ErrorDomain, code, QStringLiteral("The address could not be loaded."), reason);
}

// A reason without the host name that Qt's own texts may carry.
QString networkFailure(QNetworkReply::NetworkError error)
{
    // valueToKey returns null for a value that has no enumerator name.
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return QStringLiteral("Network failure: %1.").arg(QLatin1String(name ? name : "UnknownNetworkError"));
}

} // namespace

bool HttpClient::isLoadableUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case. A URL with an empty host, such as "http:foo", is
    // refused.
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

void HttpClient::setAdditionalTrustedCertificatesPath(const QString &path)
{
    QMutexLocker lock(&trustLock);
    trustedCertificatesPath = path;
}

QString HttpClient::additionalTrustedCertificatesPath()
{
    QMutexLocker lock(&trustLock);
    return trustedCertificatesPath;
}

QSslConfiguration HttpClient::sslConfiguration()
{
    // Peer verification is forced on. Extra certificates are added to the default set and do not
    // replace it; a missing file or one with no PEM certificates leaves only the defaults.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString path = additionalTrustedCertificatesPath();
    if (!path.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(path, QSsl::Pem);
        if (!extra.isEmpty())
            configuration.addCaCertificates(extra);
    }
    return configuration;
}

HttpResponse HttpClient::get(const QUrl &url, const Options &options)
{
    HttpResponse response;
    if (!isLoadableUrl(url)) {
        response.error = makeError(UnsupportedAddress, QStringLiteral("Only http and https addresses are loaded."));
        return response;
    }

    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setSslConfiguration(sslConfiguration());
    // Redirects are followed, up to maxRedirects, except those from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    // This timeout only ends a transfer that stalls; the deadline timer below limits the whole
    // transfer.
    request.setTransferTimeout(options.timeoutMilliseconds);
    QNetworkReply *reply = network.get(request);

    QEventLoop loop;
    Error failure;
    // The abort is queued, so it never runs inside the reply's own signal handler.
    auto fail = [&](ErrorCode code, const QString &reason) {
        if (!failure.isNull())
            return;
        failure = makeError(code, reason);
        // An error status ends the reply by itself (its body is capped like any
        // other); aborting it as well, or from inside its own signal, upsets
        // its error handling.
        if (code != HttpStatus)
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    auto statusOf = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };

    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        if (!failure.isNull())
            return;
        // The status and Content-Length are checked as soon as headers arrive. A missing length
        // header reads as 0 and passes.
        const int status = statusOf();
        if (status >= 400)
            fail(HttpStatus, QStringLiteral("The server answered with status %1.").arg(status));
        else if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > options.maxBodySize)
            fail(TooLarge, QStringLiteral("The answer is larger than %1 bytes.").arg(options.maxBodySize));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (!failure.isNull())
            return;
        // The check comes before reading. For example, with a 1000-byte cap, 900 bytes held and
        // 200 available, the transfer fails and nothing is appended.
        if (response.body.size() + reply->bytesAvailable() > options.maxBodySize) {
            fail(TooLarge, QStringLiteral("The answer is larger than %1 bytes.").arg(options.maxBodySize));
            return;
        }
        response.body += reply->readAll();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer cancelPoll;
    if (options.isCancelled) {
        // isCancelled is a plain callback with no signal, so it is polled every 50 ms.
        QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
            if (options.isCancelled())
                fail(Cancelled, QStringLiteral("The transfer was cancelled."));
        });
        cancelPoll.start(cancelPollMilliseconds);
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop,
                     [&] { fail(TimedOut, QStringLiteral("The transfer took too long.")); });
    deadline.start(options.totalTimeoutMilliseconds);
    // A reply that has already finished would never emit finished again, and exec would then wait
    // until the deadline.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    cancelPoll.stop();
    deadline.stop();

    // Bytes still unread when the loop ends are taken only if they fit under the cap.
    if (failure.isNull() && response.body.size() + reply->bytesAvailable() <= options.maxBodySize)
        response.body += reply->readAll();
    else if (failure.isNull())
        failure = makeError(TooLarge, QStringLiteral("The answer is larger than %1 bytes.").arg(options.maxBodySize));
    response.status = statusOf();
    response.finalUrl = reply->url();
    if (failure.isNull() && response.status >= 400)
        failure = makeError(HttpStatus, QStringLiteral("The server answered with status %1.").arg(response.status));
    // Failure is already set when fail() aborted the reply, so the abort's own error is not
    // reported as a network failure.
    if (failure.isNull() && reply->error() != QNetworkReply::NoError)
        failure = makeError(Network, networkFailure(reply->error()));
    delete reply;

    response.ok = failure.isNull();
    response.error = failure;
    // A failed request never hands back a partial body.
    if (!response.ok)
        response.body.clear();
    return response;
}

} // namespace orvane::platform
