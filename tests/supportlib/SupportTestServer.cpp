#include "SupportTestServer.h"

#include "TestCertificates.h"
#include "platform/foundation/PropertyList.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>

namespace orvane::test {

using platform::PropertyList;

namespace {

// Every accepted path starts with this prefix and baseURL ends with it, so the URLs the client
// builds and the paths check compares always agree.
const QByteArray BasePath = "/api/";

// Undoes form encoding for one value. Plus signs become spaces before percent-decoding, so an
// encoded plus survives: "a+b%2Bc" gives "a b+c". The decoded bytes are read as UTF-8.
QString formDecoded(const QByteArray &value)
{
    QByteArray bytes = value;
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// Only the statuses the tests answer with get their own phrase; any other code still gets a
// non-empty phrase, so the status line keeps three parts.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 403:
        return "Forbidden";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

bool CapturedRequest::isTicketRequest() const
{
    // Only an exact path match counts, so a query string or a trailing slash makes the request
    // count as a message instead.
    return path == BasePath + "support/contact/request";
}

// Returns the value of the first field with that name in form order; a name that is not present
// gives a null string.
QString CapturedRequest::field(const QString &name) const
{
    for (const auto &[key, value] : fields) {
        if (key == name)
            return value;
    }
    return {};
}

SupportTestServer::SupportTestServer()
{
    // The default answers as the real server would; a test can assign another function to hold,
    // fail or change answers.
    responder = [this](const CapturedRequest &request) { return standardAnswer(request); };
}

SupportTestServer::~SupportTestServer() = default;

bool SupportTestServer::start()
{
    const TestCertificates &certificates = TestCertificates::shared();
    // The certificates are made once per process, so their failure text is handed on as it is and
    // the test shows why openssl failed.
    if (!certificates.failure.isEmpty()) {
        m_failure = certificates.failure;
        return false;
    }
    QFile keyFile(certificates.serverKeyPath);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        m_failure = QStringLiteral("no server key");
        return false;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(QSslCertificate::fromPath(certificates.serverCertificatePath));
    // Read as an elliptic-curve key, matching the prime256v1 keys that TestCertificates generates;
    // a key of another type would not load here.
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
    m_server = new QSslServer(this);
    m_server->setSslConfiguration(tls);
    // One signal can stand for several waiting connections, so acceptConnections drains the whole
    // queue each time.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &SupportTestServer::acceptConnections);
    // Port 0 lets the system choose a free port, which serverPort() then reports.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        m_failure = m_server->errorString();
        return false;
    }
    return true;
}

QString SupportTestServer::baseURL() const
{
    // Before a successful start() there is no server, so the URL carries port 0.
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server ? m_server->serverPort() : 0).arg(QString::fromLatin1(BasePath));
}

void SupportTestServer::acceptConnections()
{
    while (m_server->hasPendingConnections()) {
        // The cast yields null for any socket that is not a QSslSocket, and such sockets are
        // skipped.
        auto *socket = qobject_cast<QSslSocket *>(m_server->nextPendingConnection());
        if (!socket)
            continue;
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readRequests(socket); });
        // Drops the socket's partial data and deletes the socket later, because the socket is
        // still emitting this signal when the lambda runs.
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void SupportTestServer::readRequests(QSslSocket *socket)
{
    // operator[] creates an empty buffer the first time a socket reads; bytes of an unfinished
    // request stay here until the next readyRead.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Loops because one read can hold several pipelined requests; it returns as soon as no
    // complete header block is left.
    while (true) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Lines are split on '\n' only; the trailing '\r' of each line is removed later by
        // trimmed().
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        CapturedRequest request;
        // A request line such as "POST /api/support/contact HTTP/1.1" split on spaces gives method
        // and path; missing parts become empty arrays through value().
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // A line without a colon, or one that starts with one, is ignored; names are
            // lower-cased, and a repeated header keeps its last value.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing or unparsable Content-Length reads as 0, so the request is taken to have no
        // body.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        // Example: with the blank line at offset 100 and a length of 20, the body occupies bytes
        // 104 to 123, so at least 124 bytes must be buffered.
        if (buffer.size() < end + 4 + length)
            return; // the rest of the body is still coming
        request.body = buffer.mid(end + 4, length);
        // Removes exactly this request, so the next pass of the loop starts at the following one.
        buffer.remove(0, end + 4 + length);
        handle(socket, std::move(request));
    }
}

void SupportTestServer::handle(QSslSocket *socket, CapturedRequest request)
{
    // A pair without '=' gets the whole pair as both name and value, because indexOf gives -1,
    // left(-1) returns everything and mid(0) does too. An empty body still yields one empty pair,
    // which check then reports as a wrong field list.
    for (const QByteArray &pair : request.body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        request.fields.append({QString::fromLatin1(pair.left(equals)), formDecoded(pair.mid(equals + 1))});
    }
    // Checked and recorded before the responder runs, so held or failed answers still leave their
    // request and problems behind.
    check(request);
    m_requests.append(request);
    const ServerAnswer answer = responder(request);
    // A held request gets no bytes at all; the connection stays open until the client gives up.
    if (answer.hold)
        return;
    // Content-Type is left out only when the answer's contentType is null; Content-Length lets the
    // client find the end of the body on the kept-alive connection.
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.httpStatus) + ' ' + reasonPhrase(answer.httpStatus) +
                          "\r\n";
    if (!answer.contentType.isNull())
        response += "Content-Type: " + answer.contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: keep-alive\r\n\r\n";
    socket->write(response + answer.body);
}

void SupportTestServer::check(const CapturedRequest &request)
{
    const QString where = QString::fromLatin1(request.path);
    // Each check appends a message and goes on, so one request can produce several problems.
    if (request.method != "POST")
        problem(QStringLiteral("%1: method %2").arg(where, QString::fromLatin1(request.method)));
    const bool ticket = request.isTicketRequest();
    if (!ticket && request.path != BasePath + "support/contact")
        problem(QStringLiteral("unknown path %1").arg(where));
    if (request.headers.value("content-type") != "application/x-www-form-urlencoded")
        problem(QStringLiteral("%1: content type %2").arg(where, QString::fromLatin1(request.headers.value("content-type"))));
    // The body must be fully form-encoded. Only letters, digits and *-._+%&= may appear raw; the
    // first other byte is reported by its code (a raw space gives 32), and the scan stops there,
    // so each body adds at most one such problem.
    for (const char c : request.body) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          QByteArray("*-._+%&=").contains(c);
        if (!safe) {
            problem(QStringLiteral("%1: raw character %2 in the body").arg(where).arg(int(uchar(c))));
            break;
        }
    }
    // The names are compared as an ordered list, so a wrong order, a duplicate or an extra field
    // all fail. A message must carry
    // app_id,app_version,machine_id,ticket,ticket_crypt,subject,body,email,diagnostics; a ticket
    // request has the same fields without the two ticket fields. cc is allowed only between email
    // and diagnostics.
    QStringList names;
    for (const auto &field : request.fields)
        names << field.first;
    QStringList expected{QStringLiteral("app_id"), QStringLiteral("app_version"), QStringLiteral("machine_id")};
    if (!ticket)
        expected << QStringLiteral("ticket") << QStringLiteral("ticket_crypt");
    expected << QStringLiteral("subject") << QStringLiteral("body") << QStringLiteral("email");
    if (names.contains(QStringLiteral("cc")))
        expected << QStringLiteral("cc");
    expected << QStringLiteral("diagnostics");
    if (names != expected)
        problem(QStringLiteral("%1: fields %2").arg(where, names.join(u',')));
    if (names.contains(QStringLiteral("cc")) && request.field(QStringLiteral("cc")) != request.field(QStringLiteral("email")))
        problem(QStringLiteral("%1: cc is not the e-mail address").arg(where));
    // A null expectedMachineID turns this check off; an empty but non-null one requires an empty
    // field.
    if (!expectedMachineID.isNull() && request.field(QStringLiteral("machine_id")) != expectedMachineID)
        problem(QStringLiteral("%1: machine_id %2").arg(where, request.field(QStringLiteral("machine_id"))));
    // A message must carry a ticket this server issued together with its matching digest.
    if (!ticket) {
        const QString issued = request.field(QStringLiteral("ticket"));
        if (!m_issuedTickets.contains(issued))
            problem(QStringLiteral("%1: ticket %2 was never issued").arg(where, issued));
        if (request.field(QStringLiteral("ticket_crypt")) != digestOfTicket(issued))
            problem(QStringLiteral("%1: wrong ticket digest").arg(where));
    }
}

ServerAnswer SupportTestServer::standardAnswer(const CapturedRequest &request)
{
    ServerAnswer answer;
    if (request.isTicketRequest()) {
        // Tickets are numbered from the count already issued, so the first is "ticket-1". Only
        // this default answer issues tickets; a replaced responder issues none, and check then
        // rejects later messages.
        const QString ticket = QStringLiteral("ticket-%1").arg(m_issuedTickets.size() + 1);
        m_issuedTickets << ticket;
        answer.body = replyBody(200, QStringLiteral("OK"), {{QStringLiteral("ticket"), ticket}});
        return answer;
    }
    const QString ticket = request.field(QStringLiteral("ticket"));
    const bool valid = m_issuedTickets.contains(ticket) &&
                       request.field(QStringLiteral("ticket_crypt")) == digestOfTicket(ticket);
    // A wrong ticket is still answered with HTTP 200; the 403 appears only in the reply's header
    // dictionary.
    answer.body = valid ? replyBody(200, QStringLiteral("OK")) : replyBody(403, QStringLiteral("Invalid ticket"));
    return answer;
}

QByteArray SupportTestServer::replyBody(const QVariant &status, const QString &statusString, const QVariantMap &data)
{
    const QVariantMap top{{QStringLiteral("header"),
                           QVariantMap{{QStringLiteral("status"), status}, {QStringLiteral("status_string"), statusString}}},
                          {QStringLiteral("data"), data}};
    // If the XML conversion fails, the reply body is empty.
    return PropertyList::fromVariant(top)->toXml().value_or(QByteArray());
}

QString SupportTestServer::digestOfTicket(const QString &ticket)
{
    // The inner hash is the MD5 of prefix, ticket and suffix as UTF-8, hex-encoded. The result is
    // the MD5 of that hex text, hex-encoded again as 32 lowercase characters.
    const QByteArray inner =
        QCryptographicHash::hash((TicketKeyPrefix + ticket + TicketKeySuffix).toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(QCryptographicHash::hash(inner, QCryptographicHash::Md5).toHex());
}

} // namespace orvane::test
