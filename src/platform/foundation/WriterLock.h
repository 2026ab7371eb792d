#pragma once
// A writer's temporary file or folder carries a lock (flock) for as long as the
// writer works on it. The kernel drops the lock when the writer's process ends,
// however it ends, so a later writer can tell what a killed one left behind from
// work still in progress, and remove it: without that, every interrupted save
// would leave a copy of the document beside it for good.
#include <QByteArray>
#include <QString>

#include <functional>

namespace orvane::platform {

class WriterLock {
public:
    WriterLock() = default;
    WriterLock(WriterLock &&other) noexcept;
    WriterLock &operator=(WriterLock &&other) noexcept;
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;
    ~WriterLock();

    /// Locks the file or folder at `path` (not through a symbolic link), waiting
    /// while another process checks it. Invalid when it cannot be opened or locked.
    static WriterLock lock(const QByteArray &path);
    /// Locks it only when no one holds it; invalid otherwise.
    static WriterLock tryLock(const QByteArray &path);
    /// Locks the open file `fd` (which stays the caller's); false when it cannot.
    static bool lockDescriptor(int fd);

    bool isValid() const { return m_fd >= 0; }
    /// Drops the lock.
    void release();

    /// Removes what killed writers left in `folder`: the entries whose name
    /// `matches` (given the entry's full path and name), that are this user's own
    /// (not symbolic links) and that no live writer holds. An empty entry younger
    /// than `EmptyGraceSeconds` stays: its writer may have made it a moment ago and
    /// not locked it yet. Returns how many entries were removed.
    static int removeStale(const QString &folder,
                           const std::function<bool(const QByteArray &path, const QByteArray &name)> &matches);
    static constexpr int EmptyGraceSeconds = 60;

    /// Removes a file or a whole folder tree without following symbolic links.
    static bool removeTree(const QByteArray &path);

private:
    explicit WriterLock(int fd) : m_fd(fd) {}
    static WriterLock open(const QByteArray &path, bool wait);

    int m_fd = -1;
};

} // namespace orvane::platform
