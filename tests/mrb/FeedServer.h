#pragma once
// A small HTTP (or HTTPS) server on the loopback address for the news tests. It
// runs on a thread of its own, so a client blocking the test's thread is still
// answered. Each path answers with a set status, type and body; every request
// target (path and query) is recorded.
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <map>
#include <memory>

class QTcpServer;

namespace orvane::test {

class FeedServer
{
public:
    struct Response {
        int status = 200;
        QByteArray contentType = "application/xml";
        QByteArray body;
        /// How long the answer waits after the request.
        int delayMilliseconds = 0;
    };

    /// Starts listening on 127.0.0.1 at a free port. With tls, the server
    /// presents the test certificate signed by tests/mrb/data/test-ca.pem.
    explicit FeedServer(bool tls = false);
    ~FeedServer();

    quint16 port() const { return m_port; }
    /// "http://127.0.0.1:<port>" or "https://…".
    QString baseUrl() const;

    /// Answers GET requests for path (without the query).
    void setRoute(const QString &path, const Response &response);
    void setRoute(const QString &path, const QByteArray &body, const QByteArray &contentType = "application/xml")
    {
        setRoute(path, Response{200, contentType, body});
    }
    void clearRoutes();

    /// The request targets received so far, in order.
    QStringList requests() const;
    void clearRequests();

    /// Path of the test CA's certificate (PEM).
    static QString testCAPath();

private:
    friend class FeedServerConnection;
    Response responseFor(const QString &target);

    bool m_tls = false;
    quint16 m_port = 0;
    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread
    QTcpServer *m_server = nullptr; // lives on m_thread
    mutable QMutex m_lock;
    std::map<QString, Response> m_routes;
    QStringList m_requests;
};

} // namespace orvane::test
