// Notifications through a stand-in notification service on a private session
// bus: shown with their texts and action, clicked, and quietly dropped where no
// service answers; files opened through the workspace.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/desktop/DesktopNotifications.h"
#include "platform/desktop/Workspace.h"
#include "support/TestSupport.h"
#include "support/NotificationTestSupport.h"

using namespace orvane::platform;
using namespace orvane::test;

// A notification is delivered through the server on the private bus, its texts and default action
// are checked, and then it is clicked. The click must run the activation callback exactly once,
// close that notification on the server and drop the pending count from 1 to 0.
TEST(DesktopNotifications, clickingANotificationRunsItsActionOnceAndRemovesIt)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    // The server and the client each get their own connection to the same private bus, so every
    // call crosses the bus as it would between two programs.
    FakeNotificationServer server(bus.connect(QStringLiteral("server")));
    ASSERT_TRUE(server.isRegistered());
    DesktopNotifications notifications(bus.connect(QStringLiteral("client")));

    int activations = 0;
    std::optional<bool> delivered;
    notifications.deliver(QStringLiteral("Audio export finished"), QStringLiteral("“Book” is ready to play."),
                          [&] { ++activations; }, [&](bool shown) { delivered = shown; });
    // deliver reports whether the notification was shown through its second callback, which
    // arrives later. runUntil pumps the event loop until the predicate holds and returns false if
    // it never does.
    ASSERT_TRUE(runUntil([&] { return delivered.has_value(); }));
    EXPECT_TRUE(*delivered);
    ASSERT_EQ(server.notifications.size(), 1u);
    const auto &shown = server.notifications.front();
    EXPECT_EQ(shown.title, QStringLiteral("Audio export finished"));
    EXPECT_EQ(shown.body, QStringLiteral("“Book” is ready to play."));
    EXPECT_TRUE(shown.actions.contains(DesktopNotifications::DefaultAction));
    // The entry stays pending while the shown notification waits for its click. The checks after
    // the click show that the click removes it.
    EXPECT_EQ(notifications.pendingCount(), 1);

    server.click(shown.id);
    ASSERT_TRUE(runUntil([&] { return activations == 1 && !server.closed.empty(); }));
    EXPECT_EQ(server.closed.front(), shown.id);
    EXPECT_EQ(notifications.pendingCount(), 0);
    // With the pending entry gone, a repeated click has nothing to run.
    server.click(shown.id); // a second click (or a stale signal) does nothing
    // The predicate is never true, so this just pumps events for the whole limit. Any late signal
    // from the second click arrives before the activation count is checked.
    runUntil([] { return false; }, 200);
    EXPECT_EQ(activations, 1);
}

// Two ways of having no service: a live private bus where no server has registered, and a
// connection to a bus address that does not exist. Both must report false through the delivery
// callback, leave nothing pending and run no action.
TEST(DesktopNotifications, withoutAServiceNothingIsShownAndNothingFails)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    struct Case {
        const char *name;
        QDBusConnection connection;
    };
    const Case cases[] = {
        {"a bus without the service", bus.connect(QStringLiteral("lonely"))},
        {"no bus at all", QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DesktopNotifications notifications(c.connection);
        int activations = 0;
        std::optional<bool> delivered;
        notifications.deliver(QStringLiteral("Title"), QStringLiteral("Body"), [&] { ++activations; },
                              [&](bool shown) { delivered = shown; });
        ASSERT_TRUE(runUntil([&] { return delivered.has_value(); }, 10000));
        EXPECT_FALSE(*delivered);
        EXPECT_EQ(notifications.pendingCount(), 0);
        EXPECT_EQ(activations, 0);
    }
    // connectToBus registered this connection under the name "none". Removing it lets a later
    // connection with that name start fresh instead of reusing this one.
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// openUrl hands a valid file URL to the opener set for testing and returns that opener's answer.
// The empty URL returns false without reaching the opener, since only one URL is recorded.
TEST(Workspace, opensUrlsThroughTheOpenerInForce)
{
    std::vector<QUrl> opened;
    Workspace::setOpenerForTesting([&](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(Workspace::openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/book.m4a"))));
    EXPECT_FALSE(Workspace::openUrl(QUrl()));
    // Resetting to an empty opener matters because the lambda captures `opened` by reference. A
    // later call would otherwise write into a vector that no longer exists.
    Workspace::setOpenerForTesting({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().toLocalFile(), QStringLiteral("/tmp/book.m4a"));
}
