/*
 * Runs support messages through a ServerRequestQueue on a worker thread created at the first
 * contactSupport call. Each call numbers the message, keeps its completion in m_completions under
 * that number, and posts the inputs to the queue. The queue's report is posted back to the
 * controller's thread, where deliverOutcome takes and runs the completion and then calls
 * outcomeDelivered. The destructor shuts the queue down on its thread before stopping the thread
 * and deleting both.
 */
#include "ServerInteractionController.h"

#include "ApplicationVersion.h"
#include "ServerRequestQueue.h"
#include "platform/foundation/Log.h"

#include <QThread>

namespace orvane {

namespace {

QString required(const QString &value, const char *condition)
{
    // Only a null value is logged; an empty but non-null text passes through unchanged.
    if (!value.isNull())
        return value;
    OV_LOG(QStringLiteral("Invalid parameter not satisfying: %1").arg(QLatin1String(condition)));
    // A non-null empty text is returned, so the stored identifier and version are never null.
    return QStringLiteral("");
}

} // namespace

ServerInteractionController::ServerInteractionController(QObject *parent)
    : ServerInteractionController(ApplicationVersion::identifier(), ApplicationVersion::shortVersion(), {}, parent)
{
}

ServerInteractionController::ServerInteractionController(const QString &appID, const QString &appVersion,
                                                         Configuration configuration, QObject *parent)
    : QObject(parent), m_appID(required(appID, "appID != nil")), m_appVersion(required(appVersion, "appVersion != nil")),
      m_configuration(std::move(configuration))
{
}

ServerInteractionController::~ServerInteractionController()
{
    // Without a thread no message was ever queued, so there is nothing to stop.
    if (!m_thread)
        return;
    ServerRequestQueue *queue = m_queue;
    // BlockingQueuedConnection waits until shutDown has run on the worker thread, before its event
    // loop is quit; the destructor must therefore not run on that thread.
    QMetaObject::invokeMethod(queue, [queue] { queue->shutDown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_queue; // its thread has ended; nothing runs on it any more
    delete m_thread;
}

void ServerInteractionController::contactSupport(const ContactSupportMessage &message, Completion completion)
{
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("ContactSupport"));
        // The queue reports on its thread; the outcome moves to the main thread
        // here, bound to this controller, so it is dropped if the controller goes.
        m_queue = new ServerRequestQueue([this](quint64 number, const ContactSupportOperation::Outcome &outcome) {
            QMetaObject::invokeMethod(
                this, [this, number, outcome] { deliverOutcome(number, outcome); }, Qt::QueuedConnection);
        });
        // The queue is moved before the thread starts, so its queued calls run on the worker
        // thread.
        m_queue->moveToThread(m_thread);
        m_thread->start();
    }
    // Numbers start at 1 and grow with each message, so two messages never share a completion key.
    const quint64 number = ++m_lastNumber;
    m_completions.insert(number, std::move(completion));
    ContactSupportOperation::Inputs inputs;
    inputs.appID = m_appID;
    inputs.appVersion = m_appVersion;
    inputs.message = message;
    // The server settings are read from the installation settings at each send.
    inputs.server = SupportServerSettings::fromInstallation(m_configuration.installation);
    inputs.machine = m_configuration.machine;
    inputs.requestTimeoutMs = m_configuration.requestTimeoutMs;
    ServerRequestQueue *queue = m_queue;
    // The inputs are moved into the posted call, and enqueue runs on the worker thread.
    QMetaObject::invokeMethod(
        queue, [queue, number, inputs = std::move(inputs)]() mutable { queue->enqueue(number, std::move(inputs)); },
        Qt::QueuedConnection);
}

void ServerInteractionController::deliverOutcome(quint64 number, const ContactSupportOperation::Outcome &outcome)
{
    // take removes the entry so a completion runs at most once; an unknown number gives an empty
    // function, which is skipped.
    const Completion completion = m_completions.take(number);
    if (completion)
        completion(outcome);
    ServerRequestQueue *queue = m_queue;
    // The queue is told only after the completion has returned.
    QMetaObject::invokeMethod(queue, [queue] { queue->outcomeDelivered(); }, Qt::QueuedConnection);
}

} // namespace orvane
