#pragma once
// A support server for the tests: HTTPS on 127.0.0.1 with a certificate of the
// test authority, speaking the contact-support protocol. It checks every
// request (method, path, content type, the form's field names in their order,
// their encoding, the ticket it issued and the ticket digest) and records what
// it finds wrong in problems(). What it answers is chosen per request by
// `responder`; the default answers as the real server would.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QSslServer;
class QSslSocket;

namespace orvane::test {

struct CapturedRequest {
    QByteArray method;
    QByteArray path;
    /// Header names lower-cased.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
    /// The form's fields in order, values decoded.
    QList<QPair<QString, QString>> fields;
    bool isTicketRequest() const;
    QString field(const QString &name) const;
};

struct ServerAnswer {
    int httpStatus = 200;
    QByteArray contentType = "text/xml";
    QByteArray body;
    /// Never answer (the client's time-out ends the request).
    bool hold = false;
};

class SupportTestServer : public QObject {
    Q_OBJECT
public:
    static inline const QString TicketKeyPrefix = QStringLiteral("A1b2C3d4E5f6G7h8I9j0K1l2");
    static inline const QString TicketKeySuffix = QStringLiteral("Zz9Yy8Xx7Ww6Vv5Uu4Tt3Ss2");

    SupportTestServer();
    ~SupportTestServer() override;

    /// Listens on 127.0.0.1 with a free port; false (see failure()) when it cannot.
    bool start();
    QString failure() const { return m_failure; }
    /// "https://127.0.0.1:<port>/api/"
    QString baseURL() const;

    /// Chooses the answer to a request (after it was checked).
    std::function<ServerAnswer(const CapturedRequest &request)> responder;
    /// The answer of the real server: a new ticket for a ticket request, 200
    /// for a message whose ticket and digest are right, else 403.
    ServerAnswer standardAnswer(const CapturedRequest &request);

    const QList<CapturedRequest> &requests() const { return m_requests; }
    const QStringList &problems() const { return m_problems; }
    /// What the machine_id field must hold; null: not checked.
    QString expectedMachineID;

    /// {"header": {"status": status, "status_string": text}, "data": data} as XML.
    static QByteArray replyBody(const QVariant &status, const QString &statusString, const QVariantMap &data = {});
    static QString digestOfTicket(const QString &ticket);

private:
    void acceptConnections();
    void readRequests(QSslSocket *socket);
    void handle(QSslSocket *socket, CapturedRequest request);
    void check(const CapturedRequest &request);
    void problem(const QString &text) { m_problems << text; }

    QSslServer *m_server = nullptr;
    QString m_failure;
    QMap<QSslSocket *, QByteArray> m_buffers;
    QList<CapturedRequest> m_requests;
    QStringList m_problems;
    QStringList m_issuedTickets;
};

} // namespace orvane::test
