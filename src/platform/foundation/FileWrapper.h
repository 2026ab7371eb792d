#pragma once
// A tree of file-system nodes held in memory: directories whose children are
// keyed by name, and regular files with their contents. Nodes are shared
// (std::shared_ptr); one node may be the child of several directories.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace orvane::platform {

class FileWrapper;
using FileWrapperPtr = std::shared_ptr<FileWrapper>;
/// A directory's children by key. Iteration order is the order of the keys.
using FileWrapperMap = std::map<QString, FileWrapperPtr>;

/// What a node carries of the file-system attributes of the file it stands for.
struct FileAttributes {
    /// Permission bits (e.g. 0755) given to the file or folder when it is written.
    std::optional<uint32_t> posixPermissions;
};

class FileWrapper {
public:
    enum class Kind { Directory, RegularFile };

    explicit FileWrapper(Kind kind);
    virtual ~FileWrapper();
    FileWrapper(const FileWrapper &) = delete;
    FileWrapper &operator=(const FileWrapper &) = delete;

    /// A directory node over `children`; a child without a preferred file name
    /// takes its key as preferred name.
    static FileWrapperPtr directoryWithFileWrappers(FileWrapperMap children = {});
    /// A regular-file node holding `contents`.
    static FileWrapperPtr regularFileWithContents(QByteArray contents);

    Kind kind() const { return m_kind; }
    bool isDirectory() const { return m_kind == Kind::Directory; }
    bool isRegularFile() const { return m_kind == Kind::RegularFile; }

    /// The name the node would like to have in its parent (its key unless that was taken).
    QString preferredFilename() const { return m_preferredFilename; }
    void setPreferredFilename(const QString &name) { m_preferredFilename = name; }

    /// The name of the file on disk the node was last written to or read from
    /// (a null string when none).
    virtual QString filename() const { return m_filename; }
    void setFilename(const QString &name) { m_filename = name; }

    const FileAttributes &fileAttributes() const { return m_attributes; }
    void setFileAttributes(const FileAttributes &attributes) { m_attributes = attributes; }

    /// A regular file's contents; none for a directory.
    virtual std::optional<QByteArray> regularFileContents() const;

    /// The file that holds the node's contents, for nodes that keep them on disk
    /// rather than in memory; none for plain nodes.
    virtual std::optional<QString> contentFilePath() const { return std::nullopt; }

    /// A directory's children by key (empty for a regular file).
    const FileWrapperMap &fileWrappers() const { return m_children; }

    /// Adds `child` under its preferred file name, or under a unique variant of it
    /// ("name 2.ext", "name 3.ext", …) when the name is taken. Returns the key, or a
    /// null string when nothing was added (not a directory, no child, no preferred name).
    QString addFileWrapper(const FileWrapperPtr &child);
    /// Makes a regular-file node with `contents` and `preferredName` and adds it.
    QString addRegularFile(const QByteArray &contents, const QString &preferredName);
    /// Removes `child` (by identity) from this directory.
    void removeFileWrapper(const FileWrapperPtr &child);
    /// The key of `child` in this directory (by identity); a null string when absent.
    QString keyForFileWrapper(const FileWrapper *child) const;

    /// Writes the node to `path`: a directory as a new folder (no intermediate
    /// folders are made) holding every child under its key; a regular file with its
    /// contents, atomically (a temporary file beside `path` renamed over it) when
    /// asked. With `updateFilenames` the written nodes take the names they got on disk.
    virtual bool writeToFile(const QString &path, bool atomically, bool updateFilenames);

    /// True for a key that names one entry of a folder: not empty, not "." or "..",
    /// no "/" and no NUL.
    static bool isUsableKey(const QString &key);

protected:
    /// Adds `children` under the keys given (replacing children of the same key); a
    /// child without a preferred file name takes its key as preferred name.
    void adoptFileWrappers(const FileWrapperMap &children);
    /// Writes a directory node as a folder; shared by subclasses that write folders.
    bool writeDirectoryToFile(const QString &path, bool atomically, bool updateFilenames);
    /// Writes `contents` to `path`, atomically when asked, with the node's permissions.
    bool writeContentsToFile(const QByteArray &contents, const QString &path, bool atomically) const;

private:
    QString uniqueKeyFor(const QString &name) const;

    Kind m_kind;
    QString m_preferredFilename;
    QString m_filename;
    FileAttributes m_attributes;
    QByteArray m_contents;
    FileWrapperMap m_children;
    // Reverse index so a child's key is found without a scan of the map.
    std::unordered_map<const FileWrapper *, QString> m_keysByChild;
};

} // namespace orvane::platform
