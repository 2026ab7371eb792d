#pragma once
// Sends support messages to the support server. Each message becomes one
// ContactSupportOperation on a queue of the controller's own, which runs on a
// thread of its own (started with the first message) one message at a time, in
// the order sent. The outcome of each message reaches its completion exactly
// once, on the main thread: none for success, else the error. A second message
// waits until the first one's completion has run.
//
// Where the messages go is read from the installation settings at each send (see
// SupportServerSettings); without a configured server and ticket key, a message
// fails at once with the error "Can't create connection to server".
#include "ContactSupportOperation.h"
#include "app/InstallationSettings.h"

#include <QHash>
#include <QObject>

#include <functional>

class QThread;

namespace orvane {

class ServerRequestQueue;

class ServerInteractionController : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<platform::Error> &error)>;

    /// Where and how messages are sent.
    struct Configuration {
        InstallationSettings installation;
        MachineInfo machine;
        int requestTimeoutMs = ContactSupportProtocol::RequestTimeoutMs;
    };

    /// The running program's identifier and version, the installation's settings
    /// and this machine.
    explicit ServerInteractionController(QObject *parent = nullptr);
    /// Both the identifier and the version are required; a missing one is logged
    /// ("Invalid parameter not satisfying: …") and sent empty.
    ServerInteractionController(const QString &appID, const QString &appVersion, Configuration configuration,
                                QObject *parent = nullptr);
    /// Stops a message on its way; no completion runs afterwards.
    ~ServerInteractionController() override;

    const QString &appID() const { return m_appID; }
    const QString &appVersion() const { return m_appVersion; }

    /// Queues one message and returns at once. Main thread.
    void contactSupport(const ContactSupportMessage &message, Completion completion);
    /// Messages whose completion has not run yet.
    int pendingMessageCount() const { return int(m_completions.size()); }

private:
    void deliverOutcome(quint64 number, const ContactSupportOperation::Outcome &outcome);

    QString m_appID;
    QString m_appVersion;
    Configuration m_configuration;
    QThread *m_thread = nullptr;
    ServerRequestQueue *m_queue = nullptr;
    QHash<quint64, Completion> m_completions;
    quint64 m_lastNumber = 0;
};

} // namespace orvane
