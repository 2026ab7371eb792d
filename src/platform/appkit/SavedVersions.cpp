/*
 * Keeps at most one copy aside per document key in a private folder. preserve copies the file
 * once. restore writes that copy back over the original through SafeFileWriter and then calls
 * discard, which deletes the copy and forgets the entry. The document pointer serves only as a
 * hash key and is never dereferenced. The destructor deletes every copy still held.
 */
#include "SavedVersions.h"

#include "platform/documents/DocumentError.h"
#include "platform/documents/SafeFileWriter.h"
#include "platform/foundation/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace orvane::platform {

SavedVersions::SavedVersions(QString folder) : m_folder(std::move(folder)) {}

SavedVersions::~SavedVersions()
{
    // Copies of documents still open at exit are left behind only by a crash.
    for (const Version &version : std::as_const(m_versions))
        QFile::remove(version.copyPath);
}

QString SavedVersions::defaultFolder()
{
    // An unset or relative XDG_STATE_HOME falls back to ~/.local/state.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/orvane/SavedVersions");
}

QString SavedVersions::originalPath(const void *document) const
{
    const auto it = m_versions.constFind(document);
    return it == m_versions.constEnd() ? QString() : it->originalPath;
}

bool SavedVersions::preserve(const void *document, const QString &path)
{
    // A repeated call keeps the first copy, so later autosaves never replace the version taken
    // before the first one.
    if (m_versions.contains(document))
        return true;
    // chmod runs even when the folder already exists, so an existing folder is also narrowed to
    // owner-only access.
    if (!QDir().mkpath(m_folder) || ::chmod(QFile::encodeName(m_folder).constData(), 0700) != 0) {
        OV_LOG(QStringLiteral("Cannot make the folder of saved versions %1.").arg(m_folder));
        return false;
    }
    const QString copy = QStringLiteral("%1/%2-%3-%4").arg(m_folder).arg(QCoreApplication::applicationPid())
                             .arg(++m_serial).arg(QFileInfo(path).fileName());
    // QFile::copy refuses to overwrite, so any leftover file with this name is removed first.
    QFile::remove(copy);
    if (!QFile::copy(path, copy)) {
        OV_LOG(QStringLiteral("Cannot keep the saved version of %1.").arg(path));
        return false;
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_versions.insert(document, Version{path, copy});
    return true;
}

bool SavedVersions::restore(const void *document, Error *error)
{
    const auto it = m_versions.constFind(document);
    if (it == m_versions.constEnd())
        return true;
    // Copied out of the hash, because discard erases the entry the iterator points at.
    const Version version = *it;
    const bool ok = SafeFileWriter::replace(
        version.originalPath,
        [&version](const QString &temporaryPath, Error *writeError) {
            if (QFile::copy(version.copyPath, temporaryPath))
                return true;
            setError(writeError, DocumentError::writing(DocumentErrorCode::WriteUnknown, version.originalPath));
            return false;
        },
        error);
    if (!ok) {
        OV_LOG(QStringLiteral("Cannot put back the saved version of %1.").arg(version.originalPath));
        return false;
    }
    // The copy is dropped only after a successful replace; on failure it stays kept for another
    // attempt.
    discard(document);
    return true;
}

void SavedVersions::discard(const void *document)
{
    const auto it = m_versions.find(document);
    if (it == m_versions.end())
        return;
    QFile::remove(it->copyPath);
    m_versions.erase(it);
}

} // namespace orvane::platform
