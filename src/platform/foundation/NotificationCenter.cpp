/*
 * Keeps registrations as shared entries in a vector, in the order they were added, and calls the
 * matching handlers synchronously when a notification is posted. All removal goes through
 * removeWhere, which flags entries as removed before dropping them from the vector. A post already
 * in progress holds its own shared pointers to the entries, so it sees the flag and skips them.
 * The QObject overload of addObserver connects once per owner to its destroyed signal, so that
 * owner's registrations go away with it. Registering and posting assert that they run on the
 * centre's thread.
 */
#include "NotificationCenter.h"

#include <QThread>

#include <algorithm>

namespace orvane::platform {

NotificationCenter::NotificationCenter(QObject *parent)
    : QObject(parent)
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Never destroyed: observers may still remove themselves during static destruction.
    static NotificationCenter *center = new NotificationCenter;
    return *center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const void *owner, const QString &name,
                                                               const void *object, Handler handler)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // An empty handler registers nothing and returns 0, which no real registration can get because
    // ids start at 1.
    if (!handler)
        return 0;
    auto entry = std::make_shared<Entry>();
    entry->id = m_nextId++;
    entry->owner = owner;
    entry->name = name;
    entry->object = object;
    entry->handler = std::move(handler);
    m_entries.push_back(entry);
    return entry->id;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(QObject *owner, const QString &name,
                                                               const void *object, Handler handler)
{
    const ObserverId id = addObserver(static_cast<const void *>(owner), name, object, std::move(handler));
    // m_watchedOwners keeps one destroyed connection per owner however many registrations it
    // makes; a refused registration (id 0) adds none.
    if (id && owner && !m_watchedOwners.contains(owner)) {
        m_watchedOwners.insert(owner);
        // The owner's address serves only as the set key and as the owner value to match; the
        // object is not used.
        connect(owner, &QObject::destroyed, this, [this, owner] {
            // Dropping the address from the set lets a later object at the same address get its
            // own connection.
            m_watchedOwners.remove(owner);
            removeObserver(static_cast<const void *>(owner));
        });
    }
    return id;
}

template <typename Predicate>
void NotificationCenter::removeWhere(Predicate predicate)
{
    // stable_partition moves the entries to keep to the front in their original order, so the
    // remaining observers are still called in the order they were added.
    auto keep = std::stable_partition(m_entries.begin(), m_entries.end(),
                                      [&](const std::shared_ptr<Entry> &e) { return !predicate(*e); });
    // Flagging before erasing lets a snapshot taken by post, which still shares these entries, see
    // that they are gone.
    for (auto it = keep; it != m_entries.end(); ++it)
        (*it)->removed = true;
    m_entries.erase(keep, m_entries.end());
}

void NotificationCenter::removeObserver(const void *owner)
{
    removeWhere([owner](const Entry &e) { return e.owner == owner; });
}

void NotificationCenter::removeObserver(const void *owner, const QString &name, const void *object)
{
    removeWhere([&](const Entry &e) {
        // An empty name or null object matches anything, so removeObserver(owner, QString())
        // removes the same registrations as removeObserver(owner).
        return e.owner == owner && (name.isEmpty() || e.name == name) && (!object || e.object == object);
    });
}

void NotificationCenter::removeObservation(ObserverId id)
{
    removeWhere([id](const Entry &e) { return e.id == id; });
}

void NotificationCenter::post(const Notification &notification)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Observers may add or remove registrations (their own or others') while
    // being called: work on a snapshot and skip entries removed meanwhile.
    std::vector<std::shared_ptr<Entry>> matching;
    // An entry with an empty name and object X matches every notification posted by X; an entry
    // with a name and a null object matches that name from any sender.
    for (const auto &entry : m_entries) {
        if ((entry->name.isEmpty() || entry->name == notification.name)
            && (!entry->object || entry->object == notification.object))
            matching.push_back(entry);
    }
    // matching holds only the entries that existed when posting began, so handlers added during
    // the loop are not called; entries removed by an earlier handler are skipped through their
    // flag.
    for (const auto &entry : matching) {
        if (!entry->removed)
            entry->handler(notification);
    }
}

void NotificationCenter::post(const QString &name, const void *object, const QVariantMap &userInfo)
{
    post(Notification{name, object, userInfo});
}

} // namespace orvane::platform
