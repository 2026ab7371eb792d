/*
 * Sets, clears and reads the backup mark with the Linux extended-attribute calls on the path's
 * file-system encoding. Only the exact five bytes "false", with no terminator, count as the mark.
 */
#include "MRBURLExtensions.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/xattr.h>

namespace orvane {

namespace {

constexpr const char *attributeName = "user.xdg.robots.backup";

} // namespace

bool MRBURLExtensions::setExcludeFromBackup(const QString &path, bool exclude)
{
    if (!QFileInfo::exists(path))
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (exclude)
        return setxattr(native.constData(), attributeName, "false", 5, 0) == 0;
    // An attribute that is already absent counts as cleared, so clearing twice succeeds.
    return removexattr(native.constData(), attributeName) == 0 || errno == ENODATA;
}

bool MRBURLExtensions::isExludedFromBackup(const QString &path)
{
    char value[16] = {};
    const ssize_t size = getxattr(QFile::encodeName(path).constData(), attributeName, value, sizeof value - 1);
    return size == 5 && qstrncmp(value, "false", 5) == 0;
}

} // namespace orvane
