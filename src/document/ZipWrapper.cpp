#include "ZipWrapper.h"

#include "platform/foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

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

// Where the process's temporary folder goes: the session's runtime folder when it
// is private, else a per-user folder in the system's temporary folder, made here
// with mode 0700 and checked, so that another user cannot prepare it for us.
std::optional<QByteArray> privateBaseFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return runtime;
    const QByteArray perUser = QFile::encodeName(QDir::tempPath()) + "/orvane-" + QByteArray::number(uint(::geteuid()));
    if (::mkdir(perUser.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateFolder(perUser)) {
        OV_LOG(QStringLiteral("The temporary folder %1 is not private; large entries stay in memory.")
                   .arg(QFile::decodeName(perUser)));
        return std::nullopt;
    }
    return perUser;
}

} // namespace

ZipWrapper::ZipWrapper(const FileWrapperMap &children, std::shared_ptr<ZipWrapperDelegate> delegate)
    : FileWrapper(Kind::Directory), m_delegate(std::move(delegate))
{
    adoptFileWrappers(children);
}

ZipWrapper::~ZipWrapper() = default;

std::shared_ptr<ZipWrapper> ZipWrapper::fromPath(const QString &path, std::shared_ptr<ZipWrapperDelegate> delegate)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || uint64_t(file.size()) > ArchiveSizeLimit)
        return nullptr;
    return fromInputStream(&file, uint32_t(file.size()), std::move(delegate));
}

std::shared_ptr<ZipWrapper> ZipWrapper::fromRegularFileContents(const QByteArray &contents,
                                                                std::shared_ptr<ZipWrapperDelegate> delegate)
{
    if (uint64_t(contents.size()) > ArchiveSizeLimit)
        return nullptr;
    return fromData(contents, std::move(delegate));
}

std::shared_ptr<ZipWrapper> ZipWrapper::fromSymbolicLinkDestination(const QString &path,
                                                                    std::shared_ptr<ZipWrapperDelegate> delegate)
{
    return fromPath(path, std::move(delegate));
}

std::shared_ptr<ZipWrapper> ZipWrapper::fromInputStream(QIODevice *stream, uint32_t stackSize,
                                                        std::shared_ptr<ZipWrapperDelegate> delegate)
{
    if (!stream || (!stream->isOpen() && !stream->open(QIODevice::ReadOnly)))
        return nullptr;
    const QByteArray data = stream->read(stackSize);
    stream->close();
    return fromData(data, std::move(delegate));
}

std::shared_ptr<ZipWrapper> ZipWrapper::fromData(const QByteArray &data, std::shared_ptr<ZipWrapperDelegate> delegate)
{
    auto wrapper = std::make_shared<ZipWrapper>(FileWrapperMap{}, std::move(delegate));
    wrapper->m_inputData = data;
    wrapper->m_stackSize = uint32_t(qMin<uint64_t>(uint64_t(data.size()), ArchiveSizeLimit));
    // Every entry may be inflated about twice (central directory, then fallback
    // scan), and a large one once more when its temporary file fails.
    wrapper->m_inflateBudget = 4 * uint64_t(data.size()) + 65536;
    wrapper->scanLocalHeader();
    wrapper->m_inputData = QByteArray();
    wrapper->m_takenRanges.clear();
    return wrapper;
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
    const QByteArray candidate = *base + '/' + generatedUID().toLatin1();
    if (::mkdir(candidate.constData(), 0700) != 0 || ::chmod(candidate.constData(), 0700) != 0) {
        OV_LOG(QStringLiteral("Could not create the temporary folder %1.").arg(QFile::decodeName(candidate)));
        return std::nullopt;
    }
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
