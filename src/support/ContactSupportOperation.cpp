/*
 * Drives the two-step exchange on the network manager's thread: start posts the ticket request,
 * the finished signal reads the reply, and a good ticket reply makes connectionDidFinish post the
 * message request. Only one reply lives in m_curConnection at a time, and dropConnection detaches
 * and discards it before the next step. An error, the message reply or cancel ends the exchange,
 * and the handler is cleared before it is called so it runs at most once.
 */
#include "ContactSupportOperation.h"

#include "MachineIdentity.h"
#include "platform/foundation/Log.h"
#include "platform/network/HttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvane {

using platform::Error;

namespace {

/// Errors of the connection itself, as opposed to an HTTP status the server sent.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // In Qt's NetworkError, 1–99 are connection-level and 101–199 proxy errors; content, protocol
    // and server errors may still come with a reply the server sent.
    return error != QNetworkReply::NoError && (error < 100 || (error >= 101 && error < 200));
}

Error networkError(QNetworkReply::NetworkError code, const QString &text)
{
    return Error(ContactSupportProtocol::NetworkErrorDomain, int64_t(code), text);
}

} // namespace

ContactSupportOperation::ContactSupportOperation(Inputs inputs, QNetworkAccessManager *network,
                                                 FinishHandler onFinished, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_network(network), m_onFinished(std::move(onFinished))
{
}

ContactSupportOperation::~ContactSupportOperation()
{
    dropConnection();
}

void ContactSupportOperation::start()
{
    m_isRequestFinished = false;
    m_isRequestingTicket = true;
    m_machineID = machineIdentifierString(m_inputs.machine);
    createNewConnection();
}

void ContactSupportOperation::cancel()
{
    // Cleared first so that nothing that still reaches connectionDidFinish can report an outcome.
    m_onFinished = nullptr;
    dropConnection();
    m_isRequestFinished = true;
}

void ContactSupportOperation::createNewConnection()
{
    const SupportServerSettings &server = m_inputs.server;
    // Missing server settings or a destroyed network manager end the operation with the
    // cannot-connect error, through the same path as a failed request.
    if (!server.canSendMessages() || !m_network) {
        OV_LOG(QStringLiteral("Cannot send a support message: the support server or its ticket key is not configured."));
        connectionDidFinish(ContactSupportProtocol::cannotConnectError());
        return;
    }
    const ContactSupportProtocol::Sender sender{m_inputs.appID, m_inputs.appVersion, m_machineID};
    QByteArray body;
    QUrl url;
    if (m_isRequestingTicket) {
        url = server.requestURL(ContactSupportProtocol::TicketRequestPath);
        body = ContactSupportProtocol::ticketRequestBody(sender, m_inputs.message);
    } else {
        url = server.requestURL(ContactSupportProtocol::MessageRequestPath);
        // The digest needs the ticket from the first reply, so this branch runs only after
        // readReply accepted a ticket.
        const QString digest =
            ContactSupportProtocol::cryptedTicketForTicket(m_ticket, server.ticketKeyPrefix, server.ticketKeySuffix);
        body = ContactSupportProtocol::messageRequestBody(sender, m_inputs.message, m_ticket, digest);
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, ContactSupportProtocol::RequestContentType);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect is not a reply of the protocol; it ends the exchange as one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_inputs.requestTimeoutMs);
    // Peer verification on, against the system's authorities and the program's extra ones.
    request.setSslConfiguration(platform::HttpClient::sslConfiguration());

    m_abortedByUs = false;
    m_replyTooLong = false;
    m_curConnection = m_network->post(request, body);
    if (!m_curConnection) {
        connectionDidFinish(ContactSupportProtocol::cannotConnectError());
        return;
    }
    // Both connections are to this object, so they stop once dropConnection disconnects the reply
    // or the operation is destroyed.
    connect(m_curConnection, &QNetworkReply::readyRead, this, &ContactSupportOperation::connectionDidReceiveData);
    connect(m_curConnection, &QNetworkReply::finished, this, &ContactSupportOperation::connectionDidFinishLoading);
}

void ContactSupportOperation::connectionDidReceiveData()
{
    if (!m_curConnection || m_replyTooLong)
        return;
    // Nothing reads before finished, so the available bytes are the whole reply so far; past
    // MaximumReplySize it aborts, and the finished signal that follows reports an invalid reply.
    if (m_curConnection->bytesAvailable() > ContactSupportProtocol::MaximumReplySize) {
        m_replyTooLong = true;
        m_abortedByUs = true;
        m_curConnection->abort(); // finished follows
    }
}

void ContactSupportOperation::connectionDidFinishLoading()
{
    QNetworkReply *reply = m_curConnection;
    if (!reply)
        return;
    if (m_replyTooLong) {
        connectionDidFinish(ContactSupportProtocol::invalidReplyError());
        return;
    }
    const QNetworkReply::NetworkError code = reply->error();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // A cancellation the operation did not start comes from the transfer time-out, so it is
    // reported as a time-out in the network domain.
    if (code == QNetworkReply::OperationCanceledError && !m_abortedByUs) {
        // The transfer time-out aborts the reply.
        connectionDidFinish(networkError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out.")));
        return;
    }
    // An HTTP error status with a reply still goes on to readReply, because the server's body
    // carries its own status and text.
    if (isTransportError(code) || (code != QNetworkReply::NoError && !answered)) {
        connectionDidFinish(networkError(code, reply->errorString()));
        return;
    }
    // The server answered (whatever its HTTP status): the body says what happened.
    const QString contentType = QString::fromLatin1(reply->rawHeader("Content-Type"));
    // One byte over the limit is read so that readReply can see an oversized body and reject it.
    const QByteArray body = reply->read(ContactSupportProtocol::MaximumReplySize + 1);
    const ContactSupportProtocol::Reply read =
        ContactSupportProtocol::readReply(contentType, body, m_isRequestingTicket);
    // The ticket is kept only from a clean ticket reply; the message reply's ticket field is
    // ignored.
    if (!read.error && m_isRequestingTicket)
        m_ticket = read.ticket;
    connectionDidFinish(read.error);
}

void ContactSupportOperation::dropConnection()
{
    if (!m_curConnection)
        return;
    QNetworkReply *reply = m_curConnection;
    m_curConnection = nullptr;
    reply->disconnect(this);
    if (reply->isRunning()) {
        m_abortedByUs = true;
        reply->abort();
    }
    reply->deleteLater();
}

void ContactSupportOperation::connectionDidFinish(const Outcome &outcome)
{
    dropConnection();
    // A successful ticket reply switches to the message phase and posts again without calling the
    // handler; an error in either phase, or a successful message reply, is final.
    if (!outcome && m_isRequestingTicket) {
        m_isRequestingTicket = false;
        createNewConnection();
        return;
    }
    m_isRequestFinished = true;
    // std::exchange empties the member before the call, so the outcome is reported at most once
    // even if the handler calls back into the operation.
    if (FinishHandler handler = std::exchange(m_onFinished, nullptr))
        handler(outcome);
}

} // namespace orvane
