/*
 * Creates and checks per-user folders with POSIX calls. path() makes the folder with mode 0700 or
 * accepts one that already exists, and then checks it with isPrivate() on every call.
 * makePrivateFolder() makes one subfolder and refuses any name that already exists.
 */
#include "PrivateTemporaryFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Log.h"

namespace orvane::platform {

bool PrivateTemporaryFolder::isPrivate(const QString &path)
{
    struct stat status {};
    // lstat does not follow symbolic links, so a link to a private folder fails the S_ISDIR test.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::optional<QString> PrivateTemporaryFolder::path()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/orvane-") + QString::number(::geteuid());
    // An existing entry is allowed here only because isPrivate() then decides whether it is
    // acceptable.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        OV_LOG(QStringLiteral("Could not make the temporary folder %1: %2").arg(folder, QString::fromLocal8Bit(strerror(errno))));
        return std::nullopt;
    }
    if (!isPrivate(folder)) {
        OV_LOG(QStringLiteral("The temporary folder %1 is not private to this user; it is not used.").arg(folder));
        return std::nullopt;
    }
    return folder;
}

bool PrivateTemporaryFolder::makePrivateFolder(const QString &parent, const QString &name)
{
    const QByteArray path = QFile::encodeName(parent + QLatin1Char('/') + name);
    // mkdir applies the umask, which may only take permissions away; chmod makes sure.
    return ::mkdir(path.constData(), 0700) == 0 && ::chmod(path.constData(), 0700) == 0;
}

} // namespace orvane::platform
