// The diagnostics report: its labelled lines in order, the hardware text, and
// the settings section last.
#include "FakeMachine.h"
#include "app/SettingsController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "support/DiagnosticsUtils.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

// Bundles what a SettingsController needs; settings is built from the three members above it,
// which C++ constructs first because they are declared first, so moving it up would hand it
// unbuilt objects.
struct Store {
    platform::UserDefaults standard{QString()}, group{QString()};
    platform::NotificationCenter center;
    SettingsController settings{standard, group, center};
};

TEST(DiagnosticsReport, HardwareTextWithEveryValue)
{
    FakeMachine machine;
    fillReferenceMachine(machine);
    // Both values are readable here: 2600000 kHz shows as 2.60 Ghz, and 8388608 kB, which is 8
    // GiB, shows as 8.00 GB, with the model name before the parentheses.
    EXPECT_EQ(DiagnosticsUtils::getHWModelString(machine.info()), QStringLiteral("MacBookPro11,5 (2.60 Ghz / 8.00 GB)"));
}

TEST(DiagnosticsReport, HardwareTextLeavesOutWhatCannotBeRead)
{
    FakeMachine machine;
    machine.setProductName(QStringLiteral("Model"));
    machine.setMemInfo("MemTotal: 8388608 kB\n");
    // With no clock readable, the part before the slash is empty but the slash stays; the empty
    // machine below has neither part, and then the slash goes too, leaving a space and empty
    // parentheses.
    EXPECT_EQ(DiagnosticsUtils::getHWModelString(machine.info()), QStringLiteral("Model ( / 8.00 GB)"));

    FakeMachine bare;
    EXPECT_EQ(DiagnosticsUtils::getHWModelString(bare.info()), QStringLiteral(" ()"));

    // The processor clock from /proc/cpuinfo when cpufreq has none; memory from sysinfo's stand-in.
    FakeMachine other;
    // No cpufreq base frequency is written, so the 1999.999 MHz from cpuinfo is used, and it
    // rounds to 2.00 Ghz.
    other.setCpuInfo("processor\t: 0\nmodel name\t: Test CPU\ncpu MHz\t\t: 1999.999\n");
    // A callback returning 16 << 30 bytes (16 GiB) replaces the meminfo reading and shows as 16.00
    // GB; the roots are passed by hand because info() builds a MachineInfo from the roots alone.
    const MachineInfo info({other.root() + QStringLiteral("/sys"), other.root() + QStringLiteral("/proc")},
                           [] { return std::optional<uint64_t>(uint64_t(16) << 30); });
    EXPECT_EQ(DiagnosticsUtils::getHWModelString(info), QStringLiteral(" (2.00 Ghz / 16.00 GB)"));
}

TEST(DiagnosticsReport, BlocksInOrderWithTheSettingsSectionLast)
{
    Store store;
    store.settings.setActiveLanguageCodes({QStringLiteral("en"), QStringLiteral("de")});
    store.settings.setPreferencesPassword(QStringLiteral("s3cret-Passw0rd"));
    store.settings.setIsPasswordProtectionEnabled(true);
    FakeMachine machine;
    fillReferenceMachine(machine);
    DiagnosticsUtils::Sources sources;
    sources.settings = &store.settings;
    sources.machine = machine.info();
    // The clock reads 15:22:01 at an offset of 7200 seconds, and the expected Date line shows
    // 13:22:01 +0000, so the report converts the time to UTC before printing it.
    sources.now = [] { return QDateTime(QDate(2016, 5, 4), QTime(15, 22, 1), QTimeZone(7200)); };
    sources.shortVersion = QStringLiteral("2.1.0");
    sources.bundleVersion = QStringLiteral("210");
    sources.osVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm), linux 6.1.0");
    const QString report = DiagnosticsUtils::fullAppDiagnosticsInfo(sources);

    // Each labelled line is followed by one blank line, and the Settings label has only a space
    // after its colon; the Machine UID is the reference machine's identifier.
    const QString expectedHead = QStringLiteral("Date: 2016-05-04 13:22:01 +0000\n\n"
                                                "App type: Orvane\n\n"
                                                "App version: 2.1.0 (210)\n\n"
                                                "Machine UID: 33001107B5225544\n\n"
                                                "OS Version: Debian GNU/Linux 12 (bookworm), linux 6.1.0\n\n"
                                                "Hardware Model: MacBookPro11,5 (2.60 Ghz / 8.00 GB)\n\n"
                                                "Settings: \n\n");
    ASSERT_TRUE(report.startsWith(expectedHead)) << report.toStdString();
    // Everything after the fixed head must equal the controller's own diagnosticsInfo text, which
    // proves the settings section comes last with nothing appended.
    const QString settings = report.mid(expectedHead.size());
    EXPECT_EQ(settings, store.settings.diagnosticsInfo());
    EXPECT_TRUE(report.endsWith(QStringLiteral("\n\n")));
    // The text ends in a separator, so SkipEmptyParts drops the empty piece after it, and twelve
    // settings entries remain.
    const QStringList lines = settings.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 12);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("backgroundColor = ")));
    EXPECT_EQ(lines[6], QStringLiteral("isPasswordProtectionEnabled = 1"));
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("activeLanguageCodes = ")));
    EXPECT_TRUE(lines[11].startsWith(QStringLiteral("defaultSpeechAttributesDictionary = ")));
    // A password was set above, yet no part of it may appear anywhere in the report; only the flag
    // at index 6 shows.
    EXPECT_FALSE(report.contains(QStringLiteral("s3cret")));
}

TEST(DiagnosticsReport, MachineWithoutIdentifierSaysSo)
{
    Store store;
    FakeMachine machine;
    DiagnosticsUtils::Sources sources;
    sources.settings = &store.settings;
    sources.machine = machine.info();
    // A fake machine with no network entries has no identifier, and the line then reads
    // unavailable instead of being left out.
    EXPECT_TRUE(DiagnosticsUtils::fullAppDiagnosticsInfo(sources).contains(QStringLiteral("Machine UID: unavailable\n\n")));
}

TEST(DiagnosticsReport, RunningProgramValues)
{
    Store store;
    // This overload takes the running process's clock, version and operating system instead of
    // given Sources.
    const QString report = DiagnosticsUtils::fullAppDiagnosticsInfo(store.settings);
    // The test program sets no version.
    EXPECT_TRUE(report.contains(QStringLiteral("App version: unknown (unknown)\n\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("OS Version: ") + QSysInfo::prettyProductName()));
    // The time is not fixed here, so only its shape is checked, and the offset must be +0000
    // whatever the local zone.
    const QRegularExpression date(QStringLiteral("^Date: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\+0000\n\n"));
    EXPECT_TRUE(date.match(report).hasMatch()) << report.left(40).toStdString();
}

} // namespace
} // namespace orvane::test
