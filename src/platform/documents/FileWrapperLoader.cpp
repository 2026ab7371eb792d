/*
 * Loads a file or a folder tree from disk into FileWrapper nodes, bounded by depth, entry count
 * and total bytes. load resolves the path to an absolute one and starts loadAt from the working
 * directory. loadAt opens each entry and checks what it opened, then hands folders to
 * readDirectory and regular files to readRegular; readDirectory calls back into loadAt for each
 * child. One Budget is shared by the whole walk, so counts add up across all subfolders. The first
 * failure stops the walk with its code in Failure, which load turns into an Error.
 */
#include "FileWrapperLoader.h"

#include "DocumentError.h"

#include "platform/foundation/Log.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform {

namespace {

// The limits plus running totals: entries counts named children across every folder, and bytes
// sums the regular-file contents read so far.
struct Budget {
    FileWrapperLoader::Limits limits;
    int64_t entries = 0;
    int64_t bytes = 0;
};

// The code of the first failure; it starts as ReadUnknown.
struct Failure {
    DocumentErrorCode code = DocumentErrorCode::ReadUnknown;
};

/// Reads the regular file open at `fd` within the byte budget.
FileWrapperPtr readRegular(int fd, const struct stat &status, Budget &budget, Failure &failure)
{
    // The stat size is checked before any allocation. With a 1 GiB limit and 900 MiB already read,
    // a 200 MiB file is refused here.
    const int64_t remaining = budget.limits.maxTotalBytes - budget.bytes;
    if (status.st_size > remaining) {
        failure.code = DocumentErrorCode::ReadTooLarge;
        return nullptr;
    }
    QByteArray contents;
    // Safe to reserve because the stat size already fits in what remains.
    contents.reserve(static_cast<qsizetype>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A read interrupted by a signal is retried, not failed.
            if (errno == EINTR)
                continue;
            failure.code = DocumentError::readCodeForErrno(errno);
            return nullptr;
        }
        if (got == 0)
            break;
        // The file may grow while it is read.
        if (contents.size() + got > remaining) {
            failure.code = DocumentErrorCode::ReadTooLarge;
            return nullptr;
        }
        contents.append(buffer, got);
    }
    // Bytes are charged only once the whole file has been read.
    budget.bytes += contents.size();
    return FileWrapper::regularFileWithContents(std::move(contents));
}

// Declared ahead because readDirectory and loadAt call each other.
FileWrapperPtr loadAt(int parentFd, const QByteArray &name, int depth, Budget &budget, Failure &failure);

FileWrapperPtr readDirectory(int fd, int depth, Budget &budget, Failure &failure)
{
    // The top path is depth 0, so with maxDepth 32 a folder at depth 32 fails the whole load
    // rather than being skipped. readDirectory owns fd and closes it on every path: directly
    // before fdopendir succeeds, and through closedir after.
    if (depth >= budget.limits.maxDepth) {
        failure.code = DocumentErrorCode::ReadTooLarge;
        ::close(fd);
        return nullptr;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        failure.code = DocumentError::readCodeForErrno(errno);
        ::close(fd);
        return nullptr;
    }
    FileWrapperMap children;
    bool ok = true;
    while (struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // Counted before the stat, so skipped links and pipes use up entries too. With maxEntries
        // 100000, the 100001st child fails the load.
        if (++budget.entries > budget.limits.maxEntries) {
            failure.code = DocumentErrorCode::ReadTooLarge;
            ok = false;
            break;
        }
        struct stat status {};
        // AT_SYMLINK_NOFOLLOW reports a link as a link, so it falls into the skip branch below.
        if (::fstatat(::dirfd(dir), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            OV_LOG(QStringLiteral("Skipped the entry \"%1\": not a file or folder.").arg(QFile::decodeName(name)));
            continue;
        }
        // One failed child fails the folder and, in turn, the whole load; the child has already
        // set the failure code.
        FileWrapperPtr child = loadAt(::dirfd(dir), name, depth + 1, budget, failure);
        if (!child) {
            ok = false;
            break;
        }
        const QString key = QFile::decodeName(name);
        child->setFilename(key);
        children.emplace(key, std::move(child));
    }
    ::closedir(dir); // closes fd
    if (!ok)
        return nullptr;
    return FileWrapper::directoryWithFileWrappers(std::move(children));
}

FileWrapperPtr loadAt(int parentFd, const QByteArray &name, int depth, Budget &budget, Failure &failure)
{
    // Entries inside a folder are never followed through links; the top path may be a link.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (depth > 0 ? O_NOFOLLOW : 0);
    // O_NONBLOCK keeps an open of a FIFO from waiting for a writer; fstat then tells what was
    // actually opened.
    const int fd = ::openat(parentFd, name.constData(), flags);
    if (fd < 0) {
        failure.code = DocumentError::readCodeForErrno(errno);
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        failure.code = DocumentError::readCodeForErrno(errno);
        ::close(fd);
        return nullptr;
    }
    // Ownership of fd passes to readDirectory.
    if (S_ISDIR(status.st_mode))
        return readDirectory(fd, depth, budget, failure); // takes fd
    FileWrapperPtr node;
    if (S_ISREG(status.st_mode)) {
        // Back to blocking reads for a regular file.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        node = readRegular(fd, status, budget, failure);
    } else {
        // A pipe, device or socket reached here, either as the top path or through an entry that
        // changed after it was listed.
        failure.code = DocumentErrorCode::ReadCorruptFile;
    }
    ::close(fd);
    return node;
}

} // namespace

FileWrapperPtr FileWrapperLoader::load(const QString &path, Error *error)
{
    return load(path, Limits{}, error);
}

FileWrapperPtr FileWrapperLoader::load(const QString &path, const Limits &limits, Error *error)
{
    Budget budget{limits};
    Failure failure;
    const QByteArray encoded = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // An empty path never reaches loadAt; absoluteFilePath would otherwise turn it into the
    // working directory.
    FileWrapperPtr node = path.isEmpty() ? nullptr : loadAt(AT_FDCWD, encoded, 0, budget, failure);
    if (!node) {
        if (path.isEmpty())
            failure.code = DocumentErrorCode::ReadNoSuchFile;
        setError(error, DocumentError::reading(failure.code, path));
        return nullptr;
    }
    // The top node is named after the last part of the path as given, even when the top path is a
    // link.
    node->setFilename(QFileInfo(path).fileName());
    return node;
}

} // namespace orvane::platform
