#pragma once
// The user's own folder for temporary files: "orvane-<uid>" in the system's
// temporary folder (where there is disk space, unlike the session's small
// in-memory runtime folder), made with mode 0700 and checked before each use to
// be a real folder owned by this user that nobody else may enter, so that no
// other user can prepare names in it.
#include <QString>
#include <optional>

namespace orvane::platform {

class PrivateTemporaryFolder {
public:
    /// The folder's path; none (with a log line) when it cannot be made private.
    static std::optional<QString> path();
    /// Whether `path` is a real folder of this user that others cannot enter.
    static bool isPrivate(const QString &path);
    /// Makes the folder `name` in `parent` with mode 0700 (no intermediate
    /// folders); false when it exists already or cannot be made.
    static bool makePrivateFolder(const QString &parent, const QString &name);
};

} // namespace orvane::platform
