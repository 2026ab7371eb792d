/*
 * Implements the in-memory file tree. A directory node keeps its children in a key-ordered map and
 * also in a reverse index from child pointer to key, and every add or remove updates both so they
 * stay in step. Writing walks the tree depth first: it creates one folder per directory node and
 * hands each regular file to writeContentsToFile, which applies the node's permission bits once
 * the bytes are written. A failure anywhere stops the walk and returns false, and whatever was
 * already written stays on disk.
 */
#include "FileWrapper.h"

#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orvane::platform {

namespace {

// Maps POSIX mode bits onto Qt flags one bit at a time. For example, 0640 gives ReadOwner,
// WriteOwner and ReadGroup, plus ReadUser and WriteUser below.
QFileDevice::Permissions toQtPermissions(uint32_t mode)
{
    QFileDevice::Permissions permissions;
    const struct { uint32_t bit; QFileDevice::Permission permission; } table[] = {
        {0400, QFileDevice::ReadOwner}, {0200, QFileDevice::WriteOwner}, {0100, QFileDevice::ExeOwner},
        {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup}, {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}, {0001, QFileDevice::ExeOther},
    };
    for (const auto &row : table) {
        if (mode & row.bit)
            permissions |= row.permission;
    }
    // Qt grants the user bits only together with the owner bits.
    if (mode & 0400)
        permissions |= QFileDevice::ReadUser;
    if (mode & 0200)
        permissions |= QFileDevice::WriteUser;
    if (mode & 0100)
        permissions |= QFileDevice::ExeUser;
    return permissions;
}

} // namespace

FileWrapper::FileWrapper(Kind kind) : m_kind(kind) {}

FileWrapper::~FileWrapper() = default;

FileWrapperPtr FileWrapper::directoryWithFileWrappers(FileWrapperMap children)
{
    auto directory = std::make_shared<FileWrapper>(Kind::Directory);
    directory->adoptFileWrappers(children);
    return directory;
}

void FileWrapper::adoptFileWrappers(const FileWrapperMap &children)
{
    for (const auto &[key, child] : children) {
        if (!child || key.isEmpty())
            continue;
        // An occupied key is freed first, because std::map::emplace would otherwise keep the old
        // child and drop the new one.
        if (auto existing = m_children.find(key); existing != m_children.end())
            removeFileWrapper(FileWrapperPtr(existing->second));
        // A child that already sits under another key stays where it is, since the reverse index
        // allows one key per child.
        if (m_keysByChild.count(child.get()))
            continue;
        if (child->m_preferredFilename.isEmpty())
            child->m_preferredFilename = key;
        m_keysByChild.emplace(child.get(), key);
        m_children.emplace(key, child);
    }
}

FileWrapperPtr FileWrapper::regularFileWithContents(QByteArray contents)
{
    auto file = std::make_shared<FileWrapper>(Kind::RegularFile);
    file->m_contents = std::move(contents);
    return file;
}

std::optional<QByteArray> FileWrapper::regularFileContents() const
{
    if (!isRegularFile())
        return std::nullopt;
    return m_contents;
}

QString FileWrapper::uniqueKeyFor(const QString &name) const
{
    if (!m_children.count(name))
        return name;
    // "notes.txt" → "notes 2.txt"; a leading dot is part of the stem (".hidden 2").
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Without a dot, the whole name is the stem, so "README" becomes "README 2".
    if (dot <= 0)
        dot = name.size();
    const QString stem = name.left(dot);
    const QString extension = name.mid(dot);
    // Counts up from 2 until a key is free. With "a.txt" and "a 2.txt" taken, "a 3.txt" is
    // returned.
    for (int number = 2;; ++number) {
        const QString candidate = stem + QLatin1Char(' ') + QString::number(number) + extension;
        if (!m_children.count(candidate))
            return candidate;
    }
}

QString FileWrapper::addFileWrapper(const FileWrapperPtr &child)
{
    if (!isDirectory() || !child || child->m_preferredFilename.isEmpty())
        return {};
    // Adding the same node twice returns its existing key instead of making a second entry.
    if (auto found = m_keysByChild.find(child.get()); found != m_keysByChild.end())
        return found->second;
    const QString key = uniqueKeyFor(child->m_preferredFilename);
    m_children.emplace(key, child);
    m_keysByChild.emplace(child.get(), key);
    return key;
}

QString FileWrapper::addRegularFile(const QByteArray &contents, const QString &preferredName)
{
    FileWrapperPtr file = regularFileWithContents(contents);
    file->setPreferredFilename(preferredName);
    return addFileWrapper(file);
}

void FileWrapper::removeFileWrapper(const FileWrapperPtr &child)
{
    if (!child)
        return;
    auto found = m_keysByChild.find(child.get());
    if (found == m_keysByChild.end())
        return;
    // Both the map and the reverse index lose the entry, which keeps them in step.
    m_children.erase(found->second);
    m_keysByChild.erase(found);
}

QString FileWrapper::keyForFileWrapper(const FileWrapper *child) const
{
    auto found = m_keysByChild.find(child);
    return found == m_keysByChild.end() ? QString() : found->second;
}

bool FileWrapper::isUsableKey(const QString &key)
{
    return !key.isEmpty() && key != QLatin1String(".") && key != QLatin1String("..")
        && !key.contains(QLatin1Char('/')) && !key.contains(QChar(u'\0'));
}

bool FileWrapper::writeToFile(const QString &path, bool atomically, bool updateFilenames)
{
    bool written = false;
    if (isDirectory()) {
        written = writeDirectoryToFile(path, atomically, updateFilenames);
    } else {
        const std::optional<QByteArray> contents = regularFileContents();
        // regularFileContents is virtual, so a subclass may return none, and the write then fails.
        written = contents && writeContentsToFile(*contents, path, atomically);
        // The node takes only the last path component as its filename, and only after a successful
        // write.
        if (written && updateFilenames)
            setFilename(QFileInfo(path).fileName());
    }
    return written;
}

bool FileWrapper::writeDirectoryToFile(const QString &path, bool atomically, bool updateFilenames)
{
    // QDir::mkdir fails when the folder already exists or its parent is missing, so a write never
    // merges into an existing folder.
    if (!QDir().mkdir(path)) {
        OV_LOG(QStringLiteral("Could not create the folder %1.").arg(path));
        return false;
    }
    if (m_attributes.posixPermissions)
        QFile::setPermissions(path, toQtPermissions(*m_attributes.posixPermissions));
    for (const auto &[key, child] : m_children) {
        // A key such as ".." would write outside the folder.
        if (!isUsableKey(key)) {
            OV_LOG(QStringLiteral("Refused to write the entry \"%1\" into %2.").arg(key, path));
            return false;
        }
        // Children are written in key order. The first failure aborts the rest and leaves the
        // earlier entries on disk.
        if (!child->writeToFile(path + QLatin1Char('/') + key, atomically, updateFilenames))
            return false;
    }
    // The directory's own filename changes only after every child was written.
    if (updateFilenames)
        setFilename(QFileInfo(path).fileName());
    return true;
}

bool FileWrapper::writeContentsToFile(const QByteArray &contents, const QString &path, bool atomically) const
{
    bool written = false;
    if (atomically) {
        // The contents go to a temporary file beside the target, which is renamed
        // over the target only once it is complete.
        QSaveFile file(path);
        // commit() does the rename. If open or write falls short, commit is never called,
        // QSaveFile discards the temporary file, and the target keeps its old contents.
        written = file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
    } else {
        QFile file(path);
        // Without atomicity the target is truncated in place, so a failed write can leave it
        // partly written.
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(contents) == contents.size() && file.flush();
    }
    if (!written) {
        OV_LOG(QStringLiteral("Could not write the file %1.").arg(path));
        return false;
    }
    // Permissions are applied after the contents, so a read-only mode such as 0444 does not stop a
    // new file from being written.
    if (m_attributes.posixPermissions)
        QFile::setPermissions(path, toQtPermissions(*m_attributes.posixPermissions));
    return true;
}

} // namespace orvane::platform
