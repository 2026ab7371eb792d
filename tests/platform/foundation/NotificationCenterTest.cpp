/*
 * Checks a NotificationCenter that calls observers registered by owner, name and sender object
 * when a matching notification is posted. An empty name or a null sender matches any, and
 * observers run in the order they were registered. Registrations can be removed by owner, by owner
 * with name and object, or by the id that addObserver returns. During a post, removing a later
 * observer skips it, while one added waits for the next post; registrations whose owner is a
 * QObject go away when that object is destroyed.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"

#include <memory>

using namespace orvane::platform;

TEST(NotificationCenter, deliversInOrderWithNameAndObjectFilters)
{
    NotificationCenter center;
    int senderA = 0;
    int senderB = 0;
    int owner = 0;
    std::vector<QString> calls;
    // Three filters: the first needs name Changed from senderA, the second takes Changed from any
    // sender, and the third takes any name but only from senderB.
    center.addObserver(&owner, QStringLiteral("Changed"), &senderA,
                       [&](const Notification &) { calls.push_back(QStringLiteral("A only")); });
    center.addObserver(&owner, QStringLiteral("Changed"), nullptr, [&](const Notification &n) {
        calls.push_back(QStringLiteral("any sender ") + n.userInfo.value(QStringLiteral("key")).toString());
    });
    center.addObserver(&owner, QString(), &senderB,
                       [&](const Notification &n) { calls.push_back(QStringLiteral("all of B: ") + n.name); });

    // From senderA with userInfo, only the first two match, and they run in registration order;
    // the third is skipped because the sender differs.
    center.post(QStringLiteral("Changed"), &senderA, {{QStringLiteral("key"), QStringLiteral("v")}});
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("A only"), QStringLiteral("any sender v")}));
    calls.clear();
    // Only the third observer takes a name other than Changed.
    center.post(QStringLiteral("Other"), &senderB);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("all of B: Other")}));
    calls.clear();
    // A post without userInfo makes value("key").toString() empty, so the second observer records
    // "any sender " with nothing after it.
    center.post(QStringLiteral("Changed"), &senderB);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("any sender "), QStringLiteral("all of B: Changed")}));
}

TEST(NotificationCenter, removalByOwnerNameAndObject)
{
    NotificationCenter center;
    int sender = 0;
    int owner1 = 0;
    int owner2 = 0;
    int count1 = 0;
    int count2 = 0;
    center.addObserver(&owner1, QStringLiteral("N1"), nullptr, [&](const Notification &) { ++count1; });
    center.addObserver(&owner1, QStringLiteral("N2"), &sender, [&](const Notification &) { ++count1; });
    const auto id = center.addObserver(&owner2, QStringLiteral("N1"), nullptr, [&](const Notification &) { ++count2; });

    // Removes only owner1's N2 registration for sender; its N1 registration stays, so the N1 post
    // below still counts once for owner1 and the N2 post reaches no one.
    center.removeObserver(&owner1, QStringLiteral("N2"), &sender);
    center.post(QStringLiteral("N1"));
    center.post(QStringLiteral("N2"), &sender);
    EXPECT_EQ(count1, 1);
    EXPECT_EQ(count2, 1);

    // Removing by owner drops owner1's remaining registration, and removing by id drops owner2's,
    // so nothing is left to count.
    center.removeObserver(&owner1);
    center.removeObservation(id);
    center.post(QStringLiteral("N1"));
    EXPECT_EQ(count1, 1);
    EXPECT_EQ(count2, 1);
    EXPECT_EQ(center.observationCount(), 0u);
}

TEST(NotificationCenter, observersChangingRegistrationsWhilePosting)
{
    NotificationCenter center;
    int first = 0;
    int second = 0;
    int third = 0;
    int late = 0;
    int ownerA = 0;
    int ownerB = 0;
    int ownerC = 0;
    const QString name = QStringLiteral("N");
    // During a post, this observer removes itself and the later ownerB observer, then adds a new
    // ownerC one. The checks after the first post show ownerB was skipped and the new observer was
    // not called until the next post.
    center.addObserver(&ownerA, name, nullptr, [&](const Notification &) {
        ++first;
        center.removeObserver(&ownerA);      // itself
        center.removeObserver(&ownerB);      // a later observer: skipped this time
        center.addObserver(&ownerC, name, nullptr, [&](const Notification &) { ++late; });
    });
    center.addObserver(&ownerB, name, nullptr, [&](const Notification &) { ++second; });
    center.addObserver(&ownerC, name, nullptr, [&](const Notification &) {
        ++third;
        // Nobody observes "Nested", so the inner post delivers nothing but must not disturb the
        // outer one.
        center.post(QStringLiteral("Nested")); // re-entrant posting is fine
    });
    center.post(name);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 1);
    EXPECT_EQ(late, 0); // added during the post: not called for it
    center.post(name);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(third, 2);
    EXPECT_EQ(late, 1);
}

TEST(NotificationCenter, qobjectOwnersAreRemovedWhenDestroyed)
{
    NotificationCenter center;
    int calls = 0;
    // A QObject owner, unlike the int owners above, has its registrations dropped automatically
    // when it is destroyed.
    auto owner = std::make_unique<QObject>();
    center.addObserver(owner.get(), QStringLiteral("N"), nullptr, [&](const Notification &) { ++calls; });
    center.post(QStringLiteral("N"));
    owner.reset();
    EXPECT_EQ(center.observationCount(), 0u);
    center.post(QStringLiteral("N"));
    EXPECT_EQ(calls, 1);
    // defaultCenter returns the same instance on each call.
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}
