/*
 * Opens URLs through a process-wide opener that tests can replace, or otherwise through
 * QDesktopServices, refusing invalid URLs first.
 */
#include "Workspace.h"

#include <QDesktopServices>

namespace orvane::platform {

namespace {

Workspace::Opener &opener()
{
    static Workspace::Opener instance;
    return instance;
}

} // namespace

bool Workspace::openUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void Workspace::setOpenerForTesting(Opener opener_) { opener() = std::move(opener_); }

} // namespace orvane::platform
