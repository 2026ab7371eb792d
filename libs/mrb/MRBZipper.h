#pragma once
// Writing, extracting and reading zip archives through minizip. Results are
// minizip's codes: 0 success, -1 a file error, -102 a bad argument, -103 a bad
// archive (also an entry name that would leave the destination folder), -104 an
// internal error. Diagnostics go to the log.
//
// Replacing is safe: a new archive or an extracted file is written beside its
// target and put in its place only when complete, so a failure never costs the
// file that was there. Entry names that are absolute or climb out of the
// destination ("..", or through a symbolic link) are refused.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

/// Where an entry stands in an archive: minizip's directory offset and entry number.
struct MRBZipFilePosition {
    quint64 directoryOffset = 0;
    quint64 entryNumber = 0;
    friend bool operator==(const MRBZipFilePosition &, const MRBZipFilePosition &) = default;
};

class MRBZipper
{
public:
    enum Code { Ok = 0, FileError = -1, ParameterError = -102, BadZipFile = -103, InternalError = -104 };

    /// Zips the files rootPath/name for each relative name (missing files are left
    /// out) into archivePath (".zip" added when it has no extension), each entry
    /// dated with its file's modification time. compression 0 stores, 1 to 9 deflate.
    /// A null rootPath means the current folder; a null password, no encryption.
    static int zipFiles(const QStringList &names, const QString &rootPath, const QString &archivePath,
                        const QString &password, int compression);
    /// A folder's immediate entries (not recursive) or one file, at compression 1;
    /// -102 when nothing is at path.
    static int zipFilesAtPath(const QString &path, const QString &archivePath, const QString &password);
    /// Extracts every entry into destination, restoring each file's modification
    /// and access times from its entry. The first error ends the walk.
    static int unzipFileAtPath(const QString &archivePath, const QString &destination, const QString &password);

    /// The entry name at position; null when the archive or position cannot be opened.
    static QString fileNameOfZipFile(const QString &archivePath, const MRBZipFilePosition &position);
    /// Every entry name with its position, in directory order.
    static QMap<QString, MRBZipFilePosition> filesPositionMapOfZipFile(const QString &archivePath);
    /// The uncompressed bytes of the entry at position; null on any failure and for an empty entry.
    static QByteArray readDataFromZipFile(const QString &archivePath, const MRBZipFilePosition &position,
                                          const QString &password);
    /// The bytes of the entry with exactly that name; null on failure, empty for an empty entry.
    static QByteArray readDataFromZipFile(const QString &archivePath, const QString &fileName,
                                          const QString &password);

    /// Entries larger than this are not read into memory.
    static constexpr qint64 maxReadSize = 256 * 1024 * 1024;
};

} // namespace orvane
