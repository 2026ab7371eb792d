/*
 * Sends notifications to the desktop's notification service with asynchronous D-Bus calls and
 * keeps, by the id the service returns, the click action of each notification that has one. The
 * service's ActionInvoked and NotificationClosed signals come back through the two slots: a click
 * on the default action runs and forgets its action, and a close forgets it unless the
 * notification only expired. With no bus connection nothing is sent, and deliver reports false at
 * once.
 */
#include "DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"

namespace orvane::platform {

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    // Without a connection no signals are subscribed, so neither slot ever runs for this object.
    if (!m_bus.isConnected())
        return;
    // Only the service's own signals: the sender is the bus name that owns the service.
    m_bus.connect(ServiceName, ObjectPath, InterfaceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(handleActionInvoked(uint, QString)));
    m_bus.connect(ServiceName, ObjectPath, InterfaceName, QStringLiteral("NotificationClosed"), this,
                  SLOT(handleNotificationClosed(uint, uint)));
}

DesktopNotifications::~DesktopNotifications() = default;

DesktopNotifications &DesktopNotifications::shared()
{
    // Made once per process and parented to the application object, so it goes when the
    // application goes; before an application exists it has no parent.
    static auto *notifications = new DesktopNotifications(QDBusConnection::sessionBus(), QCoreApplication::instance());
    return *notifications;
}

void DesktopNotifications::deliver(const QString &title, const QString &body, std::function<void()> activated,
                                   std::function<void(bool)> delivered)
{
    if (!m_bus.isConnected()) {
        if (delivered)
            delivered(false);
        return;
    }
    // The arguments below follow the Notify call's order: application name, id to replace (0 for
    // none), icon (empty), title, body, actions, hints and timeout (-1 leaves it to the service).
    QDBusMessage call = QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, QStringLiteral("Notify"));
    QStringList actions;
    // The actions list holds pairs of key and label; it is empty when there is nothing to run, so
    // a click on such a notification reports no default action.
    if (activated)
        actions << DefaultAction << localized(QStringLiteral("NotificationShowAction"));
    QVariantMap hints;
    const QString application = QCoreApplication::applicationName();
    if (!application.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), application.toLower());
    call << application << uint(0) << QString() << title << body << actions << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, activated = std::move(activated), delivered = std::move(delivered)](QDBusPendingCallWatcher *w) {
                // The reply's value is the id the service gave the notification, the key later
                // signals use.
                const QDBusPendingReply<uint> reply = *w;
                // Deleted later because this runs inside the watcher's own finished signal.
                w->deleteLater();
                const bool shown = !reply.isError();
                if (shown && activated)
                    m_activations.insert(reply.value(), activated);
                if (!shown) {
                    // One flag for the whole process: only the first failure is logged, whatever
                    // instance or call it came from.
                    static bool logged = false;
                    if (!logged)
                        OV_LOG(QStringLiteral("No notification shown: %1").arg(reply.error().message()));
                    logged = true;
                }
                if (delivered)
                    delivered(shown);
            });
}

void DesktopNotifications::remove(uint id)
{
    m_activations.remove(id);
    if (!m_bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, QStringLiteral("CloseNotification"));
    call << id;
    m_bus.asyncCall(call);
}

void DesktopNotifications::handleActionInvoked(uint id, const QString &action)
{
    if (action != DefaultAction)
        return;
    // take() removes the entry, so a repeated ActionInvoked for the same id finds nothing and
    // stops at the next check.
    const std::function<void()> activation = m_activations.take(id);
    if (!activation)
        return;
    // The entry is already gone, so this only asks the service to take the notification down
    // before the action runs.
    remove(id);
    activation();
}

void DesktopNotifications::handleNotificationClosed(uint id, uint reason)
{
    // An expired notification (reason 1) may live on in the desktop's list of
    // notifications and still be clicked there; one dismissed or closed may not.
    if (reason != 1)
        m_activations.remove(id);
}

} // namespace orvane::platform
