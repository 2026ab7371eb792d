/*
 * Gives each test a private D-Bus session bus and a fake desktop notification service on it.
 * PrivateBus starts a dbus-daemon, reads the address it prints and hands out named connections,
 * which it disconnects before killing the daemon. FakeNotificationServer takes the object path and
 * the well-known service name on one such connection, answers Notify and CloseNotification, and
 * records them in its public vectors. When the test clicks a notification, it emits the signals
 * the notification spec defines for a user click, over the same connection.
 */
#pragma once
// A private D-Bus session bus for one test, and a stand-in for the desktop's
// notification service on it that records what it is asked to show and clicks
// notifications when the test says so.
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace orvane::test {

/// A dbus-daemon of its own, ended with the object.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // If the daemon cannot start, the address stays empty, and isRunning reports false.
        if (!m_daemon.waitForStarted(5000))
            return;
        // Waits up to 100 times 50 ms, about five seconds, for the first output line. With
        // --print-address=1 that line is the bus address. If no line arrives, readLine gives an
        // empty address.
        for (int i = 0; i < 100 && !m_daemon.canReadLine(); ++i)
            m_daemon.waitForReadyRead(50);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Each name recorded by connect is dropped from Qt's connection registry before the daemon
        // goes away.
        for (const QString &name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString &address() const { return m_address; }
    /// A connection of its own to this bus.
    QDBusConnection connect(const QString &name)
    {
        // The object's address in hex is appended so that two PrivateBus objects in one process
        // never share a connection name. Qt hands back an existing connection when a name is
        // reused.
        const QString unique = name + QStringLiteral("-") + QString::number(quintptr(this), 16);
        m_connections << unique;
        return QDBusConnection::connectToBus(m_address, unique);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

class FakeNotificationServer final : public QDBusVirtualObject {
public:
    struct Shown {
        uint id = 0;
        QString application;
        QString title;
        QString body;
        QStringList actions;
    };

    explicit FakeNotificationServer(QDBusConnection bus) : m_bus(bus)
    {
        // SingleNode makes the object handle only this exact path. Registration counts as done
        // only if both the object path and the service name were taken.
        m_registered = m_bus.registerVirtualObject(path(), this, QDBusConnection::SingleNode) &&
                       m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~FakeNotificationServer() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_bus.unregisterObject(path());
    }

    bool isRegistered() const { return m_registered; }

    /// The user clicks notification `id`.
    void click(uint id)
    {
        // A click is sent as the "default" action, then as a close with reason 2, which the
        // notification spec defines as dismissed by the user.
        emitSignal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")});
        emitSignal(QStringLiteral("NotificationClosed"), {id, uint(2)});
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QList<QVariant> args = message.arguments();
        // Notify has eight arguments in spec order: app name, replaced id, icon, summary, body,
        // actions, hints, timeout. Ids start at 1 and rise with each call; the replaced id is
        // ignored.
        if (message.member() == QLatin1String("Notify") && args.size() == 8) {
            Shown shown;
            shown.id = ++m_lastId;
            shown.application = args.at(0).toString();
            shown.title = args.at(3).toString();
            shown.body = args.at(4).toString();
            shown.actions = args.at(5).toStringList();
            notifications.push_back(shown);
            connection.send(message.createReply(QVariant::fromValue(shown.id)));
            return true;
        }
        if (message.member() == QLatin1String("CloseNotification") && args.size() == 1) {
            closed.push_back(args.at(0).toUInt());
            connection.send(message.createReply());
            // The caller gets its reply first, then the close signal with reason 3, which the spec
            // defines as closed by a CloseNotification call.
            emitSignal(QStringLiteral("NotificationClosed"), {args.at(0).toUInt(), uint(3)});
            return true;
        }
        // Any other member, or a wrong argument count, is left to Qt as unhandled.
        return false;
    }

    std::vector<Shown> notifications;
    std::vector<uint> closed;

private:
    static QString path() { return QStringLiteral("/org/freedesktop/Notifications"); }
    void emitSignal(const QString &name, const QList<QVariant> &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path(), QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(arguments);
        m_bus.send(signal);
    }

    QDBusConnection m_bus;
    bool m_registered = false;
    uint m_lastId = 0;
};

} // namespace orvane::test
