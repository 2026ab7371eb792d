#include "ZipWrapper.h"

#include "platform/documents/DocumentError.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WriterLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orvane {

using platform::Error;
using platform::FileWrapper;
using platform::FileWrapperMap;

namespace {

// A folder only this user can enter: a real directory (not a link), owned by us,
// with no group or other permissions.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
}

/// The per-user folder `name` in `parent`, made with mode 0700 and checked, so
/// that another user cannot prepare it for us.
std::optional<QByteArray> privateFolderIn(const QByteArray &parent, const QByteArray &name)
{
    const QByteArray folder = parent + '/' + name;
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateFolder(folder)) {
        OV_LOG(QStringLiteral("The temporary folder %1 is not private; it is not used.").arg(QFile::decodeName(folder)));
        return std::nullopt;
    }
    return folder;
}

uint64_t freeBytes(const QByteArray &path)
{
    struct statvfs info {};
    return ::statvfs(path.constData(), &info) == 0 ? uint64_t(info.f_bavail) * info.f_frsize : 0;
}

/// Where the process's temporary folder goes. Large entries need disk space, so
/// not the session's runtime folder (a small in-memory file system): the system's
/// temporary folder or the user's cache folder, whichever has more room.
std::optional<QByteArray> privateBaseFolder()
{
    struct Candidate {
        QByteArray parent;
        QByteArray name;
        uint64_t room;
    };
    const QByteArray temporary = QFile::encodeName(QDir::tempPath());
    QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cacheHome))
        cacheHome = QDir::homePath() + QStringLiteral("/.cache");
    const QByteArray cache = QFile::encodeName(QDir::cleanPath(cacheHome));
    std::vector<Candidate> candidates{
        {temporary, "orvane-" + QByteArray::number(uint(::geteuid())), freeBytes(temporary)},
        {cache, "orvane-temporary", freeBytes(QFileInfo::exists(cacheHome) ? cache : QFile::encodeName(QDir::homePath()))},
    };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.room > b.room; });
    for (const Candidate &candidate : candidates) {
        if (candidate.parent == cache && !QDir().mkpath(cacheHome))
            continue;
        if (const std::optional<QByteArray> folder = privateFolderIn(candidate.parent, candidate.name))
            return folder;
    }
    return std::nullopt;
}

/// Process folders are named by an upper-case UUID.
bool isProcessFolderName(const QByteArray &name)
{
    return name.size() == 36 && !QUuid::fromString(QLatin1String(name)).isNull() && name == name.toUpper();
}

} // namespace

ZipWrapper::ZipWrapper(const FileWrapperMap &children, std::shared_ptr<ZipWrapperDelegate> delegate)
    : FileWrapper(Kind::Directory), m_delegate(std::move(delegate))
{
    adoptFileWrappers(children);
}

ZipWrapper::~ZipWrapper() = default;

std::shared_ptr<ZipWrapper> ZipWrapper::fromPath(const QString &path, std::shared_ptr<ZipWrapperDelegate> delegate,
                                                 Error *error, uint64_t budget)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || uint64_t(file.size()) > ArchiveSizeLimit)
        return nullptr;
    return fromInputStream(&file, uint32_t(file.size()), std::move(delegate), error, budget, path);
}

std::shared_ptr<ZipWrapper> ZipWrapper::fromRegularFileContents(const QByteArray &contents,
                                                                std::shared_ptr<ZipWrapperDelegate> delegate,
                                                                Error *error, uint64_t budget)
{
    if (uint64_t(contents.size()) > ArchiveSizeLimit)
        return nullptr;
    return fromData(contents, std::move(delegate), error, budget);
}

std::shared_ptr<ZipWrapper> ZipWrapper::fromSymbolicLinkDestination(const QString &path,
                                                                    std::shared_ptr<ZipWrapperDelegate> delegate,
                                                                    Error *error, uint64_t budget)
{
    return fromPath(path, std::move(delegate), error, budget);
}

std::shared_ptr<ZipWrapper> ZipWrapper::fromInputStream(QIODevice *stream, uint32_t stackSize,
                                                        std::shared_ptr<ZipWrapperDelegate> delegate, Error *error,
                                                        uint64_t budget, const QString &name)
{
    if (!stream || (!stream->isOpen() && !stream->open(QIODevice::ReadOnly)))
        return nullptr;
    // An archive larger than what it may unpack to is not read into memory at all.
    if (stackSize > budget) {
        stream->close();
        return tooLarge(name, budget, error);
    }
    const QByteArray data = stream->read(stackSize);
    stream->close();
    return fromData(data, std::move(delegate), error, budget, name);
}

std::shared_ptr<ZipWrapper> ZipWrapper::fromData(const QByteArray &data, std::shared_ptr<ZipWrapperDelegate> delegate,
                                                 Error *error, uint64_t budget, const QString &name)
{
    if (uint64_t(data.size()) > budget)
        return tooLarge(name, budget, error);
    auto wrapper = std::make_shared<ZipWrapper>(FileWrapperMap{}, std::move(delegate));
    wrapper->m_inputData = data;
    wrapper->m_stackSize = uint32_t(qMin<uint64_t>(uint64_t(data.size()), ArchiveSizeLimit));
    // Every entry may be inflated about twice (central directory, then fallback
    // scan), and a large one once more when its temporary file fails.
    wrapper->m_inflateBudget = 4 * uint64_t(data.size()) + 65536;
    wrapper->m_budget = ZipReadBudget(budget);
    wrapper->scanLocalHeader();
    wrapper->m_inputData = QByteArray();
    wrapper->m_takenRanges.clear();
    wrapper->m_charges.clear();
    if (wrapper->m_budget.exceeded()) {
        // Dropping the tree removes the temporary files already written.
        return tooLarge(name, budget, error);
    }
    return wrapper;
}

std::shared_ptr<ZipWrapper> ZipWrapper::tooLarge(const QString &name, uint64_t budget, Error *error)
{
    OV_LOG(QStringLiteral("Refused to read the archive %1: it unpacks to more than %2 bytes.")
               .arg(name.isEmpty() ? QStringLiteral("in memory") : name)
               .arg(budget));
    Error refusal = platform::DocumentError::reading(platform::DocumentErrorCode::ReadTooLarge, name);
    refusal.failureReason = platform::formatString(platform::localized(QStringLiteral("ZipErrorUnpacksTooLargeReason")),
                                                   {uint64_t(budget >> 20)});
    setError(error, std::move(refusal));
    return nullptr;
}

QString ZipWrapper::generatedUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> ZipWrapper::tempFolderPath()
{
    // Several documents may be read at once on background threads; they share
    // one folder, made once.
    static std::mutex mutex;
    static QString path;
    std::lock_guard<std::mutex> lock(mutex);
    if (!path.isEmpty())
        return path;
    const std::optional<QByteArray> base = privateBaseFolder();
    if (!base)
        return std::nullopt;
    // Processes that were killed left their folders (and large entries) behind.
    platform::WriterLock::removeStale(QFile::decodeName(*base), [](const QByteArray &, const QByteArray &name) {
        return isProcessFolderName(name);
    });
    const QByteArray candidate = *base + '/' + generatedUID().toLatin1();
    if (::mkdir(candidate.constData(), 0700) != 0 || ::chmod(candidate.constData(), 0700) != 0) {
        OV_LOG(QStringLiteral("Could not create the temporary folder %1.").arg(QFile::decodeName(candidate)));
        return std::nullopt;
    }
    // Locked for the life of the process: it tells other processes that it is in use.
    static platform::WriterLock folderLock;
    folderLock = platform::WriterLock::lock(candidate);
    path = QFile::decodeName(candidate);
    // The files in it go with their nodes; the empty folder goes with the process.
    static QByteArray folderToRemove = candidate;
    std::atexit([] { ::rmdir(folderToRemove.constData()); });
    return path;
}

std::optional<QString> ZipWrapper::generatedTempFilePathWithExtension(const QString &extension)
{
    const std::optional<QString> folder = tempFolderPath();
    if (!folder)
        return std::nullopt;
    QString path = *folder + QLatin1Char('/') + generatedUID();
    if (!extension.isEmpty())
        path += QLatin1Char('.') + extension;
    return path;
}

} // namespace orvane
