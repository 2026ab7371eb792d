#pragma once
// Opening files and links in the applications the user chose for them.
#include <QUrl>
#include <functional>

namespace orvane::platform {

class Workspace {
public:
    using Opener = std::function<bool(const QUrl &url)>;

    /// Opens `url` in its default application; false when none could be started.
    static bool openUrl(const QUrl &url);
    /// Replaces how URLs are opened (tests); an empty opener restores the desktop's.
    static void setOpenerForTesting(Opener opener);
};

} // namespace orvane::platform
