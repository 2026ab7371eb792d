/*
 * Implements the flock-based writer lock and the cleanup of what killed writers left behind. A
 * WriterLock owns one descriptor: moving hands it over, and release or destruction closes it,
 * which drops the lock. open opens the path read-only without following a symbolic link and takes
 * an exclusive flock, retrying when a signal interrupts it; lock waits for the lock, tryLock does
 * not. removeStale lists a folder and filters it through the caller's predicate. For each
 * candidate it checks owner and type, takes the lock without waiting, confirms that the locked
 * descriptor is the same entry, spares young empty ones and removes the rest with nftw.
 */
#include "WriterLock.h"

#include "Log.h"

#include <QFile>

#include <cerrno>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform {

namespace {

// A file counts as empty at size zero, a folder when it lists nothing but "." and "..". A folder
// that cannot be opened counts as not empty, so the grace period in removeStale does not spare it.
bool isEmpty(const QByteArray &path, const struct stat &status)
{
    if (!S_ISDIR(status.st_mode))
        return status.st_size == 0;
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return false;
    bool empty = true;
    while (const struct dirent *entry = ::readdir(dir)) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

// nftw callback. An entry that is already gone (ENOENT) counts as removed, so one that vanishes
// during the walk does not fail it; any other failure returns -1, which stops nftw.
int removeOne(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path) == 0 || errno == ENOENT ? 0 : -1;
}

} // namespace

WriterLock::WriterLock(WriterLock &&other) noexcept : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

// The lock held here is released before the other's descriptor is taken; the self check keeps
// self-assignment from closing its own descriptor.
WriterLock &WriterLock::operator=(WriterLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

WriterLock::~WriterLock()
{
    release();
}

void WriterLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor drops the lock
    m_fd = -1;
}

WriterLock WriterLock::open(const QByteArray &path, bool wait)
{
    // Read access is enough to lock; O_NONBLOCK keeps a planted FIFO from hanging us.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    int result;
    do
        result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (result != 0 && errno == EINTR);
    // Any failure other than EINTR, including EWOULDBLOCK from a held lock under LOCK_NB, closes
    // the descriptor and gives an invalid lock.
    if (result != 0) {
        ::close(fd);
        return {};
    }
    return WriterLock(fd);
}

WriterLock WriterLock::lock(const QByteArray &path)
{
    return open(path, true);
}

WriterLock WriterLock::tryLock(const QByteArray &path)
{
    return open(path, false);
}

// The same retry loop as open, always waiting, and it never closes `fd`, since the descriptor
// stays the caller's.
bool WriterLock::lockDescriptor(int fd)
{
    int result;
    do
        result = ::flock(fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool WriterLock::removeTree(const QByteArray &path)
{
    // Depth first, never through a symbolic link.
    return ::nftw(path.constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

int WriterLock::removeStale(const QString &folder,
                            const std::function<bool(const QByteArray &path, const QByteArray &name)> &matches)
{
    const QByteArray base = QFile::encodeName(folder);
    // Paths are gathered first and the directory is closed before anything is removed, so the
    // listing is never read while entries are deleted.
    std::vector<QByteArray> candidates;
    if (DIR *dir = ::opendir(base.constData())) {
        while (const struct dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray path = base + '/' + name;
            if (matches(path, name))
                candidates.push_back(path);
        }
        ::closedir(dir);
    }
    int removed = 0;
    for (const QByteArray &path : candidates) {
        struct stat status {};
        // lstat sees a symbolic link as a link, so links fail the type test; only this user's
        // regular files and folders go on.
        if (::lstat(path.constData(), &status) != 0 || status.st_uid != ::geteuid()
            || !(S_ISDIR(status.st_mode) || S_ISREG(status.st_mode)))
            continue;
        // Held while it is checked and removed, so no writer can take it up meanwhile.
        const WriterLock held = tryLock(path);
        struct stat locked {};
        // The device and inode of the locked descriptor must equal those from lstat, so an entry
        // swapped between the check and the open is left alone.
        if (!held.isValid() || ::fstat(held.m_fd, &locked) != 0 || locked.st_ino != status.st_ino
            || locked.st_dev != status.st_dev)
            continue;
        // Example: an empty folder modified 30 seconds ago stays (30 < 60); one modified 90
        // seconds ago is removed.
        if (isEmpty(path, locked) && std::time(nullptr) - locked.st_mtime < EmptyGraceSeconds)
            continue;
        if (removeTree(path)) {
            ++removed;
            OV_LOG(QStringLiteral("Removed %1, left by an interrupted write.").arg(QFile::decodeName(path)));
        } else {
            OV_LOG(QStringLiteral("Could not remove %1, left by an interrupted write.").arg(QFile::decodeName(path)));
        }
    }
    return removed;
}

} // namespace orvane::platform
