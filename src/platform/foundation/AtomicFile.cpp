/*
 * Writes a file atomically. open() creates an exclusive, locked temporary file in the target's
 * folder, device() exposes it for writing, and commit() flushes it, syncs it, renames it over the
 * target and syncs the folder. cancel() closes and unlinks the temporary file; the destructor and
 * every failure routed through fail() call it, so a failed or abandoned write leaves the target
 * untouched. m_fd, m_file and m_temporary are shared across these calls, and the static write()
 * runs the whole open, write, commit sequence for one buffer.
 */
#include "AtomicFile.h"

#include "WriterLock.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform {

namespace {

// With the leading dot and a 6-character random tail, a target "notes.txt" gets temporary names
// like ".notes.txt.orvane-write-" plus six letters or digits.
const QByteArray TemporaryInfix = ".orvane-write-";
constexpr int RandomLength = 6;
// Room for the dot, the infix and the random part within a 255-byte file name.
constexpr qsizetype MaximumStem = 200;

// Only the first 200 bytes of the name are kept, so 1 + 200 + 14 + 6 = 221 bytes stays under the
// 255-byte limit however long the target name is.
QByteArray stemOf(const QByteArray &targetName)
{
    return '.' + targetName.left(MaximumStem) + TemporaryInfix;
}

QByteArray randomPart()
{
    // sizeof includes the terminating NUL, hence the minus one below: 62 usable characters, all
    // letters and digits, matching the isalnum check in isTemporaryName.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out(RandomLength, Qt::Uninitialized);
    for (char &c : out)
        c = alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))];
    return out;
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH},
    };
    for (const auto &[permission, bit] : bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    return mode;
}

// "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt" gives ".", so the folder can always
// be opened.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

} // namespace

// A dangling link fails exists(), so its own absolute path becomes the target and the rename
// replaces the link itself.
AtomicFile::AtomicFile(const QString &path)
{
    const QFileInfo info(path);
    // Writing through a link replaces the file it points to, not the link.
    m_target = QFile::encodeName(info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::isTemporaryName(const QByteArray &name, const QByteArray &targetName)
{
    const QByteArray stem = stemOf(targetName);
    // The size check rejects names whose tail is longer or shorter than six characters, so the
    // target itself and unrelated dot files never match.
    if (name.size() != stem.size() + RandomLength || !name.startsWith(stem))
        return false;
    for (const char c : name.right(RandomLength)) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool AtomicFile::fail(const QString &what, int error)
{
    m_errorString = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    cancel();
    return false;
}

bool AtomicFile::open()
{
    // Discards any temporary file left by an earlier open() on this object.
    cancel();
    m_errorString.clear();
    const QByteArray folder = folderOf(m_target);
    const QByteArray targetName = m_target.mid(m_target.lastIndexOf('/') + 1);
    // A path ending in '/' leaves no name to build a temporary from.
    if (targetName.isEmpty())
        return fail(QStringLiteral("No file name"), EINVAL);
    // The predicate only accepts names that isTemporaryName recognises for this exact target, so
    // temporaries of other files in the folder are left alone.
    WriterLock::removeStale(QFile::decodeName(folder), [&](const QByteArray &, const QByteArray &name) {
        return isTemporaryName(name, targetName);
    });

    // O_EXCL makes a name collision fail with EEXIST instead of reusing a file; only that error is
    // retried, up to 100 fresh random names.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QByteArray candidate = folder + '/' + stemOf(targetName) + randomPart();
        // 0666: the umask decides, as for any new file.
        m_fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_temporary = candidate;
        else if (const int error = errno; error != EEXIST)
            return fail(QStringLiteral("Could not create a temporary file beside %1").arg(QFile::decodeName(m_target)),
                        error);
    }
    if (m_fd < 0)
        return fail(QStringLiteral("Could not create a temporary file beside %1").arg(QFile::decodeName(m_target)),
                    EEXIST);
    // The lock is held on the descriptor until commit() or cancel() closes it.
    if (!WriterLock::lockDescriptor(m_fd)) {
        const int error = errno;
        return fail(QStringLiteral("Could not lock %1").arg(QFile::decodeName(m_temporary)), error);
    }

    struct stat existing {};
    // Explicit permissions win; otherwise a regular existing target passes on its mode bits (07777
    // keeps setuid, setgid and sticky bits and drops the file type).
    if (m_permissions) {
        ::fchmod(m_fd, modeOf(*m_permissions));
    } else if (::stat(m_target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(m_fd, existing.st_mode & 07777);
    }
    m_file = std::make_unique<QFile>();
    // DontCloseHandle leaves m_fd owned by this object, so it stays open for fsync and the lock
    // after the QFile is closed.
    if (!m_file->open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return fail(QStringLiteral("Could not open %1").arg(QFile::decodeName(m_temporary)), EBADF);
    return true;
}

QIODevice *AtomicFile::device()
{
    return m_file.get();
}

bool AtomicFile::commit()
{
    if (m_fd < 0 || !m_file) {
        m_errorString = QStringLiteral("Not open");
        return false;
    }
    // A write error recorded earlier on the QFile also fails the commit, even when the final flush
    // succeeds.
    if (!m_file->flush() || m_file->error() != QFileDevice::NoError) {
        m_errorString = m_file->errorString();
        cancel();
        return false;
    }
    // Closing the QFile does not close m_fd, which is synced next.
    m_file->close();
    if (::fsync(m_fd) != 0) {
        const int error = errno;
        return fail(QStringLiteral("Could not write %1 to disk").arg(QFile::decodeName(m_target)), error);
    }
    if (::rename(m_temporary.constData(), m_target.constData()) != 0) {
        const int error = errno;
        return fail(QStringLiteral("Could not replace %1").arg(QFile::decodeName(m_target)), error);
    }
    // After the rename the temporary name no longer belongs to this writer, so cancel() must not
    // unlink it.
    m_temporary.clear();
    // Syncing the folder makes the rename itself durable; failure to open or sync it does not fail
    // the commit.
    const int folder = ::open(folderOf(m_target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    ::close(m_fd); // drops the lock
    m_fd = -1;
    m_file.reset();
    return true;
}

// Safe to call repeatedly: every step checks or resets its own state.
void AtomicFile::cancel()
{
    if (m_file)
        m_file->close();
    m_file.reset();
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool AtomicFile::write(const QString &path, const QByteArray &bytes, QString *errorString,
                       std::optional<QFileDevice::Permissions> permissions)
{
    AtomicFile file(path);
    if (permissions)
        file.setPermissions(*permissions);
    bool ok = file.open();
    // A short write counts as failure; commit() is skipped and the destructor's cancel() removes
    // the temporary file.
    if (ok && file.device()->write(bytes) != bytes.size()) {
        file.m_errorString = file.m_file->errorString();
        ok = false;
    }
    ok = ok && file.commit();
    if (!ok && errorString)
        *errorString = file.errorString();
    return ok;
}

} // namespace orvane::platform
