#pragma once
// Writes a file whole or not at all. The bytes go to a hidden temporary file
// beside the target (".<name>.orvane-write-XXXXXX", same folder so the same file
// system), locked while it is written (WriterLock), flushed to disk and renamed
// over the target. The target is never truncated first. Temporary files that a
// killed writer of the same target left behind are removed when the next write
// of that target begins, so they never pile up.
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

namespace orvane::platform {

class AtomicFile {
public:
    /// A writer for `path`; writing through a symbolic link replaces the file it points to.
    explicit AtomicFile(const QString &path);
    /// Drops the temporary file unless committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    /// Permissions of the new file. Without them an existing target keeps its own
    /// and a new one gets the usual permissions for new files (0666 less the umask).
    void setPermissions(QFileDevice::Permissions permissions) { m_permissions = permissions; }

    /// Makes and locks the temporary file; false (see errorString()) when it cannot.
    bool open();
    /// Where the new contents are written; null before open().
    QIODevice *device();
    /// Flushes the new contents to disk and puts them in the target's place.
    bool commit();
    /// Drops the temporary file; the target stays as it was.
    void cancel();
    QString errorString() const { return m_errorString; }

    /// Writes `bytes` to `path` in one go; false (with a reason in `errorString`) on failure.
    static bool write(const QString &path, const QByteArray &bytes, QString *errorString = nullptr,
                      std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    /// True when `name` is one of the temporary names made for the target `targetName`.
    static bool isTemporaryName(const QByteArray &name, const QByteArray &targetName);

private:
    bool fail(const QString &what, int error);

    QByteArray m_target;    // resolved, encoded target path
    QByteArray m_temporary; // encoded temporary path while open
    int m_fd = -1;
    std::unique_ptr<QFile> m_file;
    std::optional<QFileDevice::Permissions> m_permissions;
    QString m_errorString;
};

} // namespace orvane::platform
