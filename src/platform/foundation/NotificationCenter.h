#pragma once
// The process-wide notification centre: named notifications posted synchronously,
// with the sender's identity as object and a small user-info dictionary.
// Main thread only.
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace orvane::platform {

struct Notification {
    QString name;
    /// Identity of the sender (compared by address only, never dereferenced).
    const void *object = nullptr;
    QVariantMap userInfo;
};

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification &)>;
    using ObserverId = quint64;

    explicit NotificationCenter(QObject *parent = nullptr);
    ~NotificationCenter() override;

    /// The centre shared by the whole process.
    static NotificationCenter &defaultCenter();

    /// Calls `handler` for every notification named `name` (a null or empty name:
    /// every name) posted by `object` (null: any sender). Observers are called in
    /// the order they were added. `owner` groups registrations for removal.
    ObserverId addObserver(const void *owner, const QString &name, const void *object, Handler handler);
    /// As above; the registrations also go away when `owner` is destroyed.
    ObserverId addObserver(QObject *owner, const QString &name, const void *object, Handler handler);

    /// Removes every registration of `owner`.
    void removeObserver(const void *owner);
    /// Removes the registrations of `owner` for `name` (null or empty: any name) and
    /// `object` (null: any object).
    void removeObserver(const void *owner, const QString &name, const void *object = nullptr);
    /// Removes one registration.
    void removeObservation(ObserverId id);

    /// Calls the matching observers now. Observers added while posting are not
    /// called for this notification; observers removed while posting are skipped.
    void post(const Notification &notification);
    void post(const QString &name, const void *object = nullptr, const QVariantMap &userInfo = {});

    /// Number of registrations (for tests and diagnostics).
    std::size_t observationCount() const { return m_entries.size(); }

private:
    struct Entry {
        ObserverId id = 0;
        const void *owner = nullptr;
        QString name;
        const void *object = nullptr;
        Handler handler;
        bool removed = false;
    };
    template <typename Predicate>
    void removeWhere(Predicate predicate);

    std::vector<std::shared_ptr<Entry>> m_entries;
    QSet<const QObject *> m_watchedOwners;
    ObserverId m_nextId = 1;
};

} // namespace orvane::platform
