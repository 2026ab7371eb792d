/*
 * Runs queued support operations strictly one after another. enqueue appends to m_waiting, and
 * startNextIfIdle starts the front entry only when no operation runs and no outcome is awaiting
 * delivery. When an operation reports, it is released for later deletion, m_awaitingDelivery is
 * set, and the number and outcome go to the handler. outcomeDelivered clears the flag and starts
 * the next operation. shutDown drops the waiting entries, cancels the running operation and
 * deletes the network manager.
 */
#include "ServerRequestQueue.h"

#include <QNetworkAccessManager>

namespace orvane {

ServerRequestQueue::ServerRequestQueue(OutcomeHandler onOutcome) : m_onOutcome(std::move(onOutcome)) {}

ServerRequestQueue::~ServerRequestQueue()
{
    shutDown();
}

void ServerRequestQueue::enqueue(quint64 number, ContactSupportOperation::Inputs inputs)
{
    m_waiting.emplace_back(number, std::move(inputs));
    startNextIfIdle();
}

void ServerRequestQueue::outcomeDelivered()
{
    m_awaitingDelivery = false;
    startNextIfIdle();
}

void ServerRequestQueue::shutDown()
{
    m_waiting.clear();
    if (m_current) {
        m_current->cancel();
        m_current.reset();
    }
    delete m_network; // made on this thread, so it goes on this thread
    m_network = nullptr;
}

void ServerRequestQueue::startNextIfIdle()
{
    // These three checks keep at most one operation running and hold the next one back until
    // outcomeDelivered has been called.
    if (m_current || m_awaitingDelivery || m_waiting.empty())
        return;
    // The network manager is made on first use, on the thread that starts the operations, as a
    // child of the queue.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    auto [number, inputs] = std::move(m_waiting.front());
    m_waiting.pop_front();
    // The report lambda reads the number from this member after m_current has been released.
    m_currentNumber = number;
    m_current = std::make_unique<ContactSupportOperation>(
        std::move(inputs), m_network, [this](const ContactSupportOperation::Outcome &outcome) {
            // The operation may not go inside its own report: release it after.
            ContactSupportOperation *finished = m_current.release();
            finished->deleteLater();
            m_awaitingDelivery = true;
            if (m_onOutcome)
                m_onOutcome(m_currentNumber, outcome);
        });
    // m_current is assigned before start, so a report that fires during start still finds the
    // operation there to release.
    m_current->start();
}

} // namespace orvane
