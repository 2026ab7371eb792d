#pragma once
// Loading a resource over HTTP or HTTPS, as the workers that need it (news
// feeds, style sheets) do: one blocking GET on the calling thread, which turns
// its own event loop until the answer is complete.
//
// Safety: only http and https addresses with a host are loaded; TLS peer
// verification is always on, against the system's certificate authorities plus
// those of a PEM file the application names at start-up from the installation
// setting "AdditionalTrustedCertificatesFile" (how tests trust their own CA);
// redirects never lead from https to http; the body is capped and a larger one
// fails; an answer with a status of 400 or more is a failure, never a body.
#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>

namespace orvane::platform {

struct HttpResponse {
    /// True when a complete body arrived with a status below 400.
    bool ok = false;
    /// The HTTP status (0 when no answer arrived).
    int status = 0;
    QByteArray body;
    /// The address the body came from, after redirects.
    QUrl finalUrl;
    /// Why it failed (null when ok).
    Error error;
};

class HttpClient
{
public:
    static const QString ErrorDomain;
    /// The installation setting naming a PEM file of further trusted CAs.
    static const QString TrustedCertificatesSettingKey;

    /// Trusts the certificate authorities of the PEM file at path besides the
    /// system's, for every later request of the process; a null path trusts
    /// the system's only. Thread-safe.
    static void setAdditionalTrustedCertificatesPath(const QString &path);
    static QString additionalTrustedCertificatesPath();

    struct Options {
        /// Bodies larger than this fail (checked before and while reading).
        qint64 maxBodySize = 8 * 1024 * 1024;
        /// No byte for this long ends the transfer.
        int timeoutMilliseconds = 30000;
        /// The whole transfer ends after this long, however slowly bytes trickle in.
        int totalTimeoutMilliseconds = 120000;
        /// Polled while waiting; true ends the transfer as cancelled.
        std::function<bool()> isCancelled;
    };

    /// True for an http or https address with a host.
    static bool isLoadableUrl(const QUrl &url);

    /// Loads url. Blocks the calling thread; meant for worker threads.
    static HttpResponse get(const QUrl &url, const Options &options);
    static HttpResponse get(const QUrl &url) { return get(url, Options()); }

    /// The TLS configuration of every request: peer verification on, the
    /// system's CAs plus the further trusted ones.
    static QSslConfiguration sslConfiguration();
};

} // namespace orvane::platform
