#pragma once
// One support message on its way: the ticket request, then (after a valid ticket
// reply) the message request with the ticket and its digest. It runs on the
// thread of the network access manager it is given and reports its outcome once
// to its finish handler, on that thread: none for success, else the error.
//
// Network errors (refused connection, time-out, refused certificate) are passed
// on in the domain "NetworkErrorDomain" with the network's code and text; the
// server's own refusals and unreadable replies come in "__ContactSupportErrorDomain".
// Certificate verification is never turned off; the trusted authorities are the
// program's (platform::HttpClient::sslConfiguration()).
#include "ContactSupportMessage.h"
#include "ContactSupportProtocol.h"
#include "MachineInfo.h"
#include "SupportServerSettings.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace orvane {

class ContactSupportOperation : public QObject {
    Q_OBJECT
public:
    using Outcome = std::optional<platform::Error>;
    using FinishHandler = std::function<void(const Outcome &outcome)>;

    /// Everything the operation needs, copied at creation.
    struct Inputs {
        QString appID;
        QString appVersion;
        ContactSupportMessage message;
        SupportServerSettings server;
        MachineInfo machine;
        int requestTimeoutMs = ContactSupportProtocol::RequestTimeoutMs;
    };

    ContactSupportOperation(Inputs inputs, QNetworkAccessManager *network, FinishHandler onFinished,
                            QObject *parent = nullptr);
    ~ContactSupportOperation() override;

    /// Sends the ticket request.
    void start();
    /// Stops a running request; no outcome is reported afterwards.
    void cancel();

    bool isRequestingTicket() const { return m_isRequestingTicket; }
    bool isRequestFinished() const { return m_isRequestFinished; }

private:
    void createNewConnection();
    void connectionDidReceiveData();
    void connectionDidFinishLoading();
    void connectionDidFinish(const Outcome &outcome);
    void dropConnection();

    const Inputs m_inputs;
    QPointer<QNetworkAccessManager> m_network;
    FinishHandler m_onFinished;
    QNetworkReply *m_curConnection = nullptr;
    QString m_machineID;
    QString m_ticket;
    bool m_isRequestingTicket = false;
    bool m_isRequestFinished = false;
    bool m_abortedByUs = false;
    bool m_replyTooLong = false;
};

} // namespace orvane
