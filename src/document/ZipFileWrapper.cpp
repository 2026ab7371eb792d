/*
 * Serves a regular-file node's contents from a temporary file that the node owns. Whenever the
 * path is empty, it falls back to the base node's own behaviour.
 */
#include "ZipFileWrapper.h"

#include "ZipWrapper.h"

#include "platform/foundation/AtomicFile.h"

#include <QFile>

namespace orvane {

ZipFileWrapper::ZipFileWrapper(QString path) : FileWrapper(Kind::RegularFile), m_filePath(std::move(path)) {}

ZipFileWrapper::~ZipFileWrapper()
{
    // The owned temporary file is deleted together with the node.
    if (!m_filePath.isEmpty())
        QFile::remove(m_filePath);
}

std::optional<QByteArray> ZipFileWrapper::regularFileContents() const
{
    if (m_filePath.isEmpty())
        return FileWrapper::regularFileContents();
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> ZipFileWrapper::contentFilePath() const
{
    if (m_filePath.isEmpty())
        return std::nullopt;
    return m_filePath;
}

QString ZipFileWrapper::filename() const
{
    const QString name = FileWrapper::filename();
    // A node with no name on disk is known by its preferred file name.
    return name.isEmpty() ? preferredFilename() : name;
}

bool ZipFileWrapper::writeToFile(const QString &path, bool atomically, bool updateFilenames)
{
    // Without a file, the base class writes the node, always with updateFilenames false.
    if (m_filePath.isEmpty())
        return FileWrapper::writeToFile(path, atomically, false);
    // Copied in pieces: the contents were put in a file so as not to be held in memory.
    QFile source(m_filePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    if (atomically) {
        platform::AtomicFile target(path);
        // commit runs only after the target opened and the whole copy succeeded.
        return target.open() && ZipWrapper::writeDataFromStream(&source, target.device()) && target.commit();
    }
    QFile target(path);
    // A plain write truncates the target first and succeeds only if both the copy and the flush
    // succeed.
    return target.open(QIODevice::WriteOnly | QIODevice::Truncate) && ZipWrapper::writeDataFromStream(&source, &target)
        && target.flush();
}

} // namespace orvane
