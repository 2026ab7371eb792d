#pragma once
// Replaces a file or folder safely: the new version is written into a private
// hidden folder beside the target (same folder, so the same file system), flushed
// to disk, and only then put in the target's place by rename. The target is never
// deleted first; when anything fails it stays as it was and the temporary folder
// goes away. The folder is locked while the save runs (WriterLock), so the folders
// that killed saves of the same target left are told from live ones and removed
// by the next save of that target.
#include <QString>

#include <functional>

namespace orvane::platform {

struct Error;

class SafeFileWriter {
public:
    /// Writes the new version to the path it is given (inside the temporary folder,
    /// with the target's file name); returns false on failure, setting the error
    /// when it can.
    using Writer = std::function<bool(const QString &temporaryPath, Error *error)>;

    /// Replaces `targetPath` with what `write` produces. A write that reports
    /// success but leaves nothing, or whose result cannot be flushed, fails.
    static bool replace(const QString &targetPath, const Writer &write, Error *error);

    /// The prefix of the hidden temporary folders made beside targets.
    static QString temporaryFolderPrefix();
};

} // namespace orvane::platform
