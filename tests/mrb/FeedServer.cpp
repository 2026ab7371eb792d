#include "FeedServer.h"

#include <QFile>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace orvane::test {

namespace {

// ORVANE_SOURCE_DIR is joined to the literal at compile time, so the data is read from the source
// tree wherever the tests run from.
QString dataFile(const QString &name)
{
    return QStringLiteral(ORVANE_SOURCE_DIR "/tests/mrb/data/") + name;
}

// A status without its own phrase gets a generic one by range: 503 gives "Error" and 204 gives
// "OK".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return status >= 400 ? "Error" : "OK";
    }
}

} // namespace

// Reads one request on a connection and answers it.
class FeedServerConnection : public QObject
{
public:
    // The object is parented to the socket, so it is destroyed with it, and the socket deletes
    // itself once it disconnects. The first read() handles bytes that arrived before readyRead was
    // connected.
    FeedServerConnection(FeedServer &server, QTcpSocket *socket) : QObject(socket), m_server(server), m_socket(socket)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        read();
    }

private:
    void read()
    {
        m_buffer += m_socket->readAll();
        // Waits for the blank line that ends the header. A request body is never read, and each
        // call scans the whole buffer again.
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        // m_answered stops a second answer when more bytes arrive after the first header was
        // handled.
        if (end < 0 || m_answered)
            return;
        m_answered = true;
        // For "GET /feed.xml?x=1 HTTP/1.1" the second field is "/feed.xml?x=1". A request line
        // without a space gives an empty target, which matches no route and gets a 404.
        const QList<QByteArray> requestLine = m_buffer.left(m_buffer.indexOf("\r\n")).split(' ');
        const QString target = requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QString();
        const FeedServer::Response response = m_server.responseFor(target);
        // Content-Length and Connection: close tell the client where the body ends, and the socket
        // is closed right after the write.
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) +
                            "\r\nContent-Type: " + response.contentType +
                            "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                            "\r\nConnection: close\r\n\r\n" + response.body;
        // The timer is tied to this object, so the delayed write does not run if the client
        // disconnects first and the socket and this connection are deleted. A zero delay still
        // waits for the next turn of the event loop.
        QTimer::singleShot(response.delayMilliseconds, this, [this, answer] {
            m_socket->write(answer);
            m_socket->disconnectFromHost();
        });
    }

    FeedServer &m_server;
    QTcpSocket *m_socket;
    QByteArray m_buffer;
    bool m_answered = false;
};

// m_context is moved to m_thread before the thread starts, so the queued lambda runs there and the
// server it creates belongs to that thread.
FeedServer::FeedServer(bool tls) : m_tls(tls)
{
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
    // ready lives on this stack. The acquire below blocks until the thread has listened and stored
    // m_port, so the port and base URL are valid once the constructor returns.
    QSemaphore ready;
    QMetaObject::invokeMethod(
        m_context,
        [this, &ready] {
            if (m_tls) {
                auto *server = new QSslServer;
                QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
                QFile certificate(dataFile(QStringLiteral("server-cert.pem")));
                QFile key(dataFile(QStringLiteral("server-key.pem")));
                certificate.open(QIODevice::ReadOnly);
                key.open(QIODevice::ReadOnly);
                configuration.setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
                configuration.setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
                // The server asks for no client certificate. The test CA only matters to clients
                // checking this server.
                configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
                server->setSslConfiguration(configuration);
                m_server = server;
            } else {
                m_server = new QTcpServer;
            }
            // Takes every pending socket each time the signal fires. Each FeedServerConnection
            // then lives as its socket's child.
            QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, m_server, [this] {
                while (QTcpSocket *socket = m_server->nextPendingConnection())
                    new FeedServerConnection(*this, socket);
            });
            // Port 0 lets the system pick a free port, which is read back on the next line.
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            ready.release();
        },
        Qt::QueuedConnection);
    ready.acquire();
}

FeedServer::~FeedServer()
{
    // The server and context belong to m_thread, so they are deleted there. The blocking call
    // keeps that thread's loop running until the deletion is done, and only then is the loop
    // stopped and the thread joined.
    QMetaObject::invokeMethod(
        m_context, [this] { delete m_server; delete m_context; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString FeedServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port);
}

void FeedServer::setRoute(const QString &path, const Response &response)
{
    // The test thread changes routes here while the server thread reads them in responseFor, hence
    // the lock.
    QMutexLocker lock(&m_lock);
    m_routes[path] = response;
}

void FeedServer::clearRoutes()
{
    QMutexLocker lock(&m_lock);
    m_routes.clear();
}

QStringList FeedServer::requests() const
{
    QMutexLocker lock(&m_lock);
    return m_requests;
}

void FeedServer::clearRequests()
{
    QMutexLocker lock(&m_lock);
    m_requests.clear();
}

QString FeedServer::testCAPath()
{
    return dataFile(QStringLiteral("test-ca.pem"));
}

// The full target, query included, is logged before routing, so unrouted requests are recorded
// too. Matching uses only the path, so "/a?x=1" is served by the route "/a".
FeedServer::Response FeedServer::responseFor(const QString &target)
{
    QMutexLocker lock(&m_lock);
    m_requests.append(target);
    const QString path = QUrl(target).path();
    const auto it = m_routes.find(path);
    if (it == m_routes.end())
        return Response{404, "text/html", "<html><body>Not found</body></html>"};
    return it->second;
}

} // namespace orvane::test
