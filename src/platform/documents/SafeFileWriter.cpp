#include "SafeFileWriter.h"

#include "DocumentError.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WriterLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform {

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool fsyncPath(const QByteArray &path, bool isDirectory)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (isDirectory ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    int result = ::fsync(fd);
    // File systems that cannot sync a folder say so with EINVAL; that is no failure.
    if (result != 0 && (errno == EINVAL || errno == EROFS))
        result = 0;
    ::close(fd);
    return result == 0;
}

/// Flushes every file and folder of the tree at `path` to disk.
bool fsyncTree(const QByteArray &path, int depth = 0)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return false;
    if (S_ISLNK(status.st_mode))
        return true;
    if (!S_ISDIR(status.st_mode))
        return fsyncPath(path, false);
    if (depth > 64)
        return false;
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return false;
    bool ok = true;
    while (struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (!fsyncTree(path + '/' + name, depth + 1)) {
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    return ok && fsyncPath(path, true);
}

/// Puts `source` in the place of the existing `target`; the old target ends up at
/// `source`'s path. An exchange is atomic for files and folders alike; where the
/// file system cannot exchange, a plain rename serves for files, and folders are
/// moved aside first and moved back on failure.
bool exchange(const QByteArray &source, const QByteArray &target, const QByteArray &aside, int *failure)
{
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        *failure = errno;
        return false;
    }
    struct stat targetStatus {}, sourceStatus {};
    if (::lstat(target.constData(), &targetStatus) == 0 && !S_ISDIR(targetStatus.st_mode)
        && ::lstat(source.constData(), &sourceStatus) == 0 && !S_ISDIR(sourceStatus.st_mode)) {
        if (::rename(source.constData(), target.constData()) == 0)
            return true;
        *failure = errno;
        return false;
    }
    if (::rename(target.constData(), aside.constData()) != 0) {
        *failure = errno;
        return false;
    }
    if (::rename(source.constData(), target.constData()) != 0) {
        *failure = errno;
        if (::rename(aside.constData(), target.constData()) != 0)
            OV_LOG(QStringLiteral("Could not move %1 back into place: %2.")
                       .arg(QFile::decodeName(aside), errnoText(errno)));
        return false;
    }
    return true;
}

constexpr char PreviousVersionName[] = ".previous";

/// A save folder of ours for `targetName`: our prefix and mkdtemp's six
/// characters, holding nothing but that target's new or previous version.
bool isSaveFolderOf(const QByteArray &path, const QByteArray &name, const QByteArray &targetName)
{
    const QByteArray prefix = QFile::encodeName(SafeFileWriter::temporaryFolderPrefix());
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return false;
    bool same = true;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray child(entry->d_name);
        if (child != "." && child != ".." && child != targetName && child != PreviousVersionName) {
            same = false;
            break;
        }
    }
    ::closedir(dir);
    return same;
}

/// Removes the save folders that interrupted saves of the same target left
/// beside it (no live writer holds them).
void removeStaleSaveFolders(const QString &folder, const QString &targetName)
{
    const QByteArray name = QFile::encodeName(targetName);
    WriterLock::removeStale(folder, [&](const QByteArray &path, const QByteArray &entry) {
        return isSaveFolderOf(path, entry, name);
    });
}

} // namespace

QString SafeFileWriter::temporaryFolderPrefix()
{
    return QStringLiteral(".orvane-save-");
}

bool SafeFileWriter::replace(const QString &targetPath, const Writer &write, Error *error)
{
    // Saving through a symbolic link replaces the file it points to, not the link.
    const QFileInfo linkInfo(targetPath);
    const QFileInfo targetInfo(linkInfo.isSymLink() && linkInfo.exists() ? linkInfo.canonicalFilePath() : targetPath);
    const QString folder = targetInfo.absolutePath();
    const QString name = targetInfo.fileName();
    if (name.isEmpty() || !write) {
        setError(error, DocumentError::writing(DocumentErrorCode::WriteInvalidFileName, targetPath));
        return false;
    }
    // What earlier saves of this target left when they were killed goes first; while
    // no version is in place yet, only once this save has put one there.
    const bool targetExisted = QFileInfo::exists(targetInfo.absoluteFilePath());
    if (targetExisted)
        removeStaleSaveFolders(folder, name);
    QByteArray pattern = QFile::encodeName(folder + QLatin1Char('/') + temporaryFolderPrefix()) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        const int failure = errno;
        OV_LOG(QStringLiteral("Could not make a temporary folder beside %1: %2.").arg(targetPath, errnoText(failure)));
        setError(error, DocumentError::writing(DocumentError::writeCodeForErrno(failure), targetPath));
        return false;
    }
    const QString temporaryFolder = QFile::decodeName(pattern);
    // Held until the folder is gone: it tells later saves that this one is alive.
    const WriterLock lock = WriterLock::lock(pattern);
    if (!lock.isValid())
        OV_LOG(QStringLiteral("Could not lock the temporary folder %1.").arg(temporaryFolder));
    const QString temporaryPath = temporaryFolder + QLatin1Char('/') + name;
    const QByteArray temporaryEncoded = QFile::encodeName(temporaryPath);
    const QByteArray targetEncoded = QFile::encodeName(targetInfo.absoluteFilePath());
    auto cleanUp = [&] {
        if (!QDir(temporaryFolder).removeRecursively())
            OV_LOG(QStringLiteral("Could not remove the temporary folder %1.").arg(temporaryFolder));
    };

    Error writeError;
    if (!write(temporaryPath, &writeError)) {
        cleanUp();
        setError(error, writeError.isNull() ? DocumentError::writing(DocumentErrorCode::WriteUnknown, targetPath)
                                            : writeError);
        return false;
    }
    struct stat written {};
    if (::lstat(temporaryEncoded.constData(), &written) != 0) {
        OV_LOG(QStringLiteral("The writer reported success but wrote nothing for %1.").arg(targetPath));
        cleanUp();
        setError(error, DocumentError::writing(DocumentErrorCode::WriteIncomplete, targetPath));
        return false;
    }
    // The new version keeps the permissions of the file it replaces.
    struct stat existing {};
    const bool targetExists = ::lstat(targetEncoded.constData(), &existing) == 0;
    if (targetExists && S_ISREG(existing.st_mode) && S_ISREG(written.st_mode))
        ::chmod(temporaryEncoded.constData(), existing.st_mode & 07777);
    if (!fsyncTree(temporaryEncoded)) {
        const int failure = errno;
        OV_LOG(QStringLiteral("Could not flush %1 to disk: %2.").arg(temporaryPath, errnoText(failure)));
        cleanUp();
        setError(error, DocumentError::writing(DocumentError::writeCodeForErrno(failure), targetPath));
        return false;
    }

    int failure = 0;
    bool replaced = false;
    if (targetExists) {
        replaced = exchange(temporaryEncoded, targetEncoded,
                            QFile::encodeName(temporaryFolder) + '/' + PreviousVersionName, &failure);
    } else {
        replaced = ::rename(temporaryEncoded.constData(), targetEncoded.constData()) == 0;
        failure = replaced ? 0 : errno;
    }
    if (!replaced) {
        OV_LOG(QStringLiteral("Could not move the new version of %1 into place: %2.")
                   .arg(targetPath, errnoText(failure)));
        cleanUp();
        setError(error, DocumentError::writing(DocumentError::writeCodeForErrno(failure), targetPath));
        return false;
    }
    fsyncPath(QFile::encodeName(folder), true);
    cleanUp(); // holds the previous version after an exchange
    if (!targetExisted)
        removeStaleSaveFolders(folder, name);
    return true;
}

} // namespace orvane::platform
