#pragma once
// The exclude-from-backup mark of a file or folder, kept as the freedesktop
// extended attribute "user.xdg.robots.backup" = "false", which backup tools
// that follow the convention honour.
#include <QString>

namespace orvane {

class MRBURLExtensions
{
public:
    /// False when nothing exists at path; otherwise sets or clears the mark and
    /// returns whether that succeeded (file systems without user attributes fail).
    static bool setExcludeFromBackup(const QString &path, bool exclude);
    /// True when the mark is set; false when it is not or cannot be read.
    static bool isExludedFromBackup(const QString &path);
};

} // namespace orvane
