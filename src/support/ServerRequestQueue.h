#pragma once
// The support requests' queue: lives on the server interaction controller's
// thread and runs one ContactSupportOperation at a time, in the order given. An
// operation's outcome goes to the controller on the main thread; the next
// operation starts only once the controller has delivered it (outcomeDelivered).
#include "ContactSupportOperation.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace orvane {

class ServerRequestQueue : public QObject {
    Q_OBJECT
public:
    /// Called on the queue's thread with the operation's number and outcome.
    using OutcomeHandler = std::function<void(quint64 number, const ContactSupportOperation::Outcome &outcome)>;

    explicit ServerRequestQueue(OutcomeHandler onOutcome);
    ~ServerRequestQueue() override;

    /// Adds an operation; it starts when the ones before it are over. Queue's thread.
    void enqueue(quint64 number, ContactSupportOperation::Inputs inputs);
    /// The outcome of the last operation has been delivered: start the next one.
    void outcomeDelivered();
    /// Stops the running operation and forgets the waiting ones, reporting nothing.
    void shutDown();

private:
    void startNextIfIdle();

    OutcomeHandler m_onOutcome;
    QNetworkAccessManager *m_network = nullptr;
    std::deque<std::pair<quint64, ContactSupportOperation::Inputs>> m_waiting;
    std::unique_ptr<ContactSupportOperation> m_current;
    quint64 m_currentNumber = 0;
    bool m_awaitingDelivery = false;
};

} // namespace orvane
