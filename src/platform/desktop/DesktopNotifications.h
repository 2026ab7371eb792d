#pragma once
// User notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). A notification may carry
// an action that runs when the user clicks it. Where no service answers, nothing
// is shown and nothing is said: notifications are a courtesy, never a condition.
//
// Main thread. Calls to the service never block: the answers and the clicks
// arrive through the event loop.
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

namespace orvane::platform {

class DesktopNotifications final : public QObject {
    Q_OBJECT
public:
    static inline const QString ServiceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString InterfaceName = QStringLiteral("org.freedesktop.Notifications");
    /// The action the service reports when the notification itself is clicked.
    static inline const QString DefaultAction = QStringLiteral("default");

    /// Notifications on `bus` (the user's session bus unless given).
    explicit DesktopNotifications(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~DesktopNotifications() override;

    /// The program's notifications on the session bus, made on first use.
    static DesktopNotifications &shared();

    /// Shows a notification with `title` and `body`. `activated` runs (on this
    /// thread) when the user clicks it; the notification is then removed.
    /// `delivered` hears whether a service took it.
    void deliver(const QString &title, const QString &body, std::function<void()> activated,
                 std::function<void(bool)> delivered = {});
    /// Removes a shown notification.
    void remove(uint id);
    /// Notifications shown and not yet clicked or closed.
    int pendingCount() const { return int(m_activations.size()); }

private Q_SLOTS:
    void handleActionInvoked(uint id, const QString &action);
    void handleNotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QHash<uint, std::function<void()>> m_activations;
};

} // namespace orvane::platform
