#pragma once
// Autosaving in place writes a document's changes into its own file before the
// user decides to keep them. So that "Don't Save" and "Revert to Saved" can still
// honour that decision, the file as it was last opened or deliberately saved is
// copied aside before the first autosave after that moment, into a private
// folder, and put back when the user discards the changes. A deliberate save or
// a close that keeps the changes discards the copy.
#include "platform/foundation/Error.h"

#include <QHash>
#include <QString>

namespace orvane::platform {

class SavedVersions {
public:
    /// Copies go into `folder` (made with mode 0700 when missing).
    explicit SavedVersions(QString folder = defaultFolder());
    ~SavedVersions();
    SavedVersions(const SavedVersions &) = delete;
    SavedVersions &operator=(const SavedVersions &) = delete;

    /// $XDG_STATE_HOME/orvane/SavedVersions (~/.local/state/orvane/SavedVersions).
    static QString defaultFolder();

    /// Keeps a copy of `path`, the file of `document`, unless one is kept already.
    /// False when no copy could be made (the caller then must not overwrite the file).
    bool preserve(const void *document, const QString &path);
    bool hasVersion(const void *document) const { return m_versions.contains(document); }
    /// The file the kept copy belongs to; null when none is kept.
    QString originalPath(const void *document) const;
    /// Puts the kept copy back over its file (safely: the file is replaced whole or
    /// not at all) and forgets it. True when nothing was kept.
    bool restore(const void *document, Error *error);
    /// Forgets the kept copy and deletes it.
    void discard(const void *document);

private:
    struct Version {
        QString originalPath;
        QString copyPath;
    };
    QString m_folder;
    QHash<const void *, Version> m_versions;
    quint64 m_serial = 0;
};

} // namespace orvane::platform
