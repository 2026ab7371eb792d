/*
 * Supplies the support windows' services with defaults. The alert runner and the URL opener fall
 * back to the standard runner and to QDesktopServices when none is injected. The diagnostics
 * report is built from the settings and machine sources.
 */
#include "SupportWindowServices.h"

#include "AlertRunner.h"
#include "support/DiagnosticsUtils.h"

#include <QDesktopServices>

namespace orvane {

AlertRunner &SupportWindowServices::alertRunner() const
{
    return alerts ? *alerts : AlertRunner::standard();
}

bool SupportWindowServices::open(const QUrl &url) const
{
    return openUrl ? openUrl(url) : QDesktopServices::openUrl(url);
}

QString SupportWindowServices::diagnosticsReport() const
{
    DiagnosticsUtils::Sources sources;
    sources.settings = settings;
    sources.machine = machine;
    return DiagnosticsUtils::fullAppDiagnosticsInfo(sources);
}

} // namespace orvane
