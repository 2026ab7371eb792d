/*
 * Builds the diagnostics report from a Sources record. Each value left empty or null in Sources
 * falls back to the running program's own: the clock, ApplicationVersion or QSysInfo. The machine
 * identifier and the hardware line come from the Sources' MachineInfo, and the settings text comes
 * last, from the SettingsController when one is given. The report is rebuilt at every call.
 */
#include "DiagnosticsUtils.h"

#include "ApplicationVersion.h"
#include "MachineIdentity.h"
#include "app/SettingsController.h"
#include "platform/foundation/Format.h"

#include <QSysInfo>

namespace orvane {

using platform::formatString;

QString DiagnosticsUtils::dateDescription(const QDateTime &date)
{
    // Converting with toUTC first makes a local-time QDateTime print its UTC clock reading; the "
    // +0000" is a literal, so 13:22:01 at UTC+2 prints as "11:22:01 +0000".
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString DiagnosticsUtils::operatingSystemVersionString()
{
    return QStringLiteral("%1, %2 %3")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

QString DiagnosticsUtils::getHWModelString(const MachineInfo &machine)
{
    // An unreadable model leaves an empty text before " (", so with no values at all the result is
    // " ()".
    QString text = machine.hardwareModel().value_or(QString()) + QStringLiteral(" (");
    if (const std::optional<uint64_t> hertz = machine.cpuFrequencyHz())
        text += formatString(QStringLiteral("%4.2f Ghz"), {double(*hertz) / 1000000000.0});
    if (const std::optional<uint64_t> bytes = machine.memorySizeBytes())
        text += formatString(QStringLiteral(" / %4.2f GB"), {double(*bytes) / 1073741824.0});
    return text + QStringLiteral(")");
}

QString DiagnosticsUtils::fullAppDiagnosticsInfo(const SettingsController &settings)
{
    // Only the settings are set; every other field keeps its default, so the clock, versions, OS
    // and this machine are read live.
    Sources sources;
    sources.settings = &settings;
    return fullAppDiagnosticsInfo(sources);
}

QString DiagnosticsUtils::fullAppDiagnosticsInfo(const Sources &sources)
{
    // An empty std::function means the real clock, which lets a caller fix the report's date.
    const QDateTime now = sources.now ? sources.now() : QDateTime::currentDateTimeUtc();
    // The test is isNull, not isEmpty: an empty but non-null version is reported empty instead of
    // being replaced.
    const QString shortVersion = sources.shortVersion.isNull() ? ApplicationVersion::shortVersion() : sources.shortVersion;
    const QString bundleVersion =
        sources.bundleVersion.isNull() ? ApplicationVersion::bundleVersion() : sources.bundleVersion;
    const QString machineID = machineIdentifierString(sources.machine);
    QString report;
    report += formatString(QStringLiteral("Date: %@\n\n"), {dateDescription(now)});
    report += formatString(QStringLiteral("App type: %@\n\n"), {QStringLiteral("Orvane")});
    report += formatString(QStringLiteral("App version: %@ (%@)\n\n"), {shortVersion, bundleVersion});
    // A machine without an Ethernet interface has no identifier.
    report += formatString(QStringLiteral("Machine UID: %@\n\n"),
                           {machineID.isNull() ? QStringLiteral("unavailable") : machineID});
    report += formatString(QStringLiteral("OS Version: %@\n\n"),
                           {sources.osVersion.isNull() ? operatingSystemVersionString() : sources.osVersion});
    report += formatString(QStringLiteral("Hardware Model: %@\n\n"), {getHWModelString(sources.machine)});
    // Without settings the section gets an empty text, so the report ends with "Settings: " and
    // two newlines.
    report += formatString(QStringLiteral("Settings: \n\n%@"),
                           {sources.settings ? sources.settings->diagnosticsInfo() : QString()});
    return report;
}

} // namespace orvane
